// pixel_formats.cpp: the formats of pixel_formats.h and the one converter.
// Identical formats of identical size are a memcpy per row. The pairs a frame
// meets on its way to the screen (X8R8G8B8/A8R8G8B8 to and from R5G6B5,
// X1R5G5B5 and A1R5G5B5) are fixed shifts with no branch or lookup per pixel,
// eight pixels at a time with SSE2 where the compiler targets it (a portable
// loop computes the same values elsewhere and for the last pixels of a row).
// Other conversions run through per-channel lookup tables built once per copy
// on the stack (at most 4 x 256 entries). A stretch upwards converts each
// source row once and copies the finished row to the rows that repeat it.
// Large copies and fills are split into bands of rows over a worker pool.
#include "common/pixel_formats.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/worker_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr DWORD kRgb = DDPF_RGB;
constexpr DWORD kRgbAlpha = DDPF_RGB | DDPF_ALPHAPIXELS;
constexpr DWORD kPixelFormatSize = sizeof(DDPIXELFORMAT);

// dwSize, dwFlags, dwFourCC, bit count, R (or stencil depth), G (or z mask), B, alpha.
constexpr DDPIXELFORMAT kFormats[] = {
    {kPixelFormatSize, kRgb, 0, {16}, {0xF800}, {0x07E0}, {0x001F}, {0}},
    {kPixelFormatSize, kRgb, 0, {16}, {0x7C00}, {0x03E0}, {0x001F}, {0}},
    {kPixelFormatSize, kRgbAlpha, 0, {16}, {0x7C00}, {0x03E0}, {0x001F}, {0x8000}},
    {kPixelFormatSize, kRgbAlpha, 0, {16}, {0x0F00}, {0x00F0}, {0x000F}, {0xF000}},
    {kPixelFormatSize, kRgb, 0, {32}, {0xFF0000}, {0xFF00}, {0xFF}, {0}},
    {kPixelFormatSize, kRgbAlpha, 0, {32}, {0xFF0000}, {0xFF00}, {0xFF}, {0xFF000000}},
    {kPixelFormatSize, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, {8}, {0}, {0}, {0}, {0}},
    {kPixelFormatSize, DDPF_ZBUFFER, 0, {16}, {0}, {0xFFFF}, {0}, {0}},
    {kPixelFormatSize, DDPF_ZBUFFER, 0, {24}, {0}, {0xFFFFFF}, {0}, {0}},
    {kPixelFormatSize, DDPF_ZBUFFER, 0, {32}, {0}, {0xFFFFFFFF}, {0}, {0}},
};
constexpr int kRgbFormatCount = 6;  // the first six entries of kFormats

PixelChannel ChannelOf(DWORD mask) {
  if (mask == 0) return {0, 0, 0};
  return {mask, static_cast<BYTE>(std::countr_zero(mask)), static_cast<BYTE>(std::popcount(mask))};
}

PixelLayout RgbLayout(BYTE bytes, DWORD r, DWORD g, DWORD b, DWORD a) {
  PixelLayout layout{};
  layout.kind = PixelKind::Rgb;
  layout.bytesPerPixel = bytes;
  layout.bitCount = static_cast<BYTE>(bytes * 8);
  layout.red = ChannelOf(r);
  layout.green = ChannelOf(g);
  layout.blue = ChannelOf(b);
  layout.alpha = ChannelOf(a);
  return layout;
}

PixelLayout PaletteLayout() {
  PixelLayout layout{};
  layout.kind = PixelKind::Palette8;
  layout.bytesPerPixel = 1;
  layout.bitCount = 8;
  return layout;
}

// A channel value of `bits` bits widened to 8 by repeating its bits.
DWORD Widen(DWORD value, int bits) {
  if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
  DWORD top = value << (8 - bits);
  DWORD out = top;
  for (int s = bits; s < 8; s += bits) out |= top >> s;
  return out & 0xFF;
}

DWORD Narrow(DWORD byte, const PixelChannel& c) { return c.bits ? ((byte >> (8 - c.bits)) << c.shift) & c.mask : 0; }

