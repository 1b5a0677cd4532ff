// output_merge.cpp: which render-target and z-buffer formats the device
// writes, the clear colour in a target's format, and rectangle fills.
#include "d3d/output_merge.h"

#include <bit>
#include <cstring>

namespace {

int LowestBit(DWORD mask) { return std::countr_zero(mask); }  // 32 for an empty mask
int BitWidth(DWORD mask) { return std::popcount(mask); }

// True when the set bits form one unbroken run. Moved down to bit 0, such a run is one less than a
// power of two, so adding 1 clears it: 0xF800 becomes 0x1F, and 0x1F & 0x20 is 0. A full mask
// passes too, as the addition wraps to 0.
bool Contiguous(DWORD mask) {
  // Must come before the shift: LowestBit gives 32 here, and shifting a 32-bit value by 32 is
  // undefined.
  if (!mask) return true;
  const DWORD shifted = mask >> LowestBit(mask);
  return (shifted & (shifted + 1)) == 0;
}

}  // namespace

bool DescribeTargetFormat(const DDPIXELFORMAT& format, TargetFormat& out) {
  if (!(format.dwFlags & DDPF_RGB) || (format.dwFlags & (DDPF_PALETTEINDEXED8 | DDPF_FOURCC))) return false;
  const DWORD masks[4] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask,
                          (format.dwFlags & DDPF_ALPHAPIXELS) ? format.dwRGBAlphaBitMask : 0u};
  // From here on a refusal leaves `out` partly filled, so callers may read it only after true.
  out = TargetFormat{};
  for (int c = 0; c < 4; ++c) {
    if (!Contiguous(masks[c])) return false;
    out.shift[c] = masks[c] ? LowestBit(masks[c]) : 0;
    out.bits[c] = BitWidth(masks[c]);
  }
  out.alphaMask = masks[3];
  if (format.dwRGBBitCount == 32) {
    // The 32-bit path writes 8-bit channels in A8R8G8B8 order.
    if (masks[0] != 0x00FF0000u || masks[1] != 0x0000FF00u || masks[2] != 0x000000FFu) return false;
    if (masks[3] != 0 && masks[3] != 0xFF000000u) return false;
    out.bytesPerPixel = 4;
    return true;
  }
  if (format.dwRGBBitCount == 16) {
    for (int c = 0; c < 3; ++c)
      if (out.bits[c] < 5 || out.bits[c] > 6) return false;  // 565 and 555 layouts
    if (out.bits[3] > 1) return false;                       // 4444 is a texture format, not a target
    out.bytesPerPixel = 2;
    return true;
  }
  return false;
}

// Unlike DescribeTargetFormat, writes `out` only on success. The mask 0xFFFFFF00 yields shift 8
// and 24 bits.
bool DescribeDepthFormat(const DDPIXELFORMAT& format, DepthFormat& out) {
  if (!(format.dwFlags & DDPF_ZBUFFER)) return false;
  const DWORD depth = format.dwZBufferBitDepth;
  if (depth != 16 && depth != 32) return false;
  const DWORD mask = format.dwZBitMask;
  if (!mask || !Contiguous(mask) || (depth == 16 && (mask >> 16))) return false;
  out.bytesPerPixel = static_cast<int>(depth / 8);
  out.shift = LowestBit(mask);
  out.bits = BitWidth(mask);
  out.mask = mask;
  return true;
}

DWORD ConvertClearColour(D3DCOLOR colour, const TargetFormat& format) {
  const DWORD channels[4] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, colour >> 24};
  DWORD pixel = 0;
  for (int c = 0; c < 4; ++c) {
    if (!format.bits[c]) continue;
    // Relies on channels of at most 8 bits, which DescribeTargetFormat ensures. In 565, red 0xFF
    // becomes 0x1F, then 0xF800; a one-bit alpha is set from 0x80 up.
    const DWORD value = channels[c] >> (8 - format.bits[c]);  // top bits, as the display reads them
    pixel |= value << format.shift[c];
  }
  return pixel;
}

// x1 and y1 are exclusive, and nothing is clipped here: the rectangle must already lie inside the
// surface.
void FillRect(BYTE* bits, LONG pitch, int bytesPerPixel, int x0, int y0, int x1, int y1, DWORD value) {
  if (x1 <= x0 || y1 <= y0) return;
  for (int y = y0; y < y1; ++y) {
    BYTE* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
    if (bytesPerPixel == 4) {
      auto* p = reinterpret_cast<std::uint32_t*>(row) + x0;
      for (int x = x0; x < x1; ++x) *p++ = value;
    } else {
      // Any size other than 4 is written as 16-bit pixels, from the low half of `value`.
      auto* p = reinterpret_cast<std::uint16_t*>(row) + x0;
      const auto v = static_cast<std::uint16_t>(value);
      for (int x = x0; x < x1; ++x) *p++ = v;
    }
  }
}
