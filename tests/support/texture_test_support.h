// texture_test_support.h: what the texture manager's tests share: a real
// DirectDraw object (the offscreen host's; on Windows the system's, on the
// display as it is) with a 64 x 64 render target, a device whose caps and
// texture formats a test sets (its render target is the real one, so the
// manager makes real surfaces), pixel formats by name, GDI bitmaps, and
// reading a surface back.
//
// The fixture empties the texture list after every test and checks that no
// reference to the DirectDraw object is left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "device/texture_manager.h"
#include "null_device.h"
#ifndef _WIN32
#include "host/offscreen/offscreen_display.h"
#endif

inline DDPIXELFORMAT RgbFormat(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  DDPIXELFORMAT f = {};
  f.dwSize = sizeof f;
  f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
  f.dwRGBBitCount = bits;
  f.dwRBitMask = r, f.dwGBitMask = g, f.dwBBitMask = b, f.dwRGBAlphaBitMask = a;
  return f;
}
inline DDPIXELFORMAT R5G6B5() { return RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0); }
inline DDPIXELFORMAT X1R5G5B5() { return RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0); }
inline DDPIXELFORMAT A1R5G5B5() { return RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000); }
inline DDPIXELFORMAT A4R4G4B4() { return RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000); }
inline DDPIXELFORMAT X8R8G8B8() { return RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0); }
inline DDPIXELFORMAT A8R8G8B8() { return RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u); }
inline DDPIXELFORMAT P8() {
  DDPIXELFORMAT f = {};
  f.dwSize = sizeof f;
  f.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
  f.dwRGBBitCount = 8;
  return f;
}
inline DDPIXELFORMAT WithFlags(DDPIXELFORMAT f, DWORD extraFlags) {
  f.dwFlags |= extraFlags;
  return f;
}
inline DDPIXELFORMAT WithFourCC(DDPIXELFORMAT f, DWORD fourCC) {
  f.dwFlags |= DDPF_FOURCC;
  f.dwFourCC = fourCC;
  return f;
}
inline bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
         a.dwBBitMask == b.dwBBitMask && a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask &&
         (a.dwFlags & DDPF_PALETTEINDEXED8) == (b.dwFlags & DDPF_PALETTEINDEXED8);
}

// The formats in the order the software device of the host offers them.
inline std::vector<DDPIXELFORMAT> SoftwareDeviceFormats() {
  return {R5G6B5(), X1R5G5B5(), A1R5G5B5(), A4R4G4B4(), X8R8G8B8(), A8R8G8B8(), P8()};
}

// A device with the caps and formats a test gives it. It counts the calls
// the manager makes of it.
class TextureTestDevice : public NullDevice {
 public:
  TextureTestDevice() {
    caps.dwMaxTextureWidth = caps.dwMaxTextureHeight = 4096;
    caps.deviceGUID = IID_IDirect3DRGBDevice;
  }

  HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 description) override {
    ++capsCalls;
    if (FAILED(capsResult)) return capsResult;
    *description = caps;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override {
    ++enumerations;
    for (const DDPIXELFORMAT& format : formats) {
      DDPIXELFORMAT copy = format;
      if (callback(&copy, context) == DDENUMRET_CANCEL) break;
    }
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7* target) override {
    *target = renderTarget;
    if (!renderTarget) return DDERR_NOTFOUND;
    renderTarget->AddRef();
    return D3D_OK;
  }

  D3DDEVICEDESC7 caps = {};
  HRESULT capsResult = D3D_OK;
  std::vector<DDPIXELFORMAT> formats = SoftwareDeviceFormats();
  IDirectDrawSurface7* renderTarget = nullptr;
  int capsCalls = 0;
  int enumerations = 0;
};

inline DDSURFACEDESC2 EmptyDescription() {
  DDSURFACEDESC2 d = {};
  d.dwSize = sizeof d;
  d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  return d;
}

inline DDSURFACEDESC2 DescriptionOf(IDirectDrawSurface7* surface) {
  DDSURFACEDESC2 d = EmptyDescription();
  EXPECT_EQ(surface->GetSurfaceDesc(&d), DD_OK);
  return d;
}

