// ddraw_test_support.h: an offscreen display with a DirectDraw object on it,
// and small helpers to describe, create and poke surfaces.
#pragma once

#include <ddraw.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "common/pixel_formats.h"
#include "ddraw/surface_memory.h"
#include "host/offscreen/offscreen_display.h"

// Helpers build surface descriptions and reach pixels straight through a surface's memory, while
// the fixture supplies the DirectDraw object that creates those surfaces. Raw pixel values pass
// through in the surface's own format, with no colour conversion. A test releases what it created
// before TearDown, which expects the last reference to be its own.
inline HWND TestWindow(std::uintptr_t n = 0x5A00) { return reinterpret_cast<HWND>(n); }

// Width and height count only if the caller's flags name them; the pixel format flag is added here
// when a format is given.
inline DDSURFACEDESC2 Describe(DWORD flags, DWORD caps, DWORD width = 0, DWORD height = 0,
                               const DDPIXELFORMAT* format = nullptr) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = flags;
  d.ddsCaps.dwCaps = caps;
  d.dwWidth = width;
  d.dwHeight = height;
  if (format) {
    d.dwFlags |= DDSD_PIXELFORMAT;
    d.ddpfPixelFormat = *format;
  }
  return d;
}

// An off-screen plain surface (or z-buffer, texture: `caps`) of a given format.
inline DDSURFACEDESC2 DescribeOf(PixelFormatId id, DWORD width, DWORD height,
                                 DWORD caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY) {
  return Describe(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, caps, width, height, &PixelFormatOf(id));
}

// Release returns the count left after undoing the AddRef: an object at 1 goes to 2 and back,
// giving 1.
inline ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// A failed lookup is recorded but does not stop the test.
inline SurfaceMemory MemoryOf(IDirectDrawSurface7* surface) {
  SurfaceMemory m{};
  EXPECT_TRUE(GetSurfaceMemory(surface, m));
  return m;
}

// The view points at the surface's own bits, so writes through it change the surface.
inline PixelView ViewOf(IDirectDrawSurface7* surface) {
  SurfaceMemory m = MemoryOf(surface);
  return PixelView{m.bits, m.pitch, m.width, m.height, LayoutOfSurfaceFormat(m.format), nullptr};
}

inline DWORD PixelAt(IDirectDrawSurface7* surface, DWORD x, DWORD y) { return ReadPixelRaw(ViewOf(surface), x, y); }
inline void SetPixelAt(IDirectDrawSurface7* surface, DWORD x, DWORD y, DWORD raw) {
  WritePixelRaw(ViewOf(surface), x, y, raw);
}

// A null `rect` fills the whole surface.
inline HRESULT Fill(IDirectDrawSurface7* surface, DWORD raw, RECT* rect = nullptr) {
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = raw;
  return surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// A display and one DirectDraw object on it; the object must end with count 0.
class DirectDrawTest : public testing::Test {
 protected:
  explicit DirectDrawTest(OffscreenDisplayConfig config = {}) : display_(config) {}

  void SetUp() override {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
  }
  void TearDown() override {
    if (dd_) {
      EXPECT_EQ(dd_->Release(), 0u) << "the DirectDraw object is still referenced";
    }
  }

  // `d` is a copy, so a temporary from Describe can be passed. The caller owns the returned
  // reference.
  IDirectDrawSurface7* Create(DDSURFACEDESC2 d) {
    IDirectDrawSurface7* s = nullptr;
    HRESULT r = dd_->CreateSurface(&d, &s, nullptr);
    EXPECT_EQ(r, DD_OK);
    return s;
  }

  // Exclusive full screen in `width` x `height` x `depth`, and a flip chain.
  void OpenFullScreen(DWORD width, DWORD height, DWORD depth, IDirectDrawSurface7** front, IDirectDrawSurface7** back) {
    // Exclusive mode comes first: the mode change and the flip chain depend on it. A failed ASSERT
    // leaves only this helper, not the calling test.
    ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(width, height, depth, 0, 0), DD_OK);
    DDSURFACEDESC2 d = Describe(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE);
    d.dwBackBufferCount = 1;
    ASSERT_EQ(dd_->CreateSurface(&d, front, nullptr), DD_OK);
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    // GetAttachedSurface adds a reference, so the caller releases `back` as well as `front`.
    ASSERT_EQ((*front)->GetAttachedSurface(&caps, back), DD_OK);
  }

  // Built before SetUp and destroyed after TearDown, so it outlives `dd_`.
  OffscreenDisplay display_;
  IDirectDraw7* dd_ = nullptr;
};
