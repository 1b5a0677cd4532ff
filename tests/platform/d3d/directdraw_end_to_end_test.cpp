// directdraw_end_to_end_test.cpp: the software device and the HAL on real
// DirectDraw surfaces of the offscreen host, opened the way the render framework does
// (DirectDrawCreateEx, QueryInterface for IID_IDirect3D7, CreateDevice on
// the back buffer, a z-buffer of the back buffer's depth attached and taken
// up by SetRenderTarget), drawing what the memory-surface tests draw, and a
// Clear (put off until the tiles are drawn) as every DirectDraw call on the
// target sees it. The HAL's drawing reaches the memory by the same hook,
// read back from its framebuffer.
#include <gtest/gtest.h>

#include <vector>

#include "d3d_test_support.h"
#include "host/offscreen/offscreen_display.h"
#include "surface_description.h"

namespace {

// A made-up constant handle, with no window created behind it. The tests pass it only to
// SetCooperativeLevel.
HWND Window() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5D00)); }

// The context is read and then written. It comes in holding the back buffer's pixel format, whose
// dwRGBBitCount is the depth wanted, and a match overwrites it whole with the z-buffer format. A
// 32-bit back buffer therefore takes the first format with dwZBufferBitDepth 32. Without a match
// the request stays as it was, which is how Open notices the failure.
HRESULT CALLBACK MatchDepth(LPDDPIXELFORMAT format, LPVOID context) {
  auto* request = static_cast<DDPIXELFORMAT*>(context);
  if (format->dwZBufferBitDepth != request->dwRGBBitCount) return DDENUMRET_OK;
  *request = *format;
  // Stopping here makes the first match win. It also matters because the request has just been
  // overwritten and no longer holds the back buffer's format.
  return DDENUMRET_CANCEL;
}

// Fixture run once for each device kind. SetUp makes the DirectDraw object and proves that the
// device can be created. The test body then calls Open or OpenFullScreen, once, to fill the
// members below, and TearDown releases whatever is still set. A test that releases the device
// itself must set device_ to nullptr.
class DirectDrawDevice : public ::testing::TestWithParam<DeviceKind> {
 protected:
  // The display is 32 bits deep. Surfaces described without a pixel format take that depth from
  // it, and Read depends on this.
  DirectDrawDevice() : display_(OffscreenDisplayConfig{320, 240, 32, 0}) {}
  const GUID& Kind() const { return DeviceGuid(GetParam()); }
  bool IsHal() const { return GetParam() == DeviceKind::Hal; }

