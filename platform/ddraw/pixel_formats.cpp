// pixel_formats.cpp: the formats of pixel_formats.h and the one converter.
// Conversions run through per-channel lookup tables built once per copy on
// the stack (at most 4 x 256 entries), so the inner loop is a read, four
// lookups and a write; identical formats of identical size are a memcpy.
#include "ddraw/pixel_formats.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Translates DirectDraw pixel formats into layouts of masks, shifts and widths, then reads, copies
// and fills pixels by them. A DDPIXELFORMAT or a bitmap depth is turned into a PixelLayout first;
// single colours pass through 8-bit-per-channel ARGB, and rectangles go to CopyPixels. CopyPixels
// picks a mapping mode and a row function before its row loop, so no format decision is left
// inside a row. Nothing is kept between calls, since the tables live in CopyPixels' own frame.
// Rectangles and coordinates must already lie inside their views, because nothing here checks them
// against a view's size.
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
// LayoutOfSurfaceFormat searches just this leading run, so an RGB format added to the table has to
// join it and raise this count. PixelFormatOf indexes the same table by enum value, so the order
// of the entries must also follow PixelFormatId.
constexpr int kRgbFormatCount = 6;  // the first six entries of kFormats

// The bit count equals the channel's width only while the mask is one contiguous run: 0x07E0 gives
// shift 5 and 6 bits. Zero is answered separately because countr_zero would give 32, a shift as
// wide as the DWORD itself.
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
  // `bits` must be at least 1, since the loop below advances by it; callers test for an absent
  // alpha channel before calling. Repeating the bits maps full scale to full scale: the 5-bit
  // value 0x15 becomes 0xA8, then 0xA8 | 0x05 = 0xAD, and a 1-bit 1 becomes 0xFF.
  if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
  DWORD top = value << (8 - bits);
  DWORD out = top;
  for (int s = bits; s < 8; s += bits) out |= top >> s;
  return out & 0xFF;
}

// Drops the low bits without rounding, so it undoes Widen at the same width: 0xAD narrowed to 5
// bits is 0x15 again. A channel the format lacks contributes 0.
DWORD Narrow(DWORD byte, const PixelChannel& c) { return c.bits ? ((byte >> (8 - c.bits)) << c.shift) & c.mask : 0; }

// memcpy lets the 2 and 4-byte reads work at any address, whatever its alignment. The 3-byte case
// puts the lowest byte first, which is the order the 24-bit masks of LayoutOfBitmap expect.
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
};

// The table pointer refers to an array on CopyPixels' stack, so a Converter must not outlive that
// call. Each mode reads only its own fields, and the others may stay zero.
struct Converter {
  const DWORD (*table)[256];  // Channels: source channel value -> destination bits; Palette: table[0] per index
  PixelChannel source[4];
  DWORD keepMask;    // Masked: source bits kept
  DWORD forcedBits;  // destination alpha bits forced on (source had no alpha)
};

template <MapMode Mode>
[[gnu::always_inline]] inline DWORD Map(const Converter& c, DWORD raw) {  // once per pixel
  if constexpr (Mode == MapMode::Copy) {
    return raw;
  } else if constexpr (Mode == MapMode::Masked) {
    return (raw & c.keepMask) | c.forcedBits;
  } else if constexpr (Mode == MapMode::To565) {
    // Each shift brings a channel's top bits straight to their place and the mask cuts off the
    // rest: 0xFF8040 gives 0xF800 | 0x0400 | 0x0008 = 0xFC08. Alpha is masked away.
    return (raw >> 8 & 0xF800) | (raw >> 5 & 0x07E0) | (raw >> 3 & 0x001F);
  } else if constexpr (Mode == MapMode::From565) {
    const DWORD r = raw >> 11 & 0x1F, g = raw >> 5 & 0x3F, b = raw & 0x1F;
    // The same bit repetition as Widen, written out for 5 and 6 bits: 0xFC08 gives red 0xFF, green
    // 0x82 and blue 0x42. forcedBits supplies opaque alpha when the destination has an alpha
    // channel.
    return c.forcedBits | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
  } else if constexpr (Mode == MapMode::Palette) {
    return c.table[0][raw & 0xFF];
  } else {
    // A channel the source lacks has mask 0, so it looks up entry 0 of its table, which CopyPixels
    // sets to 0.
    return c.table[0][(raw & c.source[0].mask) >> c.source[0].shift] |
           c.table[1][(raw & c.source[1].mask) >> c.source[1].shift] |
           c.table[2][(raw & c.source[2].mask) >> c.source[2].shift] |
           c.table[3][(raw & c.source[3].mask) >> c.source[3].shift] | c.forcedBits;
  }
}