template <int Bytes>
DWORD Read(const BYTE* p) {
  if constexpr (Bytes == 1) {
    return *p;
  } else if constexpr (Bytes == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else if constexpr (Bytes == 3) {
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16;
  } else {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <int Bytes>
void Write(BYTE* p, DWORD v) {
  if constexpr (Bytes == 1) {
    *p = static_cast<BYTE>(v);
  } else if constexpr (Bytes == 2) {
    auto w = static_cast<std::uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else if constexpr (Bytes == 3) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
  } else {
    std::memcpy(p, &v, 4);
  }
}

// How one source value becomes one destination value.
enum class MapMode : int {
  Copy,      // same format (stretching only)
  Channels,  // RGB to RGB through the per-channel tables
  Masked,    // RGB to RGB with the same colour masks: keep them, force alpha
  Palette,   // palettised to RGB through the palette table
  To565,     // X8R8G8B8 or A8R8G8B8 to R5G6B5: fixed shifts (a 32-bit frame on a 16-bit screen)
  From565,   // R5G6B5 to X8R8G8B8 or A8R8G8B8: fixed shifts (the other way round)
  To555,     // X8R8G8B8 or A8R8G8B8 to X1R5G5B5 or A1R5G5B5: fixed shifts
  From555,   // X1R5G5B5 or A1R5G5B5 to X8R8G8B8 or A8R8G8B8: fixed shifts
};

struct Converter {
  const DWORD (*table)[256];  // Channels: source channel value -> destination bits; Palette: table[0] per index
  PixelChannel source[4];
  DWORD keepMask;    // Masked: source bits kept; To555/From555: destination alpha bits taken from the source's
  DWORD forcedBits;  // destination alpha bits forced on (source had no alpha)
};

// The fixed-shift conversions between 32-bit and 16-bit RGB, one pixel. The
// SSE2 rows below compute exactly these values eight pixels at a time.
inline DWORD To565(DWORD raw) { return (raw >> 8 & 0xF800) | (raw >> 5 & 0x07E0) | (raw >> 3 & 0x001F); }
inline DWORD To555(DWORD raw, DWORD keep, DWORD forced) {
  return (raw >> 9 & 0x7C00) | (raw >> 6 & 0x03E0) | (raw >> 3 & 0x001F) | (raw >> 16 & keep) | forced;
}
inline DWORD From565(DWORD raw, DWORD forced) {
  const DWORD r = raw >> 11 & 0x1F, g = raw >> 5 & 0x3F, b = raw & 0x1F;
  return forced | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}
inline DWORD From555(DWORD raw, DWORD keep, DWORD forced) {
  const DWORD r = raw >> 10 & 0x1F, g = raw >> 5 & 0x1F, b = raw & 0x1F;
  const DWORD alpha = (0u - (raw >> 15 & 1)) & keep;  // the 1-bit alpha widened to all ones or none
  return alpha | forced | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
}

template <MapMode Mode>
[[gnu::always_inline]] inline DWORD Map(const Converter& c, DWORD raw) {  // once per pixel
  if constexpr (Mode == MapMode::Copy) {
    return raw;
  } else if constexpr (Mode == MapMode::Masked) {
    return (raw & c.keepMask) | c.forcedBits;
  } else if constexpr (Mode == MapMode::To565) {
    return To565(raw);
  } else if constexpr (Mode == MapMode::From565) {
    return From565(raw, c.forcedBits);
  } else if constexpr (Mode == MapMode::To555) {
    return To555(raw, c.keepMask, c.forcedBits);
  } else if constexpr (Mode == MapMode::From555) {
    return From555(raw, c.keepMask, c.forcedBits);
  } else if constexpr (Mode == MapMode::Palette) {
    return c.table[0][raw & 0xFF];
  } else {
    return c.table[0][(raw & c.source[0].mask) >> c.source[0].shift] |
           c.table[1][(raw & c.source[1].mask) >> c.source[1].shift] |
           c.table[2][(raw & c.source[2].mask) >> c.source[2].shift] |
           c.table[3][(raw & c.source[3].mask) >> c.source[3].shift] | c.forcedBits;
  }
}

constexpr bool IsNarrowing(MapMode m) { return m == MapMode::To565 || m == MapMode::To555; }
constexpr bool IsWidening(MapMode m) { return m == MapMode::From565 || m == MapMode::From555; }

#if defined(__SSE2__)
// Eight 32-bit pixels to eight 16-bit ones. Each lane is built in 32 bits,
// then sign-extended from bit 15 so that the signed pack keeps all 16 bits.
template <MapMode Mode>
[[gnu::always_inline]] inline __m128i Narrow4(__m128i p, __m128i keep, __m128i forced) {
  constexpr int kRed = Mode == MapMode::To565 ? 8 : 9, kGreen = Mode == MapMode::To565 ? 5 : 6;
  const __m128i redMask = _mm_set1_epi32(Mode == MapMode::To565 ? 0xF800 : 0x7C00);
  const __m128i greenMask = _mm_set1_epi32(Mode == MapMode::To565 ? 0x07E0 : 0x03E0);
  __m128i v = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, kRed), redMask),
                           _mm_and_si128(_mm_srli_epi32(p, kGreen), greenMask));
  v = _mm_or_si128(v, _mm_and_si128(_mm_srli_epi32(p, 3), _mm_set1_epi32(0x001F)));
  v = _mm_or_si128(v, _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), keep), forced));
  return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