  void SetUp() override {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd_->SetCooperativeLevel(Window(), DDSCL_NORMAL), DD_OK);
    // A device that cannot be made here fails every case, before its body.
    IDirectDrawSurface7* probe = Plain(1, 1, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
    ASSERT_TRUE(probe);
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* device = nullptr;
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), S_OK);
    // The result is kept and checked only after the three releases. An ASSERT returns at once, so
    // checking it here would leave references behind and TearDown would report those as well.
    const HRESULT created = d3d->CreateDevice(Kind(), probe, &device);
    if (device) device->Release();
    d3d->Release();
    probe->Release();
    ASSERT_EQ(created, D3D_OK) << "the device under test cannot be created here";
  }
  void TearDown() override {
    // The device goes first, while its target still exists, because releasing it may still write a
    // pending clear there. A count of 0 shows that nothing else holds the device.
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (back_) back_->Release();
    if (z_) z_->Release();
    if (d3d_) d3d_->Release();
    // Checked last, because the surfaces and the Direct3D object have to be gone before the count
    // can reach 0. A test that forgets to release a surface of its own can show up here.
    EXPECT_EQ(dd_->Release(), 0u) << "references left on the DirectDraw object";
  }

  // The framework's OpenRenderDevice and AttachDepthBuffer for a back buffer (64 x 64 unless asked).
  void Open(DWORD width = 64, DWORD height = 64) {
    // No pixel format is given, so the surface gets the display's 32 bits. DDSCAPS_3DDEVICE is
    // what allows a device to be created on it.
    DDSURFACEDESC2 d =
        Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, width, height);
    ASSERT_EQ(dd_->CreateSurface(&d, &back_, nullptr), DD_OK);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d_)), S_OK);
    ASSERT_EQ(d3d_->CreateDevice(Kind(), back_, &device_), D3D_OK);
    D3DVIEWPORT7 viewport = {0, 0, width, height, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    // The z-buffer description starts as a copy of the back buffer's, so width and height agree
    // and the pixel format carries the bit count that MatchDepth looks for. The flags are then cut
    // down to the fields that are meant to count.
    DDSURFACEDESC2 zd = Description(0, 0, 0, 0);
    ASSERT_EQ(back_->GetSurfaceDesc(&zd), DD_OK);
    zd.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
    // A zero size serves as the "nothing found" mark. The enumeration can return D3D_OK without
    // any match, and only MatchDepth's copy of a full format sets dwSize back to
    // sizeof(DDPIXELFORMAT), which the check below relies on.
    zd.ddpfPixelFormat.dwSize = 0;
    ASSERT_EQ(d3d_->EnumZBufferFormats(Kind(), &MatchDepth, &zd.ddpfPixelFormat), D3D_OK);
    ASSERT_EQ(zd.ddpfPixelFormat.dwSize, sizeof(DDPIXELFORMAT)) << "no z-buffer of the back buffer's depth";
    ASSERT_EQ(dd_->CreateSurface(&zd, &z_, nullptr), DD_OK);
    ASSERT_EQ(back_->AddAttachedSurface(z_), DD_OK);
    // The target is the same surface as before. It is set again because the z-buffer was attached
    // after the device had been created on it.
    ASSERT_EQ(device_->SetRenderTarget(back_, 0), D3D_OK);
  }

  // Exclusive full screen at 320 x 240 x 32 with a flip chain, the device on its back buffer.
  void OpenFullScreen(IDirectDrawSurface7** primary) {
    // Exclusive mode has to be taken before the display mode is set. The caller owns the returned
    // primary and must release it; back_ stays with the fixture. No z-buffer is made and no
    // viewport is set, so drawing relies on the viewport the device starts with.
    ASSERT_EQ(dd_->SetCooperativeLevel(Window(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(320, 240, 32, 0, 0), DD_OK);
    DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                   DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE, 0, 0);
    d.dwBackBufferCount = 1;
    ASSERT_EQ(dd_->CreateSurface(&d, primary, nullptr), DD_OK);
    // The back buffer is made along with the primary as part of one flip chain, so it is looked up
    // by its capability, not created. GetAttachedSurface adds a reference, which TearDown gives
    // back.
    DDSCAPS2 caps = {DDSCAPS_BACKBUFFER, 0, 0, 0};
    ASSERT_EQ((*primary)->GetAttachedSurface(&caps, &back_), DD_OK);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d_)), S_OK);
    ASSERT_EQ(d3d_->CreateDevice(Kind(), back_, &device_), D3D_OK);
  }

  // Copies a 32-bit surface into an Image through Lock, so a pending clear has to be in the memory
  // by the time Lock returns. If Lock fails, the image comes back as constructed and the caller's
  // comparison has to catch it. The surface must not be 16 bits deep, as each pixel is read as a
  // DWORD.
  Image Read(IDirectDrawSurface7* surface) {
    DDSURFACEDESC2 d = Description(0, 0, 0, 0);
    Image image;
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return image;
    image.width = static_cast<int>(d.dwWidth);
    image.height = static_cast<int>(d.dwHeight);
    for (DWORD y = 0; y < d.dwHeight; ++y)
      for (DWORD x = 0; x < d.dwWidth; ++x) {
        // Rows are lPitch bytes apart, which may be more than width * 4, so the row address is
        // worked out in bytes before indexing pixels. The top byte is dropped: 0x00112233 becomes
        // 0x11, 0x22, 0x33.
        const DWORD p = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch)[x];
        image.rgb.insert(image.rgb.end(), {BYTE(p >> 16), BYTE(p >> 8), BYTE(p)});
      }
    surface->Unlock(nullptr);
    return image;
  }

  // Creates a surface in the display's format and hands its only reference to the caller. A
  // failure is recorded without ending the test and leaves the pointer null, which is why SetUp
  // checks it.
  IDirectDrawSurface7* Plain(DWORD width, DWORD height, DWORD caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY) {
    DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, caps, width, height);
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &surface, nullptr), DD_OK);
    return surface;
  }

  // A square over the whole viewport in the emissive colour of `material`.
  void DrawCovering(const D3DMATERIAL7& material) {
    // The corners at -1 and 1 reach the viewport's edges with no transform set. Texture
    // coordinates run from 0 to 1, so the same square also shows a whole texture. Call this
    // between BeginScene and EndScene.
    D3DVERTEX quad[4] = {Vertex(-1, 1, 0.5f, 0, 0), Vertex(1, 1, 0.5f, 1, 0), Vertex(-1, -1, 0.5f, 0, 1),
                         Vertex(1, -1, 0.5f, 1, 1)};
    // Both triangles, 0-1-2 and 1-3-2, run clockwise on the screen, so the default culling of
    // counter-clockwise faces keeps them. They share the edge 1-2.
    WORD i[6] = {0, 1, 2, 1, 3, 2};
    D3DMATERIAL7 m = material;
    device_->SetMaterial(&m);
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, quad, 4, i, 6, 0), D3D_OK);
  }

  // Built before SetUp creates the DirectDraw object and destroyed after TearDown has released it,
  // so the host is there for the whole life of dd_.
  OffscreenDisplay display_;
  IDirectDraw7* dd_ = nullptr;
  IDirect3D7* d3d_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
  IDirectDrawSurface7* back_ = nullptr;
  IDirectDrawSurface7* z_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Devices, DirectDrawDevice, ::testing::Values(DeviceKind::Software, DeviceKind::Hal),
                         DeviceKindName);

