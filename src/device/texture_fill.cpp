// texture_fill.cpp: filling an entry's new texture surface from its source.
// Either source goes through a system-memory staging surface in the texture's
// own format and reaches the texture in one blit:
//   - a GDI bitmap is copied in by BitBlt into the staging surface's device
//     context (GDI converts it to the surface's format); 8-bit textures get a
//     palette from the bitmap's colour table, keyed through the entries'
//     alpha; direct-colour textures with alpha are keyed afterwards;
//   - RGBA pixels are converted channel by channel through the staging
//     surface's masks.
//
// The key paths differ when both key flags are set: the palette keys black,
// direct colour keys white.
//
// Not converted: RGBA pixels into a texture of other than 16 or 32 bits per
// pixel (an 8-bit palettised format); the staging surface is blitted as it
// was created. Registration from pixels always asks for 32 bits, so only a
// hand-made entry meets this.
#include <bit>

#include "device/texture_manager.h"

namespace {

constexpr DWORD kTextureDescFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
constexpr DWORD kStagingCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
constexpr DWORD kPaletteAlphaOpaque = 0xFF;

// Locks the whole surface, asking again while it is still being drawn.
HRESULT LockWhole(IDirectDrawSurface7* surface, DDSURFACEDESC2* locked) {
  HRESULT result;
  do {
    InitSurfaceDesc(locked, 0, 0);
    result = surface->Lock(nullptr, locked, 0, nullptr);
  } while (result == DDERR_WASSTILLDRAWING);
  return result;
}

// A staging surface of the texture's format and stage with the given size.
HRESULT CreateStagingSurface(IDirectDraw7* directDraw, const DDSURFACEDESC2& texture, DWORD width, DWORD height,
                             IDirectDrawSurface7** staging) {
  DDSURFACEDESC2 description = texture;
  description.dwWidth = width;
  description.dwHeight = height;
  description.dwFlags = kTextureDescFlags;
  description.ddsCaps.dwCaps = kStagingCaps;
  description.ddsCaps.dwCaps2 = 0;
  *staging = nullptr;
  return directDraw->CreateSurface(&description, staging, nullptr);
}

// The 256-entry palette of an 8-bit texture from the bitmap's colour table.
// With a key, every colour but the key colour is opaque (flags 0xFF) and the
// key colour stays transparent (flags 0); black wins over white. Entries the
// colour table does not supply stay black and transparent.
void BuildKeyedPalette(HDC memoryContext, DWORD entryFlags, PALETTEENTRY (&palette)[256]) {
  RGBQUAD colours[256] = {};
  const UINT count = GetDIBColorTable(memoryContext, 0, 256, colours);
  for (UINT i = 0; i < count && i < 256; ++i) {
    const RGBQUAD& c = colours[i];
    PALETTEENTRY& p = palette[i];
    p.peRed = c.rgbRed;
    p.peGreen = c.rgbGreen;
    p.peBlue = c.rgbBlue;
    p.peFlags = 0;
    const bool black = c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0;
    const bool white = c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255;
    if (entryFlags & TextureKeyBlack) {
      if (!black) p.peFlags = kPaletteAlphaOpaque;
    } else if (entryFlags & TextureKeyWhite) {
      if (!white) p.peFlags = kPaletteAlphaOpaque;
    }
  }
}

// Gives the staging surface and the texture a palette from the bitmap's colours.
void AttachPalette(IDirectDraw7* directDraw, HDC memoryContext, DWORD entryFlags, IDirectDrawSurface7* staging,
                   IDirectDrawSurface7* texture) {
  PALETTEENTRY entries[256] = {};
  BuildKeyedPalette(memoryContext, entryFlags, entries);
  DWORD caps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
  if (entryFlags & (TextureKeyWhite | TextureKeyBlack)) caps |= DDPCAPS_ALPHA;
  IDirectDrawPalette* palette = nullptr;
  directDraw->CreatePalette(caps, entries, &palette, nullptr);  // without one the surfaces simply get none
  staging->SetPalette(palette);
  texture->SetPalette(palette);
  if (palette) palette->Release();  // the surfaces hold their own references
}

// Direct colour: the key colour loses its alpha, every other pixel becomes
// opaque. Only 16 and 32 bits per pixel are keyed.
template <typename Pixel>
void KeyRows(const DDSURFACEDESC2& locked, DWORD keyColour) {
  const DDPIXELFORMAT& f = locked.ddpfPixelFormat;
  const Pixel key = static_cast<Pixel>(keyColour);
  const Pixel colourBits = static_cast<Pixel>(f.dwRBitMask | f.dwGBitMask | f.dwBBitMask);
  const Pixel alphaBits = static_cast<Pixel>(f.dwRGBAlphaBitMask);
  for (DWORD y = 0; y < locked.dwHeight; ++y) {
    auto* row = reinterpret_cast<Pixel*>(static_cast<BYTE*>(locked.lpSurface) + static_cast<LONG>(y) * locked.lPitch);
    for (DWORD x = 0; x < locked.dwWidth; ++x) {
      Pixel value = static_cast<Pixel>(row[x] & colourBits);
      if (value != key) value = static_cast<Pixel>(value | alphaBits);
      row[x] = value;
    }
  }
}

void ApplyColourKey(IDirectDrawSurface7* texture, DWORD entryFlags) {
  DDSURFACEDESC2 locked;
  // A lock that fails for another reason leaves the texture unkeyed.
  if (FAILED(LockWhole(texture, &locked))) return;
  const DDPIXELFORMAT& f = locked.ddpfPixelFormat;
  const DWORD key = (entryFlags & TextureKeyWhite) ? (f.dwRBitMask | f.dwGBitMask | f.dwBBitMask) : 0;
  if (f.dwRGBBitCount == 16)
    KeyRows<WORD>(locked, key);
  else if (f.dwRGBBitCount == 32)
    KeyRows<DWORD>(locked, key);
  texture->Unlock(nullptr);
}

// Where one 8-bit channel goes in a pixel of a given mask.
struct ChannelPlace {
  DWORD mask;
  int shift;  // position of the mask's lowest bit
  int loss;   // low bits of the 8-bit channel that do not fit (8 for an absent channel)
};

ChannelPlace PlaceOf(DWORD mask) {
  if (mask == 0) return {0, 0, 8};
  const int shift = std::countr_zero(mask);
  const int width = 32 - std::countl_zero(mask) - shift;  // lowest to highest set bit
  const int loss = 8 - width;
  return {mask, shift, loss > 0 ? loss : 0};  // a channel wider than 8 bits takes the byte as it is
}

DWORD Place(DWORD channel, const ChannelPlace& place) {
  return ((channel >> place.loss) << place.shift) & place.mask;
}

}  // namespace

