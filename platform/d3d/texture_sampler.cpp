// texture_sampler.cpp: texel decoding, addressing and filtering.
// Texel i covers [i, i + 1) in texel space (u x width): point sampling takes
// the texel under the sample, bilinear blends the four texels whose centres
// surround it.
#include "d3d/texture_sampler.h"

#include <cmath>

namespace {

// A zero alpha mask also leaves out DDPF_ALPHAPIXELS, the flag DescribeTexture checks before it
// takes a format as having alpha.
DDPIXELFORMAT Rgb(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  DDPIXELFORMAT f = {};
  f.dwSize = sizeof(DDPIXELFORMAT);
  f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0u);
  f.dwRGBBitCount = bits;
  f.dwRBitMask = r;
  f.dwGBitMask = g;
  f.dwBBitMask = b;
  f.dwRGBAlphaBitMask = a;
  return f;
}

DDPIXELFORMAT Palettised() {
  DDPIXELFORMAT f = {};
  f.dwSize = sizeof(DDPIXELFORMAT);
  f.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
  f.dwRGBBitCount = 8;
  return f;
}

// n-bit channel to 8 bits by bit replication (31 -> 255, 0 -> 0).
std::uint32_t Expand(std::uint32_t value, int bits) {
  // The value must fit in its bits. The top bits are copied into the gap the shift leaves: 5-bit
  // 16 becomes 128, then 128 | 4 = 132; 4-bit 0xA becomes 0xAA.
  std::uint32_t result = value << (8 - bits);
  for (int filled = bits; filled < 8; filled += bits) result |= result >> bits;
  return result & 0xFF;
}

// Texel coordinate for one axis: integer texel and, for bilinear, the
// next texel and the 8-bit weight of that next one.
struct Axis {
  int i0, i1;
  std::uint32_t weight;
};

// The % operator keeps the sign of i, so -1 % 8 is -1 and adding n gives 7. n must not be zero;
// DescribeTexture refuses surfaces with no width or height.
int Wrap(int i, int n) {
  i %= n;
  return i < 0 ? i + n : i;
}

// Every second repeat runs backwards and the edge texel shows twice: with n = 4, 3 and 4 both give
// 3, 5 gives 2, and -1 wraps to 7 and gives 0.
int Mirror(int i, int n) {
  const int period = 2 * n;
  i = Wrap(i, period);
  return i < n ? i : period - 1 - i;
}

int Clamp(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// A mode other than mirror or clamp is treated as wrap.
int Address(int i, int n, DWORD mode) {
  if (mode == D3DTADDRESS_MIRROR) return Mirror(i, n);
  if (mode == D3DTADDRESS_CLAMP) return Clamp(i, n);
  return Wrap(i, n);
}

Axis Resolve(float coordinate, int size, DWORD mode, bool linear) {
  // Reduce first so that large repeat counts keep their fraction.
  double t = coordinate;
  // Only wrap may drop the whole part: mirror needs it to tell odd repeats from even ones, and
  // clamp to see that the sample lies outside. Address must still wrap afterwards, since the
  // half-texel shift and i + 1 can step over an edge.
  if (mode == D3DTADDRESS_WRAP) t -= std::floor(t);
  double texel = t * size;
  // Texel centres lie at i + 0.5, so the shift makes the whole part name the first of the two
  // neighbours. With size 8 and coordinate 0.25, texel goes from 2.0 to 1.5: texels 1 and 2,
  // weight 128.
  if (linear) texel -= 0.5;
  const double base = std::floor(texel);
  Axis axis;
  // Mirror and clamp coordinates are not reduced above, so a huge one could overflow the cast to
  // int or the i + 1 below. The weight uses the unlimited base, which keeps the fraction below
  // right.
  const double limited = base < -1e9 ? -1e9 : (base > 1e9 ? 1e9 : base);
  const int i = static_cast<int>(limited);
  axis.i0 = Address(i, size, mode);
  axis.i1 = Address(i + 1, size, mode);
  axis.weight = linear ? static_cast<std::uint32_t>((texel - base) * 256.0) : 0u;
  if (axis.weight > 256) axis.weight = 256;
  return axis;
}

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {  // weight of b, 0..256
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // The weights add up to 256, so two equal channels come back unchanged and no sum spills into
    // the next channel. Adding 128 rounds to nearest: 0 and 255 at weight 64 give 16448 >> 8 = 64.
    result |= (((ca * (256 - weight) + cb * weight) + 128) >> 8) << shift;
  }
  return result;
}

}  // namespace

// Each entry needs its match in DescribeTexture and a case in FetchTexel, or a texture made in an
// offered format could not be drawn.
const DDPIXELFORMAT TextureFormats[TextureFormatCount] = {
    Rgb(16, 0xF800, 0x07E0, 0x001F, 0),            // R5G6B5
    Rgb(16, 0x7C00, 0x03E0, 0x001F, 0),            // X1R5G5B5
    Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000),       // A1R5G5B5
    Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000),       // A4R4G4B4
    Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0),            // X8R8G8B8
    Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u),  // A8R8G8B8
    Palettised(),                                  // P8
};

