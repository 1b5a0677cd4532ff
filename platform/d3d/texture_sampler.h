// texture_sampler.h: texture stage 0's texel lookup: the texture formats
// the device offers (565, X1R5G5B5, A1R5G5B5, A4R4G4B4, X8R8G8B8,
// A8R8G8B8, 8-bit palettised), point and bilinear filtering, and wrap,
// mirror and clamp addressing. Texels come back as 0xAARRGGBB.
#pragma once

#include <cstdint>

#include <d3d.h>

#include "ddraw/surface_memory.h"

enum class TexelFormat { R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X8R8G8B8, A8R8G8B8, P8 };

struct TextureView {
  const BYTE* bits;
  LONG pitch;
  int width;
  int height;
  TexelFormat format;
  const PALETTEENTRY* palette;  // P8 only; null draws black
};

struct SamplerState {
  bool linearMagnify;  // D3DTSS_MAGFILTER is D3DTFG_LINEAR
  bool linearMinify;   // D3DTSS_MINFILTER is D3DTFN_LINEAR
  DWORD addressU;      // D3DTADDRESS_*
  DWORD addressV;
};

// The formats EnumTextureFormats offers, in its order.
inline constexpr int TextureFormatCount = 7;
extern const DDPIXELFORMAT TextureFormats[TextureFormatCount];

// False when the surface is not in one of those formats or has no memory.
bool DescribeTexture(const SurfaceMemory& memory, const PALETTEENTRY* palette, TextureView& out);

// The texel at integer coordinates already inside the texture.
std::uint32_t FetchTexel(const TextureView& texture, int x, int y);

// Filtered sample at (u, v); `linear` picks bilinear over point sampling.
std::uint32_t SampleTexture(const TextureView& texture, const SamplerState& sampler, bool linear, float u, float v);