template <MapMode Mode>
void NarrowRow(const BYTE* from, BYTE* to, DWORD count, const Converter& c, DWORD& done) {
  const __m128i keep = _mm_set1_epi32(int(c.keepMask)), forced = _mm_set1_epi32(int(c.forcedBits));
  DWORD i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + std::size_t(i) * 4));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + std::size_t(i) * 4 + 16));
    const __m128i out = _mm_packs_epi32(Narrow4<Mode>(a, keep, forced), Narrow4<Mode>(b, keep, forced));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + std::size_t(i) * 2), out);
  }
  done = i;
}

// Eight 16-bit pixels to eight 32-bit ones, each channel widened in 16-bit
// lanes and the lanes interleaved as (green, blue) and (alpha, red) pairs.
template <MapMode Mode>
void WidenRow(const BYTE* from, BYTE* to, DWORD count, const Converter& c, DWORD& done) {
  const __m128i keep = _mm_set1_epi16(short(c.keepMask >> 24)), forced = _mm_set1_epi16(short(c.forcedBits >> 24));
  const __m128i f8 = _mm_set1_epi16(0xF8), seven = _mm_set1_epi16(0x07);
  DWORD i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + std::size_t(i) * 2));
    __m128i red, green, alpha;
    if constexpr (Mode == MapMode::From565) {
      red = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 8), f8), _mm_srli_epi16(v, 13));
      green = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 3), _mm_set1_epi16(0xFC)),
                           _mm_and_si128(_mm_srli_epi16(v, 9), _mm_set1_epi16(0x03)));
      alpha = forced;
    } else {
      red = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 7), f8), _mm_and_si128(_mm_srli_epi16(v, 12), seven));
      green = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 2), f8), _mm_and_si128(_mm_srli_epi16(v, 7), seven));
      alpha = _mm_or_si128(_mm_and_si128(_mm_srai_epi16(v, 15), keep), forced);
    }
    const __m128i blue = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 3), f8), _mm_and_si128(_mm_srli_epi16(v, 2), seven));
    const __m128i greenBlue = _mm_or_si128(_mm_slli_epi16(green, 8), blue);
    const __m128i alphaRed = _mm_or_si128(_mm_slli_epi16(alpha, 8), red);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + std::size_t(i) * 4), _mm_unpacklo_epi16(greenBlue, alphaRed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + std::size_t(i) * 4 + 16),
                     _mm_unpackhi_epi16(greenBlue, alphaRed));
  }
  done = i;
}
#endif

// One destination row; `position` is the source x in 32.32 fixed point.
using RowFunction = void (*)(const BYTE* sourceRow, BYTE* destinationRow, DWORD count, std::uint64_t position,
                             std::uint64_t step, const Converter& c);