// Raw pixel values of a 8, 16 or 32-bit surface, row after row.
inline std::vector<DWORD> ReadRaw(IDirectDrawSurface7* surface) {
  std::vector<DWORD> pixels;
  DDSURFACEDESC2 d = EmptyDescription();
  if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) {
    ADD_FAILURE() << "cannot lock the surface";
    return pixels;
  }
  for (DWORD y = 0; y < d.dwHeight; ++y) {
    const BYTE* row = static_cast<const BYTE*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch;
    for (DWORD x = 0; x < d.dwWidth; ++x) {
      switch (d.ddpfPixelFormat.dwRGBBitCount) {
        case 8: pixels.push_back(row[x]); break;
        case 16: pixels.push_back(reinterpret_cast<const WORD*>(row)[x]); break;
        default: pixels.push_back(reinterpret_cast<const DWORD*>(row)[x]); break;
      }
    }
  }
  surface->Unlock(nullptr);
  return pixels;
}

// Reference count of a COM object, left as it was.
inline ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// A top-down 32-bit DIB section of 0x00RRGGBB pixels.
inline HBITMAP Bitmap32(LONG width, LONG height, const std::vector<DWORD>& pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) std::memcpy(bits, pixels.data(), pixels.size() * sizeof(DWORD));
  return bitmap;
}

// A top-down 8-bit DIB section with the given colour table and indices.
inline HBITMAP Bitmap8(LONG width, LONG height, const std::vector<RGBQUAD>& colours, const std::vector<BYTE>& indices) {
  std::vector<BYTE> storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = -height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 8;
  info->bmiHeader.biCompression = BI_RGB;
  info->bmiHeader.biClrUsed = static_cast<DWORD>(colours.size());
  std::memcpy(storage.data() + sizeof(BITMAPINFOHEADER), colours.data(), colours.size() * sizeof(RGBQUAD));
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const LONG stride = (width + 3) & ~3;
  if (bitmap)
    for (LONG y = 0; y < height; ++y)
      std::memcpy(static_cast<BYTE*>(bits) + y * stride, indices.data() + y * width, static_cast<std::size_t>(width));
  return bitmap;
}

inline HWND TestWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7E00)); }

class TextureManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(textureList, nullptr) << "a test before this one left entries behind";
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 d = EmptyDescription();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    d.dwWidth = d.dwHeight = 64;
    ASSERT_EQ(dd_->CreateSurface(&d, &target_, nullptr), DD_OK);
    device_.renderTarget = target_;
  }
  void TearDown() override {
    while (textureList) UnregisterTexture(textureList);
    if (target_) target_->Release();
    if (dd_) {
      EXPECT_EQ(dd_->Release(), 0u) << "references left on the DirectDraw object";
    }
  }

  // A texture surface of `format` made directly, for the fill steps alone.
  IDirectDrawSurface7* MakeTexture(const DDPIXELFORMAT& format, DWORD width, DWORD height) {
    DDSURFACEDESC2 d = EmptyDescription();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    d.dwWidth = width;
    d.dwHeight = height;
    d.ddpfPixelFormat = format;
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &surface, nullptr), DD_OK);
    return surface;
  }

  // A registered entry of width x height opaque grey pixels.
  TextureEntry* Register(const char* name, DWORD width = 4, DWORD height = 4, DWORD flags = 0, DWORD alphaWanted = 0) {
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height, 0x808080FFu);
    TextureEntry* entry = nullptr;
    EXPECT_EQ(RegisterTextureFromPixels(name, width, height, pixels.data(), flags, alphaWanted, &entry), S_OK);
    return entry;
  }

#ifndef _WIN32
  OffscreenDisplay display_{OffscreenDisplayConfig{320, 240, 32, 0}};
#endif
  IDirectDraw7* dd_ = nullptr;
  IDirectDrawSurface7* target_ = nullptr;
  TextureTestDevice device_;
};
