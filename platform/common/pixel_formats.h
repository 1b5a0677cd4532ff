// pixel_formats.h: the pixel formats DirectDraw surfaces, GDI bitmaps and the
// host screens hold, and the copies between them (format conversion, nearest-
// neighbour stretching, colour fill). Used by platform/ddraw, the GDI subset in
// platform/win32 and the host backends, so that there is one converter.
//
// Formats offered:
//   16-bit RGB   R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4
//   24-bit RGB   R8G8B8 (GDI bitmaps only)
//   32-bit RGB   X8R8G8B8, A8R8G8B8
//   8-bit        palettised (DDPF_PALETTEINDEXED8)
//   z-buffers    16 bits in a uint16; 24 bits in the low bits of a uint32
//                (dwZBufferBitDepth 24 with mask 0xFFFFFF, or 32 with mask 0xFFFFFF or
//                0xFFFFFF00); 32 bits in a uint32
//
// Widening a channel repeats its bits (5-bit 0x10 becomes 0x84); narrowing
// keeps its top bits. A destination alpha channel with no source alpha becomes
// opaque. Not here: FourCC, luminance, bump-map, stencil, RGB into palettised.
#pragma once

#include <ddraw.h>

#include <cstddef>

#include "common/rect_helpers.h"  // the rectangles the copies take are cut with these

class WorkerPool;

enum class PixelKind : BYTE {
  Unsupported,  // nothing can be copied to or from it
  Rgb,          // direct colour, each channel at most 8 bits wide
  Palette8,     // one byte per pixel indexing a 256-entry palette
  Depth,        // a z-buffer: copied only to the very same format
};

struct PixelChannel {
  DWORD mask;   // bits of the pixel value holding the channel
  BYTE shift;   // position of the mask's lowest bit
  BYTE bits;    // width of the mask, 0 when the channel is absent
};

// A DDPIXELFORMAT taken apart once, so that copies do no bit counting per pixel.
struct PixelLayout {
  PixelKind kind;
  BYTE bytesPerPixel;   // 1, 2, 3 or 4
  BYTE bitCount;        // dwRGBBitCount or dwZBufferBitDepth as given
  PixelChannel red, green, blue, alpha;
  DWORD depthMask;      // Depth: the z bits
};

// A rectangle of pixels somebody else owns. Rows may run upwards (negative
// pitch) as in bottom-up bitmaps.
struct PixelView {
  BYTE* bits;           // first byte of row 0
  LONG pitch;           // bytes from row y to row y + 1
  DWORD width;
  DWORD height;
  PixelLayout layout;
  const DWORD* palette; // Palette8: 256 colours as 0xAARRGGBB, or null
};

// The formats by name, as DirectDraw describes them (dwSize set).
enum class PixelFormatId : BYTE {
  R5G6B5,
  X1R5G5B5,
  A1R5G5B5,
  A4R4G4B4,
  X8R8G8B8,
  A8R8G8B8,
  Palette8,
  Z16,
  Z24,  // 24 depth bits in 32-bit words
  Z32,
};
const DDPIXELFORMAT& PixelFormatOf(PixelFormatId id);

// The layout of a surface format. Kind Unsupported for anything DirectDraw
// does not offer (wrong dwSize, FourCC, luminance, odd masks, ...).
PixelLayout LayoutOfSurfaceFormat(const DDPIXELFORMAT& format);
// The layout of a GDI bitmap of `bitsPerPixel` with BI_RGB: 8 palettised,
// 16 as X1R5G5B5, 24 as R8G8B8, 32 as X8R8G8B8; Unsupported otherwise.
PixelLayout LayoutOfBitmap(DWORD bitsPerPixel);
// The DDPIXELFORMAT of a display mode's depth: 8 palettised, 16 R5G6B5,
// 32 X8R8G8B8. False for other depths.
bool DisplayFormatOfDepth(DWORD bitsPerPixel, DDPIXELFORMAT& format);

bool SameLayout(const PixelLayout& a, const PixelLayout& b);
// True when CopyPixels can copy from `source` to `destination`.
bool CanConvert(const PixelLayout& source, const PixelLayout& destination);

// Copies `sourceRect` of `source` onto `destinationRect` of `destination`,
// stretching with nearest-neighbour sampling at pixel centres, but writes only
// the pixels inside `clipRect` (a part of destinationRect, inside the
// destination). Rectangles must lie inside their views. Returns false, having
// written nothing, when the formats cannot be converted (CanConvert) or when
// a palettised source has no palette and the destination is not palettised.
// Same format and size: a memcpy per row. Allocates nothing.
//
// With a `pool`, a copy that writes at least kBandedCopyBytes is split into
// bands of rows run on the pool's threads; each row is computed the same way
// whichever thread runs it, so the result does not depend on the pool's size.
// Smaller copies, and copies without a pool, run on the calling thread.
bool CopyPixels(const PixelView& source, const RECT& sourceRect, const PixelView& destination,
                const RECT& destinationRect, const RECT& clipRect, WorkerPool* pool = nullptr);

// Writes the raw value `value` (its low bytesPerPixel bytes) into `rect`;
// banded over `pool` as CopyPixels is.
void FillPixels(const PixelView& destination, const RECT& rect, DWORD value, WorkerPool* pool = nullptr);

// Destination bytes from which a copy or fill is worth handing to the pool:
// below it, waking the helpers costs more than they save (measured with
// quorvellan-blit-bench: a 1 MB copy is 40 us alone, 80 us with the wake-ups;
// at 4 MB the pool is ahead).
inline constexpr std::size_t kBandedCopyBytes = std::size_t(2) * 1024 * 1024;
// Plain copies from this size on bypass the caches (a frame of 1280x720x32 and up).
inline constexpr std::size_t kStreamedCopyBytes = std::size_t(3) * 1024 * 1024;

// One pixel as 0xAARRGGBB, and back; for tests and GDI. Palette8 needs a palette.
DWORD ReadPixelRaw(const PixelView& view, DWORD x, DWORD y);
void WritePixelRaw(const PixelView& view, DWORD x, DWORD y, DWORD value);
DWORD RawToArgb(const PixelLayout& layout, DWORD raw, const DWORD* palette);
DWORD ArgbToRaw(const PixelLayout& layout, DWORD argb);