template <MapMode Mode, int SourceBytes, int DestinationBytes>
void ConvertRow(const BYTE* sourceRow, BYTE* destinationRow, DWORD count, std::uint64_t position, std::uint64_t step,
                const Converter& shared) {
  const Converter c = shared;            // a local copy: the byte writes below cannot alias it
  if (step == std::uint64_t(1) << 32) {  // not stretched: plain indexing the compiler can unroll
    const BYTE* from = sourceRow + (position >> 32) * SourceBytes;
    DWORD i = 0;
#if defined(__SSE2__)
    if constexpr (IsNarrowing(Mode) && SourceBytes == 4 && DestinationBytes == 2) {
      NarrowRow<Mode>(from, destinationRow, count, c, i);
    } else if constexpr (IsWidening(Mode) && SourceBytes == 2 && DestinationBytes == 4) {
      WidenRow<Mode>(from, destinationRow, count, c, i);
    }
#endif
    for (; i < count; ++i) {  // the portable path, and the last pixels of an SSE2 row
      DWORD raw = Read<SourceBytes>(from + std::size_t(i) * SourceBytes);
      Write<DestinationBytes>(destinationRow + std::size_t(i) * DestinationBytes, Map<Mode>(c, raw));
    }
    return;
  }
  for (DWORD i = 0; i < count; ++i, position += step) {
    DWORD raw = Read<SourceBytes>(sourceRow + (position >> 32) * SourceBytes);
    Write<DestinationBytes>(destinationRow + std::size_t(i) * DestinationBytes, Map<Mode>(c, raw));
  }
}

template <MapMode Mode, int S>
RowFunction PickDestination(int destinationBytes) {
  switch (destinationBytes) {
    case 1: return &ConvertRow<Mode, S, 1>;
    case 2: return &ConvertRow<Mode, S, 2>;
    case 3: return &ConvertRow<Mode, S, 3>;
    default: return &ConvertRow<Mode, S, 4>;
  }
}

template <MapMode Mode>
RowFunction PickRow(int sourceBytes, int destinationBytes) {
  switch (sourceBytes) {
    case 1: return PickDestination<Mode, 1>(destinationBytes);
    case 2: return PickDestination<Mode, 2>(destinationBytes);
    case 3: return PickDestination<Mode, 3>(destinationBytes);
    default: return PickDestination<Mode, 4>(destinationBytes);
  }
}

const PixelChannel& ChannelAt(const PixelLayout& l, int i) {
  return i == 0 ? l.red : i == 1 ? l.green : i == 2 ? l.blue : l.alpha;
}

DWORD ColourMasks(const PixelLayout& l) { return l.red.mask | l.green.mask | l.blue.mask; }

}  // namespace

const DDPIXELFORMAT& PixelFormatOf(PixelFormatId id) { return kFormats[static_cast<int>(id)]; }

PixelLayout LayoutOfSurfaceFormat(const DDPIXELFORMAT& f) {
  PixelLayout none{};
  constexpr DWORD kForeign =
      DDPF_FOURCC | DDPF_ALPHA | DDPF_STENCILBUFFER | DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV;
  if (f.dwSize != kPixelFormatSize || f.dwFourCC != 0 || (f.dwFlags & kForeign) != 0) return none;

  if (f.dwFlags & DDPF_ZBUFFER) {
    if (f.dwFlags != DDPF_ZBUFFER) return none;
    PixelLayout z{};
    z.kind = PixelKind::Depth;
    z.bitCount = static_cast<BYTE>(f.dwZBufferBitDepth);
    z.depthMask = f.dwZBitMask;
    if (f.dwZBufferBitDepth == 16 && f.dwZBitMask == 0xFFFF)
      z.bytesPerPixel = 2;
    else if (f.dwZBufferBitDepth == 24 && f.dwZBitMask == 0xFFFFFF)
      z.bytesPerPixel = 4;
    else if (f.dwZBufferBitDepth == 32 &&
             (f.dwZBitMask == 0xFFFFFFFF || f.dwZBitMask == 0xFFFFFF || f.dwZBitMask == 0xFFFFFF00))
      z.bytesPerPixel = 4;  // 32 or 24 depth bits, low or high, in a uint32: where they sit is the device's concern
    else
      return none;
    return z;
  }
  if (f.dwFlags & DDPF_PALETTEINDEXED8) {
    return (f.dwRGBBitCount == 8 && (f.dwFlags & ~(DDPF_PALETTEINDEXED8 | DDPF_RGB)) == 0) ? PaletteLayout() : none;
  }
  if (!(f.dwFlags & DDPF_RGB) || (f.dwFlags & ~kRgbAlpha) != 0) return none;
  DWORD alpha = (f.dwFlags & DDPF_ALPHAPIXELS) ? f.dwRGBAlphaBitMask : 0;
  for (int i = 0; i < kRgbFormatCount; ++i) {
    const DDPIXELFORMAT& k = kFormats[i];
    if (k.dwRGBBitCount == f.dwRGBBitCount && k.dwRBitMask == f.dwRBitMask && k.dwGBitMask == f.dwGBitMask &&
        k.dwBBitMask == f.dwBBitMask && k.dwRGBAlphaBitMask == alpha &&
        (k.dwFlags & DDPF_ALPHAPIXELS) == (f.dwFlags & DDPF_ALPHAPIXELS)) {
      return RgbLayout(static_cast<BYTE>(f.dwRGBBitCount / 8), f.dwRBitMask, f.dwGBitMask, f.dwBBitMask, alpha);
    }
  }
  return none;
}

