// hal_reset_test.cpp: the HAL after a reset of its OpenGL context (made to
// happen by ResetHalContextForTests), on DirectDraw's own surfaces of the
// offscreen host. The surfaces it draws on read as lost, as DirectDraw's own
// loss makes them, so that a present answers DDERR_SURFACELOST; after
// RestoreAllSurfaces the device draws again, on a new EGL context, with the
// textures it had going up again from their surfaces' memory.
#include <gtest/gtest.h>

#include <epoxy/egl.h>

#include "d3d/hal_test_hooks.h"
#include "d3d_test_support.h"
#include "host/offscreen/offscreen_display.h"
#include "surface_description.h"

namespace {

HWND Window() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5D10)); }

class HalReset : public ::testing::Test {
 protected:
  HalReset() : display_(OffscreenDisplayConfig{320, 240, 32, 0}) {}
  void SetUp() override {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d_)), S_OK);
  }
  void TearDown() override {
    dd_->SetCooperativeLevel(Window(), DDSCL_NORMAL);
    for (IUnknown* object : held_) EXPECT_EQ(object->Release(), 0u);
    d3d_->Release();
    EXPECT_EQ(dd_->Release(), 0u) << "references left on the DirectDraw object";
  }
  template <typename T>
  T* Hold(T* object) {
    held_.insert(held_.begin(), object);  // released last made first
    return object;
  }

  IDirectDrawSurface7* Surface(DWORD width, DWORD height, DWORD caps) {
    DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, caps, width, height);
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &surface, nullptr), DD_OK);
    return surface ? Hold(surface) : nullptr;
  }
  // A 2 x 2 texture of one colour, filled through Lock.
  IDirectDrawSurface7* Texture(DWORD colour) {
    IDirectDrawSurface7* texture = Surface(2, 2, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY);
    DDSURFACEDESC2 d = Description(0, 0);
    EXPECT_EQ(texture->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < 2; ++y)
      for (DWORD x = 0; x < 2; ++x) reinterpret_cast<DWORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x] = colour;
    texture->Unlock(nullptr);
    return texture;
  }
  IDirect3DDevice7* Device(IDirectDrawSurface7* target) {
    IDirect3DDevice7* device = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
    if (device) device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);  // the texture's colour as it is
    return device;
  }

  OffscreenDisplay display_;
  IDirectDraw7* dd_ = nullptr;
  IDirect3D7* d3d_ = nullptr;
  std::vector<IUnknown*> held_;
};

// A grey clear and, over its middle, a quad with `texture`.
HRESULT DrawFrame(IDirect3DDevice7* device, IDirectDrawSurface7* texture) {
  if (const HRESULT cleared = device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00808080, 1.0f, 0); FAILED(cleared))
    return cleared;
  if (const HRESULT begun = device->BeginScene(); FAILED(begun)) return begun;
  device->SetTexture(0, texture);
  D3DVERTEX quad[4] = {Vertex(-0.5f, 0.5f, 0.5f, 0, 0), Vertex(0.5f, 0.5f, 0.5f, 1, 0),
                       Vertex(-0.5f, -0.5f, 0.5f, 0, 1), Vertex(0.5f, -0.5f, 0.5f, 1, 1)};
  WORD indices[6] = {0, 1, 2, 1, 3, 2};
  const HRESULT drawn = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, quad, 4, indices, 6, 0);
  device->SetTexture(0, nullptr);
  const HRESULT ended = device->EndScene();
  return FAILED(drawn) ? drawn : ended;
}

// The pixel at (x, y) of a 32-bit surface, read through Lock; 0xDEADBEEF when it cannot be.
DWORD Pixel(IDirectDrawSurface7* surface, DWORD x, DWORD y) {
  DDSURFACEDESC2 d = Description(0, 0);
  if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return 0xDEADBEEF;
  const DWORD p = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch)[x];
  surface->Unlock(nullptr);
  return p & 0x00FFFFFF;
}