TEST_P(DirectDrawDevice, FrameworkSetUpLeavesZTestingOffAndDrawsLikeMemorySurfaces) {
  Open();
  // A value GetRenderState would not return, so that a call that writes nothing cannot pass for
  // D3DZB_FALSE.
  DWORD zEnable = 0xDEADBEEF;
  device_->GetRenderState(D3DRENDERSTATE_ZENABLE, &zEnable);
  EXPECT_EQ(zEnable, D3DZB_FALSE);  // the z-buffer came after the device
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00203040, 1.0f, 0), D3D_OK);
  device_->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The red square lies at depths 0.2 to 0.4 and the green one at 0.5 to 0.9. They overlap where x
  // and y are between -0.3 and 0.3, about pixels 22 to 41 of 64. Green is drawn last, so red stays
  // on top there only if the depth test works.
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
  ExpectMatchesReference(GetParam(), "depth_on", Read(back_));
}

TEST_P(DirectDrawDevice, TextureFilledThroughLock) {
  Open();
  DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                                 DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 2, 2);
  d.ddpfPixelFormat = TextureFormats[0];  // 565, the first the device offers
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&d, &texture, nullptr), DD_OK);
  DDSURFACEDESC2 locked = Description(0, 0, 0, 0);
  ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  // Red and green over blue and white in 565. Stretched over 64 x 64, each texel covers a block of
  // 32 x 32 pixels, so the points at 10 and 50 lie well inside their own texel.
  const WORD texels[2][2] = {{0xF800, 0x07E0}, {0x001F, 0xFFFF}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      reinterpret_cast<WORD*>(static_cast<BYTE*>(locked.lpSurface) + y * locked.lPitch)[x] = texels[y][x];
  texture->Unlock(nullptr);
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  // With lighting off, vertices that carry no diffuse colour count as white, so the modulated
  // result is the texel itself.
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
  // Written again between scenes: the next scene samples what is there now
  // (the HAL uploads it again: its content version moved at Unlock).
  ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  // Only the top left texel changes, from red to green. The pointer comes from the second Lock;
  // the one from the first Lock ended with its Unlock.
  reinterpret_cast<WORD*>(locked.lpSurface)[0] = 0x07E0;
  texture->Unlock(nullptr);
  ASSERT_EQ(DrawList(device_, {Vertex(-1, 1, 0.5f, 0, 0), Vertex(1, 1, 0.5f, 1, 0), Vertex(-1, -1, 0.5f, 0, 1),
                               Vertex(1, -1, 0.5f, 1, 1)},
                     {0, 1, 2, 1, 3, 2}),
            D3D_OK);
  EXPECT_EQ(Read(back_).At(10, 10), (Rgb{0, 255, 0}));
  // The device holds a reference to a bound texture. Unbinding it first lets the Release below
  // free the surface.
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_P(DirectDrawDevice, LostSurfacesStopDrawingUntilRestored) {
  // Exclusive full screen: taking the display away loses the surfaces.
  IDirectDrawSurface7* primary = nullptr;
  // An ASSERT inside a helper returns only from the helper. This wrapper ends the test too, so it
  // does not go on with null pointers.
  ASSERT_NO_FATAL_FAILURE(OpenFullScreen(&primary));

  display_.TakeDisplay();
  EXPECT_EQ(device_->BeginScene(), DDERR_SURFACELOST);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), DDERR_SURFACELOST);
  // Having the display back does not revive the surfaces. They stay lost until RestoreAllSurfaces
  // gives them memory again.
  display_.GiveBackDisplay();
  EXPECT_EQ(dd_->RestoreAllSurfaces(), DD_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(Read(back_).At(5, 5), (Rgb{255, 0, 0}));
  dd_->SetCooperativeLevel(Window(), DDSCL_NORMAL);
  // The device is released by hand so that it goes before the flip chain it draws on. Clearing the
  // pointer keeps TearDown from releasing it a second time.
  EXPECT_EQ(device_->Release(), 0u);
  device_ = nullptr;
  primary->Release();
}