PixelLayout LayoutOfBitmap(DWORD bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return PaletteLayout();
    case 16: return RgbLayout(2, 0x7C00, 0x03E0, 0x001F, 0);
    case 24: return RgbLayout(3, 0xFF0000, 0xFF00, 0xFF, 0);
    case 32: return RgbLayout(4, 0xFF0000, 0xFF00, 0xFF, 0);
    default: return PixelLayout{};
  }
}

bool DisplayFormatOfDepth(DWORD bitsPerPixel, DDPIXELFORMAT& format) {
  switch (bitsPerPixel) {
    case 8: format = PixelFormatOf(PixelFormatId::Palette8); return true;
    case 16: format = PixelFormatOf(PixelFormatId::R5G6B5); return true;
    case 32: format = PixelFormatOf(PixelFormatId::X8R8G8B8); return true;
    default: return false;
  }
}

bool SameLayout(const PixelLayout& a, const PixelLayout& b) {
  if (a.kind != b.kind || a.bytesPerPixel != b.bytesPerPixel) return false;
  switch (a.kind) {
    case PixelKind::Rgb:
      return a.red.mask == b.red.mask && a.green.mask == b.green.mask && a.blue.mask == b.blue.mask &&
             a.alpha.mask == b.alpha.mask;
    case PixelKind::Depth: return a.depthMask == b.depthMask && a.bitCount == b.bitCount;
    case PixelKind::Palette8: return true;
    default: return false;
  }
}

bool CanConvert(const PixelLayout& s, const PixelLayout& d) {
  if (SameLayout(s, d)) return true;
  return d.kind == PixelKind::Rgb && (s.kind == PixelKind::Rgb || s.kind == PixelKind::Palette8);
}

DWORD RawToArgb(const PixelLayout& l, DWORD raw, const DWORD* palette) {
  if (l.kind == PixelKind::Palette8) return palette ? palette[raw & 0xFF] : 0;
  if (l.kind != PixelKind::Rgb) return 0;
  auto widen = [raw](const PixelChannel& c) { return Widen((raw & c.mask) >> c.shift, c.bits); };
  DWORD a = l.alpha.bits ? widen(l.alpha) : 0xFF;
  return a << 24 | widen(l.red) << 16 | widen(l.green) << 8 | widen(l.blue);
}

DWORD ArgbToRaw(const PixelLayout& l, DWORD argb) {
  if (l.kind != PixelKind::Rgb) return 0;  // only direct colour has a value for a colour
  return Narrow(argb >> 16 & 0xFF, l.red) | Narrow(argb >> 8 & 0xFF, l.green) | Narrow(argb & 0xFF, l.blue) |
         Narrow(argb >> 24, l.alpha);
}

DWORD ReadPixelRaw(const PixelView& v, DWORD x, DWORD y) {
  const BYTE* p = v.bits + std::ptrdiff_t(y) * v.pitch + std::size_t(x) * v.layout.bytesPerPixel;
  switch (v.layout.bytesPerPixel) {
    case 1: return Read<1>(p);
    case 2: return Read<2>(p);
    case 3: return Read<3>(p);
    default: return Read<4>(p);
  }
}

