// output_merge.h: the last pipeline stage: pixel formats of render targets
// and z-buffers, the depth comparison, ordered dithering to 16 bits, and
// packing a colour into the target's format. The per-pixel helpers are
// inline because the rasterizer's span loops call them for every pixel.
//
// Colours reach this stage as 8.8 fixed point per channel, 0..65280
// (channel value x 256).
#pragma once

#include <cstdint>

#include <d3d.h>

// A render target the device draws into: 32 bits (X8R8G8B8, A8R8G8B8) or
// 16 bits with any 5/6-bit RGB layout (565, X1R5G5B5, A1R5G5B5).
struct TargetFormat {
  int bytesPerPixel;  // 2 or 4
  int shift[4];       // red, green, blue, alpha: lowest bit of the channel
  int bits[4];        // width of the channel; alpha 0 when the format has none
  DWORD alphaMask;
};

// A z-buffer: 16 or 32 bits per pixel, the depth in the bits of `mask`.
struct DepthFormat {
  int bytesPerPixel;
  int shift;  // lowest bit of the depth field
  int bits;   // width of the depth field
  DWORD mask;
};

// False for formats the device cannot draw into or test against.
bool DescribeTargetFormat(const DDPIXELFORMAT& format, TargetFormat& out);
bool DescribeDepthFormat(const DDPIXELFORMAT& format, DepthFormat& out);

// A D3DCOLOR (0xAARRGGBB) in the target's format, as Clear writes it.
DWORD ConvertClearColour(D3DCOLOR colour, const TargetFormat& format);

// Depth 0..1 as the 32-bit fixed-point value the rasterizer interpolates.
inline std::uint32_t DepthFixed(double z) {
  if (!(z > 0.0)) return 0;
  if (z >= 1.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(z * 4294967296.0);
}

// The stored form of a 32-bit fixed-point depth.
inline std::uint32_t DepthField(std::uint32_t depth, const DepthFormat& format) {
  return (depth >> (32 - format.bits)) << format.shift;
}

// Fills rows [y0, y1) of the rectangle [x0, x1) with a 16- or 32-bit value.
void FillRect(BYTE* bits, LONG pitch, int bytesPerPixel, int x0, int y0, int x1, int y1, DWORD value);

// Depth test: `incoming` against `stored`, both in the stored form.
inline bool DepthPasses(DWORD function, std::uint32_t incoming, std::uint32_t stored) {
  switch (function) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return incoming < stored;
    case D3DCMP_EQUAL: return incoming == stored;
    case D3DCMP_LESSEQUAL: return incoming <= stored;
    case D3DCMP_GREATER: return incoming > stored;
    case D3DCMP_NOTEQUAL: return incoming != stored;
    case D3DCMP_GREATEREQUAL: return incoming >= stored;
    default: return true;  // D3DCMP_ALWAYS
  }
}

// The 4x4 Bayer matrix: thresholds 0..15 in sixteenths of a step.
inline constexpr std::uint8_t BayerMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The rounding term added before truncating to a narrower channel, in
// 2^-24 of a step: the pixel's Bayer threshold when dithering, one half when not.
inline std::uint32_t DitherTerm(bool dither, int x, int y) {
  return dither ? (2u * BayerMatrix[y & 3][x & 3] + 1u) << 19 : 1u << 23;
}

// One 8.8 channel (0..65280) reduced to `bits` bits: floor(c (2^n - 1) / 65280 + term).
inline std::uint32_t Quantize(std::uint32_t channel, int bits, std::uint32_t term) {
  const std::uint32_t scale = ((1u << bits) - 1u) * 257u;  // (2^n - 1) 2^24 / 65280, to within 2^-16
  return (channel * scale + term) >> 24;
}

// r, g, b, a in 8.8 into a 16-bit pixel.
inline std::uint16_t Pack16(const TargetFormat& f, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a,
                            std::uint32_t term) {
  std::uint32_t pixel = (Quantize(r, f.bits[0], term) << f.shift[0]) | (Quantize(g, f.bits[1], term) << f.shift[1]) |
                        (Quantize(b, f.bits[2], term) << f.shift[2]);
  if (f.bits[3]) pixel |= Quantize(a, f.bits[3], 1u << 23) << f.shift[3];  // alpha is rounded, never dithered
  return static_cast<std::uint16_t>(pixel);
}

// 8-bit channels into a 32-bit pixel; alpha only where the format has it.
inline std::uint32_t Pack32(const TargetFormat& f, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                            std::uint32_t a) {
  return (r << 16) | (g << 8) | b | ((a << 24) & f.alphaMask);
}

// 8.8 to 8 bits, rounded.
inline std::uint32_t To8(std::uint32_t channel) { return (channel + 128u) >> 8; }
