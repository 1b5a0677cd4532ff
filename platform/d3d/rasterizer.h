// rasterizer.h: scan conversion of set-up triangles inside one screen tile:
// exact integer edge stepping row by row (top-left fill convention), then a
// span loop per row that interpolates colours, depth and texture
// coordinates, runs the depth test and texture stage 0 and hands each pixel
// to the output stage.
#pragma once

#include <cstdint>

#include <d3d.h>

#include "d3d/output_merge.h"
#include "d3d/setup.h"
#include "d3d/texture_sampler.h"

// The surfaces one flush draws into, already resolved to memory.
struct RenderTargets {
  BYTE* colour;
  LONG colourPitch;
  TargetFormat colourFormat;
  BYTE* depth;  // null without a z-buffer
  LONG depthPitch;
  DepthFormat depthFormat;
  int width;
  int height;
};

// Pixels per side of a binning tile. The pipeline's tiles start at
// multiples of it, and the span loops rely on it being a multiple of 4.
inline constexpr int TileSize = 64;

// A screen rectangle [x0, x1) x [y0, y1).
struct TileRect {
  int x0, y0, x1, y1;
};

// Draws the part of `triangle` inside `tile`. `texture` is the draw's
// texture when the block is textured, else null.
void RasterizeTriangle(const TriangleSetup& triangle, const RasterBlock& block, const TextureView* texture,
                       const RenderTargets& targets, const TileRect& tile);

// Calls `pixel(x, y)` for every pixel centre the triangle covers inside
// `tile`, in row order: the coverage rule alone, for tests of the fill
// convention.
template <typename PixelFunction>
void ForEachCoveredPixel(const TriangleSetup& triangle, const TileRect& tile, PixelFunction pixel);

// [SECTION] Edge stepping, shared by the two above.
namespace raster_detail {

// floor(n / d) and the remainder, for d > 0, from a floating-point estimate
// with `inverse` = 1 / d, corrected to the exact integer result (the
// estimate is never more than one off for the magnitudes setup produces).
inline std::int64_t FloorDivide(std::int64_t n, std::int64_t d, double inverse, std::int64_t& remainder) {
  std::int64_t q = static_cast<std::int64_t>(static_cast<double>(n) * inverse);  // truncated; fixed below
  std::int64_t r = n - q * d;
  while (r < 0) --q, r += d;
  while (r >= d) ++q, r -= d;
  remainder = r;
  return q;
}

// One sloped edge's bound on the covered x of each row: E(x) = a x + K >= 0
// with K growing by b from row to row. a > 0 gives a lower bound, a < 0 an
// upper bound. The bound moves by the quotient and remainder of b / |a|, so
// no row needs a division.
struct EdgeWalker {
  std::int64_t bound;      // smallest (or largest) covered x
  std::int64_t rest;       // remainder, 0 <= rest < step
  std::int64_t step;       // |a|
  std::int64_t remainder;  // b = quotient |a| + remainder
  std::int64_t advance;    // the bound's move per row without a carry; a carry adds `carry`
  std::int64_t carry;      // -1 for lower bounds, +1 for upper bounds

  // a != 0; k is E at the centre of pixel 0 (X = 0) of the first row.
  void Start(std::int64_t a, std::int64_t b, std::int64_t k, double inverseStep) {
    step = a > 0 ? a : -a;
    const std::int64_t quotient = FloorDivide(b, step, inverseStep, remainder);
    const std::int64_t q = FloorDivide(k, step, inverseStep, rest);
    bound = a > 0 ? -q : q;  // ceil(-k / a), with a bound + k = rest; or floor(k / |a|)
    carry = a > 0 ? -1 : 1;
    advance = a > 0 ? -quotient : quotient;
  }

  void NextRow() {
    rest += remainder;
    bound += advance;
    const bool over = rest >= step;  // the remainders add up to one more whole step
    rest = over ? rest - step : rest;
    bound = over ? bound + carry : bound;
  }
};

// Rows and columns of the triangle's box inside the tile; false when empty.
inline bool Clip(const TriangleSetup& t, const TileRect& tile, int& x0, int& x1, int& y0, int& y1) {
  x0 = t.minX > tile.x0 ? t.minX : tile.x0;
  x1 = t.maxX < tile.x1 - 1 ? t.maxX : tile.x1 - 1;
  y0 = t.minY > tile.y0 ? t.minY : tile.y0;
  y1 = t.maxY < tile.y1 - 1 ? t.maxY : tile.y1 - 1;
  return x0 <= x1 && y0 <= y1;
}

// Calls span(y, first, last) for each row with covered pixels.
template <typename SpanFunction>
inline void ForEachSpan(const TriangleSetup& t, const TileRect& tile, SpanFunction span) {
  int x0, x1, y0, y1;
  if (!Clip(t, tile, x0, x1, y0, y1)) return;
  EdgeWalker lower[3], upper[3];
  int lowerCount = 0, upperCount = 0;
  for (int i = 0; i < 3; ++i) {
    const std::int64_t a = std::int64_t{t.edgeA[i]} * 16, b = std::int64_t{t.edgeB[i]} * 16;
    const std::int64_t k = std::int64_t{t.edgeB[i]} * (std::int64_t{y0} * 16) + t.edgeC[i];  // E at (0, y0)
    if (a > 0) {
      lower[lowerCount++].Start(a, b, k, t.inverseStep[i]);
    } else if (a < 0) {
      upper[upperCount++].Start(a, b, k, t.inverseStep[i]);
    } else {
      // A horizontal edge admits whole rows: those where k + b (y - y0) >= 0.
      if (b > 0) {
        const std::int64_t first = y0 + (k >= 0 ? 0 : (-k + b - 1) / b);
        if (first > y0) y0 = first > y1 + 1 ? y1 + 1 : static_cast<int>(first);
      } else if (b < 0) {
        if (k < 0) return;
        const std::int64_t last = y0 + k / -b;
        if (last < y1) y1 = static_cast<int>(last);
      } else if (k < 0) {
        return;
      }
    }
  }
  // Rows skipped at the top by a horizontal edge: move the sloped edges down.
  const int start = t.minY > tile.y0 ? t.minY : tile.y0;
  for (int skip = start; skip < y0; ++skip) {
    for (int i = 0; i < lowerCount; ++i) lower[i].NextRow();
    for (int i = 0; i < upperCount; ++i) upper[i].NextRow();
  }
  for (int y = y0; y <= y1; ++y) {
    std::int64_t lo = x0, hi = x1;
    for (int i = 0; i < lowerCount; ++i) {
      if (lower[i].bound > lo) lo = lower[i].bound;
      lower[i].NextRow();
    }
    for (int i = 0; i < upperCount; ++i) {
      if (upper[i].bound < hi) hi = upper[i].bound;
      upper[i].NextRow();
    }
    if (lo <= hi) span(y, static_cast<int>(lo), static_cast<int>(hi));
  }
}

}  // namespace raster_detail

template <typename PixelFunction>
void ForEachCoveredPixel(const TriangleSetup& triangle, const TileRect& tile, PixelFunction pixel) {
  raster_detail::ForEachSpan(triangle, tile, [&](int y, int first, int last) {
    for (int x = first; x <= last; ++x) pixel(x, y);
  });
}