// One destination row; `position` is the source x in 32.32 fixed point.
using RowFunction = void (*)(const BYTE* sourceRow, BYTE* destinationRow, DWORD count, std::uint64_t position,
                             std::uint64_t step, const Converter& c);

template <MapMode Mode, int SourceBytes, int DestinationBytes>
void ConvertRow(const BYTE* sourceRow, BYTE* destinationRow, DWORD count, std::uint64_t position, std::uint64_t step,
                const Converter& shared) {
  const Converter c = shared;            // a local copy: the byte writes below cannot alias it
  if (step == std::uint64_t(1) << 32) {  // not stretched: plain indexing the compiler can unroll
    // The fraction of `position` is dropped here. It can be non-zero even at this step, when a
    // copy is stretched only vertically, and does not change the pixel chosen.
    const BYTE* from = sourceRow + (position >> 32) * SourceBytes;
    for (DWORD i = 0; i < count; ++i) {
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

// PickRow and this function turn byte counts known at run time into template arguments, one at a
// time. Any count other than 1, 2 or 3 is taken as 4.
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

// Indexes 0 to 3 are red, green, blue and alpha; the tables and Converter::source use the same
// order.
const PixelChannel& ChannelAt(const PixelLayout& l, int i) {
  return i == 0 ? l.red : i == 1 ? l.green : i == 2 ? l.blue : l.alpha;
}

DWORD ColourMasks(const PixelLayout& l) { return l.red.mask | l.green.mask | l.blue.mask; }

}  // namespace

const DDPIXELFORMAT& PixelFormatOf(PixelFormatId id) { return kFormats[static_cast<int>(id)]; }

// Accepts a format only on an exact match and otherwise returns the value-initialised layout,
// which CreateSurface rejects as unsupported. Flags, bit count and masks all have to agree, so a
// 24-bit RGB surface is refused although bitmaps may have that depth.
PixelLayout LayoutOfSurfaceFormat(const DDPIXELFORMAT& f) {
  PixelLayout none{};
  constexpr DWORD kForeign =
      DDPF_FOURCC | DDPF_ALPHA | DDPF_STENCILBUFFER | DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV;
  if (f.dwSize != kPixelFormatSize || f.dwFourCC != 0 || (f.dwFlags & kForeign) != 0) return none;

  if (f.dwFlags & DDPF_ZBUFFER) {
    if (f.dwFlags != DDPF_ZBUFFER) return none;
    PixelLayout z{};
    z.kind = PixelKind::Depth;
    // For 24-bit depth this stays 24 while bytesPerPixel becomes 4, so the pixel size must not be
    // derived from bitCount.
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
  // The alpha mask counts only when DDPF_ALPHAPIXELS is set, so stray bits in that field do not
  // spoil the match for a format without alpha.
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

// A 16-bit bitmap is 5-5-5 here, as an uncompressed DIB without masks is, whereas
// DisplayFormatOfDepth gives a 16-bit display 5-6-5. Copying between the two therefore needs a
// conversion.
PixelLayout LayoutOfBitmap(DWORD bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return PaletteLayout();
    case 16: return RgbLayout(2, 0x7C00, 0x03E0, 0x001F, 0);
    case 24: return RgbLayout(3, 0xFF0000, 0xFF00, 0xFF, 0);
    case 32: return RgbLayout(4, 0xFF0000, 0xFF00, 0xFF, 0);
    default: return PixelLayout{};
  }
}

// Leaves `format` untouched when the depth is not offered, so callers must test the result or
// initialise it themselves.
bool DisplayFormatOfDepth(DWORD bitsPerPixel, DDPIXELFORMAT& format) {
  switch (bitsPerPixel) {
    case 8: format = PixelFormatOf(PixelFormatId::Palette8); return true;
    case 16: format = PixelFormatOf(PixelFormatId::R5G6B5); return true;
    case 32: format = PixelFormatOf(PixelFormatId::X8R8G8B8); return true;
    default: return false;
  }
}

// Palettised layouts match whatever their palettes hold, so a copy between them moves indices and
// not colours. A kind outside the three listed does not match even itself, which makes CanConvert
// refuse it.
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

// A palettised or depth destination takes only its own layout: there is no search for the nearest
// palette entry and no conversion between depth formats.
bool CanConvert(const PixelLayout& s, const PixelLayout& d) {
  if (SameLayout(s, d)) return true;
  return d.kind == PixelKind::Rgb && (s.kind == PixelKind::Rgb || s.kind == PixelKind::Palette8);
}

// A format without alpha reads as opaque. A palettised pixel without a palette gives 0, as does a
// depth value.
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
  // The row offset is signed, so a view with a negative pitch works as long as `bits` points at
  // row 0.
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

RECT IntersectRects(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Any empty result becomes the zero rectangle, so rectangles that do not meet cannot hand on
  // inverted edges.
  if (RectIsEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

// Maps the whole of `sr` onto the whole of `dr` but writes only `clip`, which is in destination
// coordinates and must lie within `dr`. False means that the layouts cannot be converted or a
// needed palette is absent; nothing has been written then.
bool CopyPixels(const PixelView& source, const RECT& sr, const PixelView& destination, const RECT& dr,
                const RECT& clip) {
  const PixelLayout& s = source.layout;
  const PixelLayout& d = destination.layout;
  if (!CanConvert(s, d)) return false;
  const bool same = SameLayout(s, d);
  if (!same && s.kind == PixelKind::Palette8 && source.palette == nullptr) return false;
  // Nothing to draw counts as success, but only after the format checks. It also keeps the widths
  // and heights used as divisors below from being zero.
  if (RectIsEmpty(clip) || RectIsEmpty(sr) || RectIsEmpty(dr)) return true;

  const std::uint64_t sw = DWORD(sr.right - sr.left), sh = DWORD(sr.bottom - sr.top);
  const std::uint64_t dw = DWORD(dr.right - dr.left), dh = DWORD(dr.bottom - dr.top);
  const bool stretched = sw != dw || sh != dh;
  const DWORD count = DWORD(clip.right - clip.left);
  const int sb = s.bytesPerPixel, db = d.bytesPerPixel;

  // The row function and its tables, chosen once.
  Converter c{};
  DWORD tables[4][256];  // filled only as far as the source's channel widths reach
  c.table = tables;
  RowFunction row = nullptr;
  if (same) {
    row = PickRow<MapMode::Copy>(sb, db);
  } else if (s.kind == PixelKind::Palette8) {
    // Palette colours are converted to destination values up front, so each pixel costs one lookup
    // by its index.
    for (int i = 0; i < 256; ++i) tables[0][i] = ArgbToRaw(d, source.palette[i]);
    row = PickRow<MapMode::Palette>(sb, db);
  } else {
    const bool sourceAlpha = s.alpha.bits != 0;
    c.forcedBits = sourceAlpha ? 0 : d.alpha.mask;
    // Equal unions with equal red and green leave blue equal too, so the colour bits can stay
    // where they are. A source with alpha qualifies only if the destination has none; two
    // differing alpha channels need the tables.
    if (ColourMasks(s) == ColourMasks(d) && sb == db && s.red.mask == d.red.mask && s.green.mask == d.green.mask &&
        (!sourceAlpha || d.alpha.bits == 0)) {
      c.keepMask = ColourMasks(s);  // differ only in alpha: X8R8G8B8 <-> A8R8G8B8, X1R5G5B5 <-> A1R5G5B5
      row = PickRow<MapMode::Masked>(sb, db);
    } else if (sb == 4 && s.red.mask == 0xFF0000 && s.green.mask == 0xFF00 && s.blue.mask == 0xFF &&
               SameLayout(d, LayoutOfSurfaceFormat(PixelFormatOf(PixelFormatId::R5G6B5)))) {
      row = PickRow<MapMode::To565>(sb, db);
    } else if (SameLayout(s, LayoutOfSurfaceFormat(PixelFormatOf(PixelFormatId::R5G6B5))) && db == 4 &&
               d.red.mask == 0xFF0000 && d.green.mask == 0xFF00 && d.blue.mask == 0xFF) {
      row = PickRow<MapMode::From565>(sb, db);
    } else {
      for (int ch = 0; ch < 4; ++ch) {
        const PixelChannel& from = ChannelAt(s, ch);
        const PixelChannel& to = ChannelAt(d, ch);
        c.source[ch] = from;
        DWORD entries = DWORD(1) << from.bits;
        // Row values go through 8 bits: a 4-bit red of 0x8 widens to 0x88, then narrows for
        // X1R5G5B5 to 0x11 << 10 = 0x4400. An absent channel still gets its single entry, 0,
        // because Map looks it up.
        for (DWORD v = 0; v < entries; ++v) tables[ch][v] = from.bits ? Narrow(Widen(v, from.bits), to) : 0;
      }
      row = PickRow<MapMode::Channels>(sb, db);
    }
  }

  // The quotient is rounded down, so the last sample stays left of the source's right edge.
  const std::uint64_t step = (sw << 32) / dw;
  // Stretched copies sample at pixel centres: 2 source pixels over 4 give a step of 0.5 and
  // positions 0.25, 0.75, 1.25 and 1.75, that is pixels 0, 0, 1, 1. Skipping the clipped-off
  // columns in whole steps makes a clipped copy pick the same pixels as a full one.
  const std::uint64_t firstX = (std::uint64_t(DWORD(sr.left)) << 32) + (stretched ? step / 2 : 0) +
                               std::uint64_t(DWORD(clip.left - dr.left)) * step;
  for (LONG y = clip.top; y < clip.bottom; ++y) {
    std::uint64_t k = DWORD(y - dr.top);
    // The vertical centre is computed afresh for each row in integers: 4 source rows over 2 give 4
    // / 4 = 1 and 12 / 4 = 3. When only the width is stretched it comes to k.
    LONG sy = sr.top + LONG(stretched ? ((2 * k + 1) * sh) / (2 * dh) : k);
    const BYTE* sourceRow = source.bits + std::ptrdiff_t(sy) * source.pitch;
    BYTE* destinationRow = destination.bits + std::ptrdiff_t(y) * destination.pitch + std::size_t(clip.left) * db;
    if (same && !stretched) {
      // memcpy requires that the two spans do not overlap, so a source and destination sharing
      // memory must not meet within a row.
      std::memcpy(destinationRow, sourceRow + std::size_t(sr.left + (clip.left - dr.left)) * sb,
                  std::size_t(count) * sb);
    } else {
      row(sourceRow, destinationRow, count, firstX, step, c);
    }
  }
  return true;
}

// `value` is already in the surface's own format, as ArgbToRaw returns it. The top row is written
// pixel by pixel and then serves as the pattern for the rows below, so it must be complete before
// they are copied.
void FillPixels(const PixelView& v, const RECT& rect, DWORD value) {
  if (RectIsEmpty(rect)) return;
  const int b = v.layout.bytesPerPixel;
  const std::size_t rowBytes = std::size_t(rect.right - rect.left) * b;
  BYTE* first = v.bits + std::ptrdiff_t(rect.top) * v.pitch + std::size_t(rect.left) * b;
  for (LONG x = rect.left; x < rect.right; ++x) WritePixelRaw(v, DWORD(x), DWORD(rect.top), value);
  for (LONG y = rect.top + 1; y < rect.bottom; ++y) {
    std::memcpy(v.bits + std::ptrdiff_t(y) * v.pitch + std::size_t(rect.left) * b, first, rowBytes);
  }
}