void WritePixelRaw(const PixelView& v, DWORD x, DWORD y, DWORD value) {
  BYTE* p = v.bits + std::ptrdiff_t(y) * v.pitch + std::size_t(x) * v.layout.bytesPerPixel;
  switch (v.layout.bytesPerPixel) {
    case 1: Write<1>(p, value); break;
    case 2: Write<2>(p, value); break;
    case 3: Write<3>(p, value); break;
    default: Write<4>(p, value); break;
  }
}

namespace {

// One row of bytes. glibc's memcpy of a few kilobytes uses REP MOVSB, which on
// some processors runs ten times slower when the destination sits just past
// the source modulo 4096 (surfaces from new[] often do); plain vector loads and
// stores do not care. A copy larger than the caches writes the destination
// with streaming stores (`kStream`), which do not first read each line they
// overwrite; those need a 16-byte aligned destination, and the caller fences
// once the rows are done.
template <bool kStream>
void CopyRowWith(BYTE* to, const BYTE* from, std::size_t bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (kStream) {
    i = std::min(bytes, std::size_t((16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16));
    std::memcpy(to, from, i);
  }
  for (; i + 64 <= bytes; i += 64) {
    __m128i v[4];
    for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16 * k));
    for (int k = 0; k < 4; ++k) {
      __m128i* at = reinterpret_cast<__m128i*>(to + i + 16 * k);
      if constexpr (kStream)
        _mm_stream_si128(at, v[k]);
      else
        _mm_storeu_si128(at, v[k]);
    }
  }
#endif
  std::memcpy(to + i, from + i, bytes - i);
}

void CopyRow(BYTE* to, const BYTE* from, std::size_t bytes) { CopyRowWith<false>(to, from, bytes); }
void StreamRow(BYTE* to, const BYTE* from, std::size_t bytes) { CopyRowWith<true>(to, from, bytes); }

// Rows [top, bottom) of a copy go to one task: enough rows that a band is
// worth a wake-up, and a few bands per thread so that a slow thread does not
// hold up the rest.
constexpr unsigned kBandsPerThread = 4;

// How many bands `rows` rows of `rowBytes` bytes are split into: 1 (the
// calling thread alone) without a pool or below kBandedCopyBytes.
unsigned BandCount(WorkerPool* pool, LONG rows, std::size_t rowBytes) {
  if (!pool || pool->ActiveThreads() < 2 || std::size_t(rows) * rowBytes < kBandedCopyBytes) return 1;
  const std::size_t wanted = std::size_t(pool->ActiveThreads()) * kBandsPerThread;
  const std::size_t minimumRows = std::max<std::size_t>(1, kBandedCopyBytes / kBandsPerThread / (rowBytes ? rowBytes : 1));
  return unsigned(std::max<std::size_t>(1, std::min(wanted, std::size_t(rows) / minimumRows)));
}

// The first row of band `index` when `rows` rows are split into `bands`.
LONG BandStart(LONG rows, unsigned bands, unsigned index) {
  return LONG(std::int64_t(rows) * index / bands);
}

// Everything one copy needs, chosen once by CopyPixels and shared read-only by
// the bands.
struct CopyJob {
  const PixelView* source;
  const PixelView* destination;
  RECT sourceRect, destinationRect, clip;
  bool same, stretched;
  RowFunction row;
  const Converter* converter;
  std::uint64_t firstX, step, sourceHeight, destinationHeight;
  DWORD count;  // pixels per destination row
  int sourceBytes, destinationBytes;
  unsigned bands;
  bool streamed;  // plain copies of at least kStreamedCopyBytes
};

LONG SourceRowOf(const CopyJob& j, LONG y) {
  const std::uint64_t k = DWORD(y - j.destinationRect.top);
  return j.sourceRect.top +
         LONG(j.stretched ? ((2 * k + 1) * j.sourceHeight) / (2 * j.destinationHeight) : k);
}

