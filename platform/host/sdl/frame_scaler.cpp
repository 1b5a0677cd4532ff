// frame_scaler.cpp: see frame_scaler.h. A 640x480 frame on a 1920x1080
// screen is 1440x1080 destination pixels from 480 converted rows: the
// conversions are cheap, the 6 MB written per frame are what costs, hence the
// streaming stores, which skip reading each destination line first.
#include "host/sdl/frame_scaler.h"

#include <algorithm>
#include <cstring>

#include "common/rect_helpers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The source index that destination index `k` of `count` samples, at the
// centre of destination pixel k.
DWORD Sample(std::uint64_t k, std::uint64_t sourceCount, std::uint64_t count) {
  return DWORD(((2 * k + 1) * sourceCount) / (2 * count));
}

template <typename Pixel>
void WidenRow(const BYTE* from, BYTE* to, const std::vector<std::uint32_t>& columns) {
  const Pixel* in = reinterpret_cast<const Pixel*>(from);
  Pixel* out = reinterpret_cast<Pixel*>(to);
  const std::size_t count = columns.size();
  for (std::size_t i = 0; i < count; ++i) out[i] = in[columns[i]];
}

void WidenRowBytes(const BYTE* from, BYTE* to, const std::vector<std::uint32_t>& columns, int bytes) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    std::memcpy(to + i * std::size_t(bytes), from + std::size_t(columns[i]) * bytes, std::size_t(bytes));
}

// A finished row into the destination; streamed, it bypasses the caches
// (the caller fences once the rows are done).
void PutRow(BYTE* to, const BYTE* from, std::size_t bytes, bool stream) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (stream) {
    i = std::min(bytes, std::size_t((16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16));
    std::memcpy(to, from, i);
    for (; i + 64 <= bytes; i += 64) {
      __m128i v[4];
      for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16 * k));
      for (int k = 0; k < 4; ++k) _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16 * k), v[k]);
    }
  }
#else
  (void)stream;
#endif
  std::memcpy(to + i, from + i, bytes - i);
}

}  // namespace

void FrameScaler::MapColumns(DWORD sourceWidth, const RECT& placed, const RECT& clip) {
  if (!columns_.empty() && mappedSourceWidth_ == sourceWidth && SameRect(mappedPlaced_, placed) &&
      SameRect(mappedClip_, clip))
    return;
  const std::uint64_t placedWidth = std::uint64_t(placed.right - placed.left);
  columns_.resize(std::size_t(clip.right - clip.left));
  firstColumn_ = Sample(std::uint64_t(clip.left - placed.left), sourceWidth, placedWidth);
  const DWORD last = Sample(std::uint64_t(clip.right - 1 - placed.left), sourceWidth, placedWidth);
  columnSpan_ = last - firstColumn_ + 1;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    columns_[i] = Sample(std::uint64_t(clip.left - placed.left) + i, sourceWidth, placedWidth) - firstColumn_;
  mappedSourceWidth_ = sourceWidth;
  mappedPlaced_ = placed;
  mappedClip_ = clip;
}

bool FrameScaler::Scale(const PixelView& source, const PixelView& destination, const RECT& placed, const RECT& clip) {
  const PixelLayout& to = destination.layout;
  if (!CanConvert(source.layout, to)) return false;
  if (!SameLayout(source.layout, to) && source.layout.kind == PixelKind::Palette8 && !source.palette) return false;
  if (RectIsEmpty(clip) || RectIsEmpty(placed) || source.width == 0 || source.height == 0) return true;

  MapColumns(source.width, placed, clip);
  const int bytes = to.bytesPerPixel;
  const std::size_t rowBytes = columns_.size() * std::size_t(bytes);
  if (converted_.size() < std::size_t(columnSpan_) * bytes) converted_.resize(std::size_t(columnSpan_) * bytes);
  if (widened_.size() < rowBytes) widened_.resize(rowBytes);
  const PixelView row{converted_.data(), LONG(columnSpan_) * bytes, columnSpan_, 1, to, nullptr};
  const RECT rowRect{0, 0, LONG(columnSpan_), 1};

  const std::uint64_t placedHeight = std::uint64_t(placed.bottom - placed.top);
  const bool stream = rowBytes * std::size_t(clip.bottom - clip.top) >= kStreamedCopyBytes;
  const std::size_t left = std::size_t(clip.left) * bytes;
  for (LONG y = clip.top; y < clip.bottom;) {
    const DWORD sy = Sample(std::uint64_t(y - placed.top), source.height, placedHeight);
    const RECT sourceRect{LONG(firstColumn_), LONG(sy), LONG(firstColumn_ + columnSpan_), LONG(sy) + 1};
    if (!CopyPixels(source, sourceRect, row, rowRect, rowRect)) return false;  // checked above: cannot happen
    if (bytes == 4) {
      WidenRow<std::uint32_t>(converted_.data(), widened_.data(), columns_);
    } else if (bytes == 2) {
      WidenRow<std::uint16_t>(converted_.data(), widened_.data(), columns_);
    } else {
      WidenRowBytes(converted_.data(), widened_.data(), columns_, bytes);
    }
    // This row and every one after it that samples the same source row.
    do {
      PutRow(destination.bits + std::ptrdiff_t(y) * destination.pitch + left, widened_.data(), rowBytes, stream);
      ++y;
    } while (y < clip.bottom && Sample(std::uint64_t(y - placed.top), source.height, placedHeight) == sy);
  }
#if defined(__SSE2__)
  if (stream) _mm_sfence();
#endif
  return true;
}
