// directdraw_end_to_end_test.cpp: the software device on real DirectDraw
// surfaces of the offscreen host, opened the way the render framework does
// (DirectDrawCreateEx, QueryInterface for IID_IDirect3D7, CreateDevice on
// the back buffer, a z-buffer of the back buffer's depth attached and taken
// up by SetRenderTarget), drawing what the memory-surface tests draw.
#include <gtest/gtest.h>

#include <vector>

#include "d3d_test_support.h"
#include "host/offscreen/offscreen_display.h"

namespace {

HWND Window() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5D00)); }

HRESULT CALLBACK MatchDepth(LPDDPIXELFORMAT format, LPVOID context) {
  auto* request = static_cast<DDPIXELFORMAT*>(context);
  if (format->dwZBufferBitDepth != request->dwRGBBitCount) return DDENUMRET_OK;
  *request = *format;
  return DDENUMRET_CANCEL;
}

DDSURFACEDESC2 Description(DWORD flags, DWORD caps, DWORD width, DWORD height) {
  DDSURFACEDESC2 d = {};
  d.dwSize = sizeof d;
  d.dwFlags = flags;
  d.ddsCaps.dwCaps = caps;
  d.dwWidth = width;
  d.dwHeight = height;
  d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  return d;
}

class DirectDrawDevice : public ::testing::Test {
 protected:
  DirectDrawDevice() : display_(OffscreenDisplayConfig{320, 240, 32, 0}) {}

  void SetUp() override {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd_->SetCooperativeLevel(Window(), DDSCL_NORMAL), DD_OK);
  }
  void TearDown() override {
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (back_) back_->Release();
    if (z_) z_->Release();
    if (d3d_) d3d_->Release();
    EXPECT_EQ(dd_->Release(), 0u) << "references left on the DirectDraw object";
  }

  // The framework's OpenRenderDevice and AttachDepthBuffer for a 64 x 64 back buffer.
  void Open() {
    DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 64, 64);
    ASSERT_EQ(dd_->CreateSurface(&d, &back_, nullptr), DD_OK);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d_)), S_OK);
    ASSERT_EQ(d3d_->CreateDevice(IID_IDirect3DRGBDevice, back_, &device_), D3D_OK);
    D3DVIEWPORT7 viewport = {0, 0, 64, 64, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    DDSURFACEDESC2 zd = Description(0, 0, 0, 0);
    ASSERT_EQ(back_->GetSurfaceDesc(&zd), DD_OK);
    zd.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
    zd.ddpfPixelFormat.dwSize = 0;
    ASSERT_EQ(d3d_->EnumZBufferFormats(IID_IDirect3DRGBDevice, &MatchDepth, &zd.ddpfPixelFormat), D3D_OK);
    ASSERT_EQ(zd.ddpfPixelFormat.dwSize, sizeof(DDPIXELFORMAT)) << "no z-buffer of the back buffer's depth";
    ASSERT_EQ(dd_->CreateSurface(&zd, &z_, nullptr), DD_OK);
    ASSERT_EQ(back_->AddAttachedSurface(z_), DD_OK);
    ASSERT_EQ(device_->SetRenderTarget(back_, 0), D3D_OK);
  }

  Image Read(IDirectDrawSurface7* surface) {
    DDSURFACEDESC2 d = Description(0, 0, 0, 0);
    Image image;
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return image;
    image.width = static_cast<int>(d.dwWidth);
    image.height = static_cast<int>(d.dwHeight);
    for (DWORD y = 0; y < d.dwHeight; ++y)
      for (DWORD x = 0; x < d.dwWidth; ++x) {
        const DWORD p = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch)[x];
        image.rgb.insert(image.rgb.end(), {BYTE(p >> 16), BYTE(p >> 8), BYTE(p)});
      }
    surface->Unlock(nullptr);
    return image;
  }

  OffscreenDisplay display_;
  IDirectDraw7* dd_ = nullptr;
  IDirect3D7* d3d_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
  IDirectDrawSurface7* back_ = nullptr;
  IDirectDrawSurface7* z_ = nullptr;
};