HRESULT FillTextureFromBitmap(TextureEntry* entry) {
  if (!entry || !entry->surface) return E_INVALIDARG;
  IDirectDrawSurface7* texture = entry->surface;
  IDirectDraw7* directDraw = nullptr;
  HRESULT result = texture->GetDDInterface(reinterpret_cast<LPVOID*>(&directDraw));
  if (FAILED(result)) return result;

  // A handle GetObjectA does not know leaves a size of 0, which CreateSurface refuses.
  BITMAP bitmap = {};
  GetObjectA(entry->bitmap, static_cast<int>(sizeof bitmap), &bitmap);
  const DWORD width = static_cast<DWORD>(bitmap.bmWidth);
  const DWORD height = static_cast<DWORD>(bitmap.bmHeight < 0 ? -bitmap.bmHeight : bitmap.bmHeight);

  DDSURFACEDESC2 description;
  InitSurfaceDesc(&description, 0, 0);
  texture->GetSurfaceDesc(&description);
  IDirectDrawSurface7* staging = nullptr;
  result = CreateStagingSurface(directDraw, description, width, height, &staging);
  if (FAILED(result)) {
    directDraw->Release();
    return result;
  }

  HDC memoryContext = CreateCompatibleDC(nullptr);
  if (!memoryContext) {  // the texture stays unfilled
    staging->Release();
    directDraw->Release();
    return 0;
  }
  SelectObject(memoryContext, entry->bitmap);

  if (description.ddpfPixelFormat.dwRGBBitCount == 8)
    AttachPalette(directDraw, memoryContext, entry->flags, staging, texture);

  HDC stagingContext = nullptr;
  if (SUCCEEDED(staging->GetDC(&stagingContext))) {
    BitBlt(stagingContext, 0, 0, static_cast<int>(width), static_cast<int>(height), memoryContext, 0, 0, SRCCOPY);
    staging->ReleaseDC(stagingContext);
  }
  DeleteDC(memoryContext);

  texture->Blt(nullptr, staging, nullptr, DDBLT_WAIT, nullptr);  // stretched onto the whole texture
  staging->Release();

  if (description.ddpfPixelFormat.dwRGBAlphaBitMask != 0 && (entry->flags & (TextureKeyWhite | TextureKeyBlack)))
    ApplyColourKey(texture, entry->flags);

  directDraw->Release();
  return 0;
}

HRESULT FillTextureFromPixels(TextureEntry* entry) {
  if (!entry || !entry->surface) return E_INVALIDARG;
  IDirectDrawSurface7* texture = entry->surface;
  IDirectDraw7* directDraw = nullptr;
  HRESULT result = texture->GetDDInterface(reinterpret_cast<LPVOID*>(&directDraw));
  if (FAILED(result)) return result;
  DDSURFACEDESC2 description;
  InitSurfaceDesc(&description, 0, 0);
  texture->GetSurfaceDesc(&description);

  IDirectDrawSurface7* staging = nullptr;
  if (FAILED(CreateStagingSurface(directDraw, description, entry->width, entry->height, &staging))) {
    directDraw->Release();
    return 0;  // the texture stays unfilled
  }

  DDSURFACEDESC2 locked;
  if (SUCCEEDED(LockWhole(staging, &locked)) && entry->rgbaPixels) {
    const DDPIXELFORMAT& f = locked.ddpfPixelFormat;
    const ChannelPlace red = PlaceOf(f.dwRBitMask), green = PlaceOf(f.dwGBitMask), blue = PlaceOf(f.dwBBitMask),
                       alpha = PlaceOf(f.dwRGBAlphaBitMask);
    for (DWORD y = 0; y < locked.dwHeight; ++y) {
      BYTE* row = static_cast<BYTE*>(locked.lpSurface) + static_cast<LONG>(y) * locked.lPitch;
      const DWORD* source = entry->rgbaPixels + static_cast<std::size_t>(y) * entry->width;
      for (DWORD x = 0; x < locked.dwWidth; ++x) {
        const DWORD p = source[x];
        const DWORD value = Place(p >> 24, red) + Place((p >> 16) & 0xFF, green) + Place((p >> 8) & 0xFF, blue) +
                            Place(p & 0xFF, alpha);
        if (f.dwRGBBitCount == 32)
          reinterpret_cast<DWORD*>(row)[x] = value;
        else if (f.dwRGBBitCount == 16)
          reinterpret_cast<WORD*>(row)[x] = static_cast<WORD>(value);
      }
    }
    staging->Unlock(nullptr);
  }  // a lock that fails for another reason leaves the staging surface as it came

  texture->Blt(nullptr, staging, nullptr, DDBLT_WAIT, nullptr);
  staging->Release();
  directDraw->Release();
  return 0;
}