// [SECTION] Clears put off until the tiles are drawn
Rgb RgbOf(D3DCOLOR colour) { return {BYTE(colour >> 16), BYTE(colour >> 8), BYTE(colour)}; }

// Counts exact matches only. Comparing the result with width * height therefore proves that every
// pixel has the colour, and an empty image gives 0.
int CountOf(const Image& image, Rgb colour) {
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) count += image.At(x, y) == colour;
  return count;
}

// All other terms are zero, so the lit colour is the emissive one whatever the normals and lights
// are. Emissive(0, 1, 0) reads back as 0x0000FF00.
D3DMATERIAL7 Emissive(float r, float g, float b) {
  D3DMATERIAL7 m = {};
  m.emissive.r = r, m.emissive.g = g, m.emissive.b = b;
  return m;
}

TEST_P(DirectDrawDevice, ClearIsSeenThroughLockBeforeAnyScene) {
  Open(200, 150);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00112233, 1.0f, 0), D3D_OK);
  EXPECT_EQ(CountOf(Read(back_), RgbOf(0x00112233)), 200 * 150);
}

// The software device draws a scene at EndScene; the HAL as it is asked.
TEST_P(DirectDrawDevice, LockInsideASceneSeesTheClearAndTheDrawsDoneSoFar) {
  Open(200, 150);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  DrawCovering(Emissive(0, 1, 0));
  // The Lock inside Read comes in mid-scene and must not end the scene. The software device shows
  // the red clear, as its square is still waiting; the HAL already shows the green square.
  EXPECT_EQ(CountOf(Read(back_), RgbOf(IsHal() ? 0x0000FF00 : 0x00FF0000)), 200 * 150);
  DrawCovering(Emissive(0, 0, 1));  // after a Lock the HAL goes on from what the memory holds
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // Both devices end up blue. Open leaves z testing off, so the later of two squares at the same
  // depth covers the earlier one.
  EXPECT_EQ(CountOf(Read(back_), RgbOf(0x000000FF)), 200 * 150);
}