TEST_F(HalReset, TheChainIsLostUntilRestoredAndThenDrawsOnANewContext) {
  ASSERT_EQ(dd_->SetCooperativeLevel(Window(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT), DD_OK);
  ASSERT_EQ(dd_->SetDisplayMode(320, 240, 32, 0, 0), DD_OK);
  DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                 DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE);
  d.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&d, &primary, nullptr), DD_OK);
  Hold(primary);
  DDSCAPS2 caps = {DDSCAPS_BACKBUFFER, 0, 0, 0};
  IDirectDrawSurface7* back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  IDirectDrawSurface7* texture = Texture(0x0000FF00);
  IDirect3DDevice7* device = Hold(Device(back));
  ASSERT_TRUE(device);
  back->Release();  // the device and the chain hold it

  ASSERT_EQ(DrawFrame(device, texture), D3D_OK);  // the texture goes up
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(display_.ScreenPixel(160, 120) & 0xFFFFFF, 0x0000FF00u);
  const EGLContext before = eglGetCurrentContext();
  ASSERT_NE(before, EGL_NO_CONTEXT);

  ResetHalContextForTests();
  ASSERT_EQ(DrawFrame(device, texture), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST) << "a chain is lost whole";
  EXPECT_EQ(texture->IsLost(), DD_OK) << "nothing was drawn on it";
  EXPECT_EQ(DrawFrame(device, texture), DDERR_SURFACELOST) << "not restored yet";

  ASSERT_EQ(dd_->RestoreAllSurfaces(), DD_OK);
  EXPECT_EQ(primary->IsLost(), DD_OK);
  EXPECT_EQ(back->IsLost(), DD_OK);
  ASSERT_EQ(DrawFrame(device, texture), D3D_OK);
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(display_.ScreenPixel(160, 120) & 0xFFFFFF, 0x0000FF00u) << "the texture from before the reset";
  EXPECT_EQ(display_.ScreenPixel(10, 10) & 0xFFFFFF, 0x00808080u);
  const EGLContext after = eglGetCurrentContext();
  EXPECT_NE(after, EGL_NO_CONTEXT);
  EXPECT_NE(after, before) << "the reset context is not drawn with again";
}

// Two devices, each on a target of a DirectDraw object of its own, windowed
// with the framework's present (a Blt of the back buffer to the primary).
// The first object's restore and draw renew the context; the second device
// first hears of the reset after that, and must make its objects on the new
// context without deleting the first's, whose names its old ones share.
TEST_F(HalReset, TwoDevicesBothComeBack) {
  ASSERT_EQ(dd_->SetCooperativeLevel(Window(), DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 d = Description(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&d, &primary, nullptr), DD_OK);
  Hold(primary);
  IDirectDraw7* otherDd = nullptr;
  IDirect3D7* otherD3d = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&otherDd), IID_IDirectDraw7, nullptr), DD_OK);
  ASSERT_EQ(otherDd->SetCooperativeLevel(Window(), DDSCL_NORMAL), DD_OK);
  ASSERT_EQ(otherDd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&otherD3d)), S_OK);
  DDSURFACEDESC2 t = Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 16, 16);
  IDirectDrawSurface7* otherTarget = nullptr;
  ASSERT_EQ(otherDd->CreateSurface(&t, &otherTarget, nullptr), DD_OK);
  IDirect3DDevice7* otherDevice = nullptr;
  ASSERT_EQ(otherD3d->CreateDevice(IID_IDirect3DHALDevice, otherTarget, &otherDevice), D3D_OK);
  otherDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);

  IDirectDrawSurface7* targets[2] = {Surface(16, 16, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE), otherTarget};
  IDirectDrawSurface7* textures[2] = {Texture(0x00FF0000), Texture(0x000000FF)};  // read, not drawn: any object's do
  IDirect3DDevice7* devices[2] = {Hold(Device(targets[0])), otherDevice};
  ASSERT_TRUE(devices[0]);
  const DWORD colours[2] = {0x00FF0000, 0x000000FF};
  RECT onScreen = {0, 0, 16, 16};
  for (int i = 0; i < 2; ++i) ASSERT_EQ(DrawFrame(devices[i], textures[i]), D3D_OK);
  ASSERT_EQ(primary->Blt(&onScreen, targets[0], nullptr, DDBLT_WAIT, nullptr), DD_OK);

  ResetHalContextForTests();
  EXPECT_EQ(primary->Blt(&onScreen, targets[0], nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  ASSERT_EQ(dd_->RestoreAllSurfaces(), DD_OK);
  ASSERT_EQ(DrawFrame(devices[0], textures[0]), D3D_OK);  // the context is renewed here
  EXPECT_EQ(DrawFrame(devices[1], textures[1]), DDERR_SURFACELOST) << "its object was not restored";
  ASSERT_EQ(otherDd->RestoreAllSurfaces(), DD_OK);
  ASSERT_EQ(DrawFrame(devices[1], textures[1]), D3D_OK);
  ASSERT_EQ(DrawFrame(devices[0], textures[0]), D3D_OK) << "the first device's objects outlived the second's rebuild";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Pixel(targets[i], 8, 8), colours[i]) << "device " << i;
    EXPECT_EQ(Pixel(targets[i], 1, 1), 0x00808080u) << "device " << i;
  }
  ASSERT_EQ(primary->Blt(&onScreen, targets[0], nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(display_.ScreenPixel(8, 8) & 0xFFFFFF, colours[0]);

  EXPECT_EQ(otherDevice->Release(), 0u);
  otherTarget->Release();
  otherD3d->Release();
  EXPECT_EQ(otherDd->Release(), 0u);
}

}  // namespace