// On false, out is left untouched. On success it borrows the bits and palette pointers, so both
// must outlive the view.
bool DescribeTexture(const SurfaceMemory& memory, const PALETTEENTRY* palette, TextureView& out) {
  if (!memory.bits || memory.lost || memory.width == 0 || memory.height == 0) return false;
  const DDPIXELFORMAT& f = memory.format;
  const bool alpha = (f.dwFlags & DDPF_ALPHAPIXELS) != 0;
  // This test comes before the DDPF_RGB one because palettised formats carry both flags.
  if (f.dwFlags & DDPF_PALETTEINDEXED8) {
    if (f.dwRGBBitCount != 8) return false;
    out.format = TexelFormat::P8;
  } else if (!(f.dwFlags & DDPF_RGB)) {
    return false;
  } else if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0 && f.dwBBitMask == 0x1F) {
    out.format = TexelFormat::R5G6B5;
  } else if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0 && f.dwBBitMask == 0x1F) {
    // The colour masks are the same with and without alpha, so only the flag and alpha mask tell
    // them apart; an unexpected alpha mask is read as opaque.
    out.format = alpha && f.dwRGBAlphaBitMask == 0x8000 ? TexelFormat::A1R5G5B5 : TexelFormat::X1R5G5B5;
  } else if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0x0F00 && f.dwGBitMask == 0x00F0 && f.dwBBitMask == 0x0F &&
             alpha && f.dwRGBAlphaBitMask == 0xF000) {
    out.format = TexelFormat::A4R4G4B4;
  } else if (f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF) {
    out.format = alpha && f.dwRGBAlphaBitMask == 0xFF000000u ? TexelFormat::A8R8G8B8 : TexelFormat::X8R8G8B8;
  } else {
    return false;
  }
  out.bits = memory.bits;
  out.pitch = memory.pitch;
  out.width = static_cast<int>(memory.width);
  out.height = static_cast<int>(memory.height);
  out.palette = palette;
  return true;
}

std::uint32_t FetchTexel(const TextureView& t, int x, int y) {
  // Pitch counts bytes, so the row is found on the byte pointer before the cast that lets x count
  // texels. Nothing checks x and y here; SampleTexture passes them through Address first.
  const BYTE* row = t.bits + static_cast<std::ptrdiff_t>(y) * t.pitch;
  switch (t.format) {
    case TexelFormat::R5G6B5: {
      const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
      return 0xFF000000u | (Expand(p >> 11, 5) << 16) | (Expand((p >> 5) & 0x3F, 6) << 8) | Expand(p & 0x1F, 5);
    }
    case TexelFormat::X1R5G5B5:
    case TexelFormat::A1R5G5B5: {
      const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
      const std::uint32_t a = t.format == TexelFormat::X1R5G5B5 || (p & 0x8000) ? 0xFF000000u : 0u;
      return a | (Expand((p >> 10) & 0x1F, 5) << 16) | (Expand((p >> 5) & 0x1F, 5) << 8) | Expand(p & 0x1F, 5);
    }
    case TexelFormat::A4R4G4B4: {
      const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
      return (Expand(p >> 12, 4) << 24) | (Expand((p >> 8) & 0xF, 4) << 16) | (Expand((p >> 4) & 0xF, 4) << 8) |
             Expand(p & 0xF, 4);
    }
    case TexelFormat::X8R8G8B8:
      // The unused top byte may hold anything, so alpha is forced to 255.
      return 0xFF000000u | reinterpret_cast<const std::uint32_t*>(row)[x];
    case TexelFormat::A8R8G8B8:
      return reinterpret_cast<const std::uint32_t*>(row)[x];
    case TexelFormat::P8: {
      if (!t.palette) return 0xFF000000u;
      const PALETTEENTRY& e = t.palette[row[x]];
      return 0xFF000000u | (std::uint32_t{e.peRed} << 16) | (std::uint32_t{e.peGreen} << 8) | e.peBlue;
    }
  }
  return 0;
}

std::uint32_t SampleTexture(const TextureView& t, const SamplerState& s, bool linear, float u, float v) {
  const Axis x = Resolve(u, t.width, s.addressU, linear);
  const Axis y = Resolve(v, t.height, s.addressV, linear);
  if (!linear) return FetchTexel(t, x.i0, y.i0);
  // Both neighbours have been through Address, so wrap blends the last column with the first,
  // while clamp blends an edge texel with itself. Alpha is blended like the colours and does not
  // weight them, so the colour of transparent texels shows in the result.
  const std::uint32_t top = Blend(FetchTexel(t, x.i0, y.i0), FetchTexel(t, x.i1, y.i0), x.weight);
  const std::uint32_t bottom = Blend(FetchTexel(t, x.i0, y.i1), FetchTexel(t, x.i1, y.i1), x.weight);
  return Blend(top, bottom, y.weight);
}
