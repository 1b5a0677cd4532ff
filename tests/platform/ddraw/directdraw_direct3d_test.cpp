// directdraw_direct3d_test.cpp: DirectDraw together with the Direct3D object
// it hands out, as the render framework opens and closes a display: every
// enumerated z-buffer and texture format makes a surface, and the release
// order of CloseDisplay ends the DirectDraw object with a count of zero.
#include <d3d.h>

#include <vector>

#include "ddraw_test_support.h"

namespace {

HRESULT CALLBACK Collect(LPDDPIXELFORMAT format, LPVOID context) {
  static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(*format);
  return DDENUMRET_OK;
}

class FrameworkSequenceTest : public DirectDrawTest, public testing::WithParamInterface<DWORD> {};

TEST_P(FrameworkSequenceTest, FullScreenOpenAndCloseReleaseEverything) {
  IDirectDrawSurface7 *primary = nullptr, *back = nullptr;
  OpenFullScreen(640, 480, GetParam(), &primary, &back);
  back->AddRef();  // the framework's own reference

  IDirect3D7* direct3D = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)), S_OK);
  IDirect3DDevice7* device = nullptr;
  ASSERT_EQ(direct3D->CreateDevice(IID_IDirect3DRGBDevice, back, &device), D3D_OK);

  std::vector<DDPIXELFORMAT> depths;
  ASSERT_EQ(direct3D->EnumZBufferFormats(IID_IDirect3DRGBDevice, Collect, &depths), D3D_OK);
  ASSERT_FALSE(depths.empty());
  IDirectDrawSurface7* z = nullptr;
  for (const DDPIXELFORMAT& format : depths) {
    SCOPED_TRACE(testing::Message() << format.dwZBufferBitDepth << " bits, mask 0x" << std::hex << format.dwZBitMask);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(back->GetSurfaceDesc(&d), DD_OK);
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
    d.ddpfPixelFormat = format;
    IDirectDrawSurface7* candidate = nullptr;
    ASSERT_EQ(dd_->CreateSurface(&d, &candidate, nullptr), DD_OK);
    if (!z && format.dwZBufferBitDepth == GetParam()) {
      z = candidate;  // the framework's choice: the first of the back buffer's depth
    } else {
      candidate->Release();
    }
  }
  ASSERT_NE(z, nullptr);
  ASSERT_EQ(back->AddAttachedSurface(z), DD_OK);
  ASSERT_EQ(device->SetRenderTarget(back, 0), D3D_OK);

  std::vector<DDPIXELFORMAT> textures;
  ASSERT_EQ(device->EnumTextureFormats(Collect, &textures), D3D_OK);
  for (const DDPIXELFORMAT& format : textures) {
    DDSURFACEDESC2 d = Describe(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_TEXTURESTAGE,
                                DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 16, 16, &format);
    IDirectDrawSurface7* texture = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &texture, nullptr), DD_OK) << format.dwRGBBitCount << " bits";
    if (texture) texture->Release();
  }

  // CloseDisplay.
  dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL);
  EXPECT_EQ(device->Release(), 0u);
  back->Release();
  z->Release();
  primary->Release();
  direct3D->Release();
  EXPECT_EQ(dd_->Release(), 0u) << "still referenced";
  dd_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Depths, FrameworkSequenceTest, testing::Values(16u, 32u));

}  // namespace