TEST_P(DirectDrawDevice, ClearIsSeenThroughTheDeviceContext) {
  Open();
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00406080, 1.0f, 0), D3D_OK);
  HDC dc = nullptr;
  ASSERT_EQ(back_->GetDC(&dc), DD_OK);
  BITMAPINFO info = {};
  // A negative height makes the bitmap top-down. At 32 bits its pixel is laid out as 0x00RRGGBB,
  // like the clear colour, so the two can be compared directly.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bitmap && bits);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  EXPECT_TRUE(BitBlt(memory, 0, 0, 1, 1, dc, 10, 20, SRCCOPY));
  EXPECT_EQ(*static_cast<const DWORD*>(bits), 0x00406080u);
  // The bitmap has to be out of the memory context before it is deleted, since GDI does not delete
  // a selected bitmap.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  ASSERT_EQ(back_->ReleaseDC(dc), DD_OK);
}

TEST_P(DirectDrawDevice, BltCopiesTheClearAndWritesOnTopOfIt) {
  Open();
  IDirectDrawSurface7* copy = Plain(64, 64);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00A0B0C0, 1.0f, 0), D3D_OK);
  // Here the cleared surface is the source, so the clear must reach its memory before the copy
  // reads it.
  ASSERT_EQ(copy->Blt(nullptr, back_, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(CountOf(Read(copy), RgbOf(0x00A0B0C0)), 64 * 64);

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00102030, 1.0f, 0), D3D_OK);
  DDBLTFX fx = {};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0x00FFFFFF;
  RECT part = {0, 0, 16, 16};
  // Now the target is the destination. If the clear were carried out after this fill, it would
  // wipe the white square. Done in order, 256 pixels are white and 4096 - 256 = 3840 keep the
  // clear colour.
  ASSERT_EQ(back_->Blt(&part, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  const Image image = Read(back_);
  EXPECT_EQ(CountOf(image, RgbOf(0x00FFFFFF)), 16 * 16) << "the fill came after the clear";
  EXPECT_EQ(CountOf(image, RgbOf(0x00102030)), 64 * 64 - 16 * 16);
  copy->Release();
}

TEST_P(DirectDrawDevice, ClearRectanglesAcrossTilesWithTheLastClearOnTop) {
  Open(200, 150);
  const D3DRECT first[2] = {{10, 10, 100, 80}, {150, 5, 300, 70}};  // the second is cut at the right edge
  // Overlaps both earlier rectangles: the first at x 60 to 99, y 40 to 79, the second at x 150 to
  // 169, y 40 to 69. Those pixels must be blue, which fails if the clears are done out of order.
  const D3DRECT second = {60, 40, 170, 140};
  // The right and bottom edges lie outside the rectangle, as they do for Clear.
  const auto inside = [](const D3DRECT& r, int x, int y) { return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2; };
  // Done for Lock, by an empty scene, and by the tiles of a scene with a
  // triangle (in the lower left corner, away from the rectangles).
  enum Way { ForLock, EmptyScene, Tiles };
  for (const Way way : {ForLock, EmptyScene, Tiles}) {
    DDBLTFX fx = {};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x00808080;
    // Grey over the whole target removes the previous round's picture, so each way has to produce
    // the rectangles afresh.
    ASSERT_EQ(back_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    ASSERT_EQ(device_->Clear(2, const_cast<D3DRECT*>(first), D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Clear(1, const_cast<D3DRECT*>(&second), D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0), D3D_OK);
    if (way != ForLock) {
      ASSERT_EQ(device_->BeginScene(), D3D_OK);
      if (way == Tiles) {
        // On 200 x 150 the legs are 0.2 * 100 = 20 pixels wide and 0.2 * 75 = 15 high, so the
        // triangle fills x 0 to 20 from y 135 down. The comparison below skips x <= 20, y >= 134,
        // which leaves a small margin.
        D3DVERTEX corner[3] = {Vertex(-1, -1, 0.5f), Vertex(-1, -0.8f, 0.5f), Vertex(-0.8f, -1, 0.5f)};
        WORD i[3] = {0, 1, 2};
        D3DMATERIAL7 green = Emissive(0, 1, 0);
        device_->SetMaterial(&green);
        device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, corner, 3, i, 3, 0), D3D_OK);
      }
      ASSERT_EQ(device_->EndScene(), D3D_OK);
    }
    const Image image = Read(back_);
    int wrong = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        if (x <= 20 && y >= 134) continue;  // the triangle's corner
        // The second clear is tested first because it was issued last and wins wherever rectangles
        // overlap.
        const D3DCOLOR expected = inside(second, x, y)                                   ? 0x000000FF
                                  : inside(first[0], x, y) || inside(first[1], x, y) ? 0x00FF0000
                                                                                      : 0x00808080;
        // Mismatches are added up so that a failure gives one message with a total, not one for
        // each of up to 30000 pixels.
        wrong += !(image.At(x, y) == RgbOf(expected));
      }
    EXPECT_EQ(wrong, 0) << "way " << way;
    if (way == Tiles) {
      // This pixel lies inside the skipped corner and shows that the triangle was really drawn, so
      // the scene was not an empty one.
      EXPECT_EQ(image.At(3, 147), RgbOf(0x0000FF00));
    }
  }
}