TEST_F(DirectDrawDevice, FrameworkSetUpLeavesZTestingOffAndDrawsLikeMemorySurfaces) {
  Open();
  DWORD zEnable = 0xDEADBEEF;
  device_->GetRenderState(D3DRENDERSTATE_ZENABLE, &zEnable);
  EXPECT_EQ(zEnable, D3DZB_FALSE);  // the z-buffer came after the device
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00203040, 1.0f, 0), D3D_OK);
  device_->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  D3DVERTEX nearQuad[4] = {Vertex(-0.8f, 0.8f, 0.2f), Vertex(0.3f, 0.8f, 0.4f), Vertex(-0.8f, -0.3f, 0.2f),
                           Vertex(0.3f, -0.3f, 0.4f)};
  D3DVERTEX farQuad[4] = {Vertex(-0.3f, 0.3f, 0.5f), Vertex(0.8f, 0.3f, 0.9f), Vertex(-0.3f, -0.8f, 0.5f),
                          Vertex(0.8f, -0.8f, 0.9f)};
  WORD i[6] = {0, 1, 2, 1, 3, 2};
  D3DMATERIAL7 m = {};
  m.emissive.r = 1.0f;
  device_->SetMaterial(&m);
  device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, nearQuad, 4, i, 6, 0);
  m = {};
  m.emissive.g = 1.0f;
  device_->SetMaterial(&m);
  device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, farQuad, 4, i, 6, 0);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // The z-buffer of a 32-bit back buffer is 32 bits deep (24 of depth):
  // the same picture as the memory-surface test with its 16-bit z-buffer.
  ExpectMatchesReference("depth_on", Read(back_));
}

TEST_F(DirectDrawDevice, TextureFilledThroughLock) {
  Open();
  DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                                 DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 2, 2);
  d.ddpfPixelFormat = TextureFormats[0];  // 565, the first the device offers
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&d, &texture, nullptr), DD_OK);
  DDSURFACEDESC2 locked = Description(0, 0, 0, 0);
  ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  const WORD texels[2][2] = {{0xF800, 0x07E0}, {0x001F, 0xFFFF}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      reinterpret_cast<WORD*>(static_cast<BYTE*>(locked.lpSurface) + y * locked.lPitch)[x] = texels[y][x];
  texture->Unlock(nullptr);
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  device_->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  ASSERT_EQ(DrawList(device_, {Vertex(-1, 1, 0.5f, 0, 0), Vertex(1, 1, 0.5f, 1, 0), Vertex(-1, -1, 0.5f, 0, 1),
                               Vertex(1, -1, 0.5f, 1, 1)},
                     {0, 1, 2, 1, 3, 2}),
            D3D_OK);
  const Image image = Read(back_);
  EXPECT_EQ(image.At(10, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(image.At(50, 10), (Rgb{0, 255, 0}));
  EXPECT_EQ(image.At(10, 50), (Rgb{0, 0, 255}));
  EXPECT_EQ(image.At(50, 50), (Rgb{255, 255, 255}));
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DirectDrawDevice, LostSurfacesStopDrawingUntilRestored) {
  // Exclusive full screen: taking the display away loses the surfaces.
  ASSERT_EQ(dd_->SetCooperativeLevel(Window(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT), DD_OK);
  ASSERT_EQ(dd_->SetDisplayMode(320, 240, 32, 0, 0), DD_OK);
  DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                 DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE, 0, 0);
  d.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&d, &primary, nullptr), DD_OK);
  DDSCAPS2 caps = {DDSCAPS_BACKBUFFER, 0, 0, 0};
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back_), DD_OK);
  ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d_)), S_OK);
  ASSERT_EQ(d3d_->CreateDevice(IID_IDirect3DRGBDevice, back_, &device_), D3D_OK);

  display_.TakeDisplay();
  EXPECT_EQ(device_->BeginScene(), DDERR_SURFACELOST);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), DDERR_SURFACELOST);
  display_.GiveBackDisplay();
  EXPECT_EQ(dd_->RestoreAllSurfaces(), DD_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(Read(back_).At(5, 5), (Rgb{255, 0, 0}));
  dd_->SetCooperativeLevel(Window(), DDSCL_NORMAL);
  EXPECT_EQ(device_->Release(), 0u);
  device_ = nullptr;
  primary->Release();
}

}  // namespace