// Destination rows [top, bottom) of the clip. A row that samples the same
// source row as the one above it (a stretch upwards) copies that finished row
// instead of converting again: the same bits either way.
void CopyRows(const CopyJob& j, LONG top, LONG bottom) {
  const PixelView& source = *j.source;
  const PixelView& destination = *j.destination;
  const std::size_t rowBytes = std::size_t(j.count) * j.destinationBytes;
  const std::size_t destinationLeft = std::size_t(j.clip.left) * j.destinationBytes;
  LONG previous = -1;
  for (LONG y = top; y < bottom; ++y) {
    const LONG sy = SourceRowOf(j, y);
    const BYTE* sourceRow = source.bits + std::ptrdiff_t(sy) * source.pitch;
    BYTE* destinationRow = destination.bits + std::ptrdiff_t(y) * destination.pitch + destinationLeft;
    if (j.same && !j.stretched) {
      const BYTE* from = sourceRow + std::size_t(j.sourceRect.left + (j.clip.left - j.destinationRect.left)) * j.sourceBytes;
      if (j.streamed)
        StreamRow(destinationRow, from, rowBytes);
      else
        CopyRow(destinationRow, from, rowBytes);
    } else if (sy == previous) {
      CopyRow(destinationRow, destinationRow - destination.pitch, rowBytes);
    } else {
      j.row(sourceRow, destinationRow, j.count, j.firstX, j.step, *j.converter);
    }
    previous = sy;
  }
#if defined(__SSE2__)
  if (j.streamed) _mm_sfence();
#endif
}

void CopyBand(void* context, unsigned index, unsigned /*worker*/) {
  const CopyJob& j = *static_cast<const CopyJob*>(context);
  const LONG rows = j.clip.bottom - j.clip.top;
  CopyRows(j, j.clip.top + BandStart(rows, j.bands, index), j.clip.top + BandStart(rows, j.bands, index + 1));
}

struct FillJob {
  const PixelView* destination;
  RECT rect;
  DWORD value;
  unsigned bands;
};

void FillRows(const PixelView& v, const RECT& rect, LONG top, LONG bottom, DWORD value) {
  if (top >= bottom) return;
  const int b = v.layout.bytesPerPixel;
  const std::size_t rowBytes = std::size_t(rect.right - rect.left) * b;
  BYTE* first = v.bits + std::ptrdiff_t(top) * v.pitch + std::size_t(rect.left) * b;
  for (LONG x = rect.left; x < rect.right; ++x) WritePixelRaw(v, DWORD(x), DWORD(top), value);
  for (LONG y = top + 1; y < bottom; ++y) {
    CopyRow(v.bits + std::ptrdiff_t(y) * v.pitch + std::size_t(rect.left) * b, first, rowBytes);
  }
}

void FillBand(void* context, unsigned index, unsigned /*worker*/) {
  const FillJob& j = *static_cast<const FillJob*>(context);
  const LONG rows = j.rect.bottom - j.rect.top;
  FillRows(*j.destination, j.rect, j.rect.top + BandStart(rows, j.bands, index),
           j.rect.top + BandStart(rows, j.bands, index + 1), j.value);
}

}  // namespace