TEST_P(DirectDrawDevice, ClearOfA16BitTargetIsOneValueEverywhere) {
  Open();
  DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                                 DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY, 100, 70);
  d.ddpfPixelFormat = FormatR5G6B5();
  IDirectDrawSurface7* target = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&d, &target, nullptr), DD_OK);
  IDirect3DDevice7* device = nullptr;
  ASSERT_EQ(d3d_->CreateDevice(Kind(), target, &device), D3D_OK);
  device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, TRUE);  // dithering is for triangles, not clears
  // Read takes 32-bit pixels, so this target needs a count of its own. A failed Lock gives -1,
  // which can never equal the expected 7000.
  const auto count = [&](WORD value) {
    DDSURFACEDESC2 locked = Description(0, 0, 0, 0);
    int n = 0;
    if (FAILED(target->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return -1;
    for (DWORD y = 0; y < locked.dwHeight; ++y)
      for (DWORD x = 0; x < locked.dwWidth; ++x)
        n += reinterpret_cast<const WORD*>(static_cast<const BYTE*>(locked.lpSurface) + y * locked.lPitch)[x] == value;
    target->Unlock(nullptr);
    return n;
  };
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF8040, 1.0f, 0), D3D_OK);
  // 0xFF8040 in 565 is red 31, green 32, blue 8: 0xF800 + 0x0400 + 0x0008 = 0xFC08. This clear is
  // finished by Lock alone.
  EXPECT_EQ(count(0xFC08), 100 * 70);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00102030, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  // 0x102030 gives red 2, green 8, blue 6: 0x1000 + 0x0100 + 0x0006 = 0x1106. This one goes
  // through an empty scene. Dithering would have spread neighbouring values and lowered the count.
  EXPECT_EQ(count(0x1106), 100 * 70);
  EXPECT_EQ(device->Release(), 0u);
  target->Release();
}

TEST_P(DirectDrawDevice, ReleasingTheDeviceDoesItsPendingClear) {
  Open();
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00334455, 1.0f, 0), D3D_OK);
  // After this no device is left to carry out the clear, so Release has to do it. The fixture's
  // own reference keeps back_ readable afterwards.
  EXPECT_EQ(device_->Release(), 0u);
  device_ = nullptr;
  EXPECT_EQ(CountOf(Read(back_), RgbOf(0x00334455)), 64 * 64);
}

TEST_P(DirectDrawDevice, AClearStandsWithoutASceneAndFlipShowsIt) {
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenFullScreen(&primary));

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00445566, 1.0f, 0), D3D_OK);
  // The failing EndScene must leave the pending clear alone, as the Flip below still has to show
  // it.
  EXPECT_EQ(device_->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);  // a frame whose scene never began
  // Flip swaps the memory of the two surfaces, so the clear has to be in the back buffer's memory
  // beforehand. Afterwards it is found on the screen and through the primary.
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(display_.ScreenPixel(0, 0), 0x00445566u);
  EXPECT_EQ(display_.ScreenPixel(319, 239), 0x00445566u);
  EXPECT_EQ(CountOf(Read(primary), RgbOf(0x00445566)), 320 * 240);
  dd_->SetCooperativeLevel(Window(), DDSCL_NORMAL);
  EXPECT_EQ(device_->Release(), 0u);
  device_ = nullptr;
  primary->Release();
}

