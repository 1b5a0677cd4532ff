// texture_manager.h: named textures. Each entry keeps a source image (a GDI
// bitmap or 32-bit RGBA pixels) and a format wish; for a device the manager
// makes a texture surface in a format the device offers, sized by the
// device's rules, and fills it from the source with the colour key applied.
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

extern TextureEntry* textureList;

TextureEntry* FindTexture(const char* name);
HRESULT RebuildTextureSurface(TextureEntry* entry, IDirect3DDevice7* device);
HRESULT RebuildTextureSurfaceByName(const char* name, IDirect3DDevice7* device);  // DDERR_NOTFOUND when none
HRESULT RebuildAllTextureSurfaces(IDirect3DDevice7* device);                      // always 0
IDirectDrawSurface7* LookUpTextureSurface(const char* name);                      // no reference added
HRESULT DropAllTextureSurfaces();                                                 // always 0