bool CopyPixels(const PixelView& source, const RECT& sr, const PixelView& destination, const RECT& dr,
                const RECT& clip, WorkerPool* pool) {
  const PixelLayout& s = source.layout;
  const PixelLayout& d = destination.layout;
  if (!CanConvert(s, d)) return false;
  const bool same = SameLayout(s, d);
  if (!same && s.kind == PixelKind::Palette8 && source.palette == nullptr) return false;
  if (RectIsEmpty(clip) || RectIsEmpty(sr) || RectIsEmpty(dr)) return true;

  const std::uint64_t sw = DWORD(sr.right - sr.left), sh = DWORD(sr.bottom - sr.top);
  const std::uint64_t dw = DWORD(dr.right - dr.left), dh = DWORD(dr.bottom - dr.top);
  const bool stretched = sw != dw || sh != dh;
  const int sb = s.bytesPerPixel, db = d.bytesPerPixel;

  // The row function and its tables, chosen once.
  Converter c{};
  DWORD tables[4][256];  // filled only as far as the source's channel widths reach
  c.table = tables;
  RowFunction row = nullptr;
  const auto is32 = [](const PixelLayout& l) {
    return l.bytesPerPixel == 4 && l.red.mask == 0xFF0000 && l.green.mask == 0xFF00 && l.blue.mask == 0xFF;
  };
  const auto is555 = [](const PixelLayout& l) {
    return l.bytesPerPixel == 2 && l.red.mask == 0x7C00 && l.green.mask == 0x03E0 && l.blue.mask == 0x001F;
  };
  if (same) {
    row = PickRow<MapMode::Copy>(sb, db);
  } else if (s.kind == PixelKind::Palette8) {
    for (int i = 0; i < 256; ++i) tables[0][i] = ArgbToRaw(d, source.palette[i]);
    row = PickRow<MapMode::Palette>(sb, db);
  } else {
    const bool sourceAlpha = s.alpha.bits != 0;
    c.forcedBits = sourceAlpha ? 0 : d.alpha.mask;
    if (ColourMasks(s) == ColourMasks(d) && sb == db && s.red.mask == d.red.mask && s.green.mask == d.green.mask &&
        (!sourceAlpha || d.alpha.bits == 0)) {
      c.keepMask = ColourMasks(s);  // differ only in alpha: X8R8G8B8 <-> A8R8G8B8, X1R5G5B5 <-> A1R5G5B5
      row = PickRow<MapMode::Masked>(sb, db);
    } else if (is32(s) && SameLayout(d, LayoutOfSurfaceFormat(PixelFormatOf(PixelFormatId::R5G6B5)))) {
      row = PickRow<MapMode::To565>(sb, db);
    } else if (SameLayout(s, LayoutOfSurfaceFormat(PixelFormatOf(PixelFormatId::R5G6B5))) && is32(d)) {
      row = PickRow<MapMode::From565>(sb, db);
    } else if (is32(s) && is555(d)) {
      c.keepMask = sourceAlpha && d.alpha.bits ? 0x8000 : 0;  // A8 -> A1: the top bit of alpha
      row = PickRow<MapMode::To555>(sb, db);
    } else if (is555(s) && is32(d)) {
      c.keepMask = sourceAlpha && d.alpha.bits ? 0xFF000000 : 0;  // A1 -> A8: none or all
      row = PickRow<MapMode::From555>(sb, db);
    } else {
      for (int ch = 0; ch < 4; ++ch) {
        const PixelChannel& from = ChannelAt(s, ch);
        const PixelChannel& to = ChannelAt(d, ch);
        c.source[ch] = from;
        DWORD entries = DWORD(1) << from.bits;
        for (DWORD v = 0; v < entries; ++v) tables[ch][v] = from.bits ? Narrow(Widen(v, from.bits), to) : 0;
      }
      row = PickRow<MapMode::Channels>(sb, db);
    }
  }

  CopyJob job{};
  job.source = &source;
  job.destination = &destination;
  job.sourceRect = sr;
  job.destinationRect = dr;
  job.clip = clip;
  job.same = same;
  job.stretched = stretched;
  job.row = row;
  job.converter = &c;
  job.step = (sw << 32) / dw;
  job.firstX = (std::uint64_t(DWORD(sr.left)) << 32) + (stretched ? job.step / 2 : 0) +
               std::uint64_t(DWORD(clip.left - dr.left)) * job.step;
  job.sourceHeight = sh;
  job.destinationHeight = dh;
  job.count = DWORD(clip.right - clip.left);
  job.sourceBytes = sb;
  job.destinationBytes = db;
  const LONG rows = clip.bottom - clip.top;
  job.bands = BandCount(pool, rows, std::size_t(job.count) * db);
  job.streamed = same && !stretched && std::size_t(rows) * job.count * db >= kStreamedCopyBytes;
  if (job.bands == 1)
    CopyRows(job, clip.top, clip.bottom);
  else
    pool->Run(job.bands, &CopyBand, &job);
  return true;
}

void FillPixels(const PixelView& v, const RECT& rect, DWORD value, WorkerPool* pool) {
  if (RectIsEmpty(rect)) return;
  const LONG rows = rect.bottom - rect.top;
  FillJob job{&v, rect, value, BandCount(pool, rows, std::size_t(rect.right - rect.left) * v.layout.bytesPerPixel)};
  if (job.bands == 1)
    FillRows(v, rect, rect.top, rect.bottom, value);
  else
    pool->Run(job.bands, &FillBand, &job);
}