TEST_P(DirectDrawDevice, ATextureClearedByAnotherDeviceIsSampledCleared) {
  Open();
  DDSURFACEDESC2 d = Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                                 DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY, 8, 8);
  d.ddpfPixelFormat = FormatX8R8G8B8();
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&d, &texture, nullptr), DD_OK);
  IDirect3DDevice7* painter = nullptr;
  ASSERT_EQ(d3d_->CreateDevice(Kind(), texture, &painter), D3D_OK);
  // This clear is pending on painter, while device_ is the one that samples the surface. Nothing
  // here locks the texture or runs a scene on painter, so sampling it must bring the clear about.
  ASSERT_EQ(painter->Clear(0, nullptr, D3DCLEAR_TARGET, 0x0000C000, 1.0f, 0), D3D_OK);

  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  device_->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The zero material has no effect with lighting off. The square takes its colour from the
  // texture alone.
  DrawCovering(D3DMATERIAL7{});
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(CountOf(Read(back_), RgbOf(0x0000C000)), 64 * 64);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(painter->Release(), 0u);
  texture->Release();
}

TEST_P(DirectDrawDevice, ManyClearRectanglesAreAllDone) {
  Open(200, 150);
  std::vector<D3DRECT> dots;
  for (LONG i = 0; i < 150; ++i) dots.push_back({i, i, i + 1, i + 1});  // more than the device keeps at once
  ASSERT_EQ(device_->Clear(static_cast<DWORD>(dots.size()), dots.data(), D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const Image image = Read(back_);
  // One pixel for each rectangle along the diagonal. The total catches pixels painted elsewhere,
  // and the loop below names each dot that is missing.
  EXPECT_EQ(CountOf(image, RgbOf(0x00FFFFFF)), 150);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(image.At(i, i), RgbOf(0x00FFFFFF)) << i;
}

// The software device has not drawn the scene when the memory is lost, and
// draws it into the restored memory; the HAL had drawn it, and what it drew
// went with the memory, as on a graphics card.
TEST_P(DirectDrawDevice, RestoringALostTargetDropsThePendingClearButNotTheScene) {
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenFullScreen(&primary));

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  D3DVERTEX half[3] = {Vertex(-1, 1, 0.5f), Vertex(1, 1, 0.5f), Vertex(-1, -1, 0.5f)};  // the upper left half
  WORD i[3] = {0, 1, 2};
  D3DMATERIAL7 green = Emissive(0, 1, 0);
  device_->SetMaterial(&green);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, half, 3, i, 3, 0), D3D_OK);
  // The target is lost and restored between the draw and EndScene, with no second BeginScene, so
  // the scene has to survive the loss.
  display_.TakeDisplay();
  display_.GiveBackDisplay();
  ASSERT_EQ(dd_->RestoreAllSurfaces(), DD_OK);  // the memory comes back black, as it would have after the clear
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const Image image = Read(back_);
  EXPECT_EQ(image.At(10, 10), RgbOf(IsHal() ? 0 : 0x0000FF00)) << "the scene";
  // This point is outside the triangle, so only the clear could have coloured it. Black shows that
  // the clear was dropped and not replayed into the new memory.
  EXPECT_EQ(image.At(310, 230), RgbOf(0)) << "the restored memory, not the clear";
  EXPECT_EQ(CountOf(image, RgbOf(0x00FF0000)), 0);
  dd_->SetCooperativeLevel(Window(), DDSCL_NORMAL);
  EXPECT_EQ(device_->Release(), 0u);
  device_ = nullptr;
  primary->Release();
}

}  // namespace
