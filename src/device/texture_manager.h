// texture_manager.h: named textures. Each entry keeps a source image (a GDI
// bitmap or 32-bit RGBA pixels) and a format wish; for a device the manager
// makes a texture surface in a format the device offers, sized by the
// device's rules, and fills it from the source with the colour key applied.
//
// texture_list.cpp     the list head
// texture_lookup.cpp   lookups by name and the operations over the whole list
// texture_surface.cpp  building a surface: size rules, format choice
// texture_fill.cpp     filling it: pixel conversion, palettes, colour keys
// texture_entry.cpp    registering, destroying and unregistering entries
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

// Entry flags.
inline constexpr DWORD TextureKeyWhite = 0x1;  // pure white becomes transparent
inline constexpr DWORD TextureKeyBlack = 0x2;  // pure black becomes transparent
inline constexpr DWORD Texture32Bit = 0x4;     // ask for a 32-bit format
inline constexpr DWORD Texture16Bit = 0x8;     // ask for a 16-bit format; wins over Texture32Bit

struct TextureEntry {
  TextureEntry* next;
  char name[80];             // the key, matched ignoring case
  DWORD width;               // of the source image
  DWORD height;
  DWORD stage;               // dwTextureStage of the surface
  DWORD bitsPerPixel;        // of the source; 8 or less: palettised
  DWORD flags;
  DWORD alphaWanted;         // 1: with alpha; 0: without; other: either
  IDirectDrawSurface7* surface;  // one reference held, or null
  HBITMAP bitmap;            // source as a bitmap, owned, or null
  DWORD* rgbaPixels;         // source as width * height pixels R:24-31 G:16-23 B:8-15 A:0-7, owned, or null
};

// The list, chained through next; null when empty. Every walk starts here.
extern TextureEntry* textureList;

// What RebuildTextureSurface asks of the device's texture formats; the
// context of MatchTextureFormat.
struct TextureFormatRequest {
  DWORD wantedBits;        // dwRGBBitCount a direct-colour format must have
  DWORD alphaWanted;       // 1: with alpha; 0: without; other: either
  DWORD palettised;        // 1: take the first 8-bit palette-indexed format
  DWORD found;             // set to 1 once a format was taken
  DDPIXELFORMAT* output;   // the taken format is copied here
};

TextureEntry* FindTexture(const char* name);  // the first entry of that name, ignoring case, or null
// Releases the entry's surface and builds a new one for the device.
// E_INVALIDARG without an entry or device; E_FAIL when the caps cannot be read
// or no format fits; the platform's code when the render target's DirectDraw
// object cannot be reached or the surface cannot be made; else the fill's result.
HRESULT RebuildTextureSurface(TextureEntry* entry, IDirect3DDevice7* device);
HRESULT RebuildTextureSurfaceByName(const char* name, IDirect3DDevice7* device);  // DDERR_NOTFOUND when none
HRESULT RebuildAllTextureSurfaces(IDirect3DDevice7* device);                      // always 0
IDirectDrawSurface7* LookUpTextureSurface(const char* name);                      // no reference added
HRESULT DropAllTextureSurfaces();                                                 // always 0

// Releases the surface, frees the pixels (a block of new[]), deletes the
// bitmap and unlinks the entry from textureList. The entry's own memory stays.
void DestroyTextureEntry(TextureEntry* entry);
// The fill steps of RebuildTextureSurface, from the bitmap or the pixels into
// the entry's new surface.
HRESULT FillTextureFromBitmap(TextureEntry* entry);
HRESULT FillTextureFromPixels(TextureEntry* entry);  // always 0 once the entry has a surface
// IDirect3DDevice7::EnumTextureFormats callback; request is a TextureFormatRequest.
// DDENUMRET_CANCEL when it took the format, DDENUMRET_OK to be shown the next.
HRESULT CALLBACK MatchTextureFormat(LPDDPIXELFORMAT format, LPVOID request);
// Clears the description and sets dwSize, dwFlags, ddsCaps.dwCaps and
// ddpfPixelFormat.dwSize.
void InitSurfaceDesc(DDSURFACEDESC2* description, DWORD flags, DWORD caps);

// Registration. Nothing in the saver registers a texture; these are for tools,
// tests and a floor texture to come. A new entry goes to the end of the list,
// so list order is registration order. Names longer than 79 characters are
// cut to 79 and stay terminated. Names are not checked for clashes: of two
// entries whose names differ only in case the later is never found, so keep
// them unique. On failure *entry is null and nothing was linked.
//
// From width x height RGBA pixels (R:24-31 G:16-23 B:8-15 A:0-7), which are
// copied; bitsPerPixel 32, stage 0. E_INVALIDARG for a null name, pixels or
// entry, or a zero size; E_OUTOFMEMORY when the entry or its copy of the
// pixels cannot be allocated.
HRESULT RegisterTextureFromPixels(const char* name, DWORD width, DWORD height, const DWORD* pixels, DWORD flags,
                                  DWORD alphaWanted, TextureEntry** entry);
// From a GDI bitmap, which the entry then owns (it is deleted with the entry);
// width, height and bitsPerPixel are the bitmap's; stage 0. E_INVALIDARG for a
// null name or entry or a handle GetObjectA does not know; E_OUTOFMEMORY when
// the entry cannot be allocated. On failure the caller still owns the bitmap.
HRESULT RegisterTextureFromBitmap(const char* name, HBITMAP bitmap, DWORD flags, DWORD alphaWanted,
                                  TextureEntry** entry);
// DestroyTextureEntry, then frees the entry itself. Null is ignored.
void UnregisterTexture(TextureEntry* entry);
