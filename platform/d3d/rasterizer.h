// rasterizer.h: scan conversion of set-up triangles inside one screen tile:
// exact integer edge stepping row by row (top-left fill convention), then a
// span loop per row that interpolates colours, depth and texture
// coordinates, runs the depth test and texture stage 0 and hands each pixel
// to the output stage.
#pragma once

#include <bit>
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

// Draws the part of `triangle` inside `tile`, which starts at multiples of
// TileSize, with the block's instruction set. `texture` is the draw's
// texture when the block is textured, else null; `extras` is read only for
// specular, depth or texture.
void RasterizeTriangle(const TriangleSetup& triangle, const TriangleExtras& extras, const RasterBlock& block,
                       const TextureView* texture, const RenderTargets& targets, const TileRect& tile);

// What RasterizeTriangle runs for the triangles of `block` with `texture`
// into `targets`, with the block's instruction set: chosen once per draw
// instead of once per piece.
using TriangleRasterizer = void (*)(const TriangleSetup& triangle, const TriangleExtras& extras,
                                    const RasterBlock& block, const TextureView* texture,
                                    const RenderTargets& targets, const TileRect& tile);
TriangleRasterizer ChooseRasterizer(const RasterBlock& block, const TextureView* texture,
                                    const RenderTargets& targets);

// Calls `pixel(x, y)` for every pixel centre the triangle covers inside
// `tile`, in row order: the coverage rule alone, for tests of the fill
// convention. It finds the spans as the portable loops do.
template <typename PixelFunction>
void ForEachCoveredPixel(const TriangleSetup& triangle, const TileRect& tile, PixelFunction pixel);

// [SECTION] Edge stepping, shared by the span loops of every instruction set.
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
  void Start(std::int64_t a, std::int64_t b, std::int64_t k) {
    step = a > 0 ? a : -a;
    const double inverseStep = 1.0 / static_cast<double>(step);  // per piece: most pieces never walk edges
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

// The edge values of a row of lanes, as exact 32-bit integers: E at the
// first lane of the first row, and its steps to the next lane and to the
// next row. The lane tests of every instruction set start from these.
struct LaneEdges {
  std::int32_t at[3], perLane[3], perRow[3];
};

// Starts `edges` at column `left` of row y0, for rows [y0, y1] of `lanes`
// lanes each. False when some edge value there could be 2^30 or more in
// magnitude (only possible without t.edgesFit32): then sums of a few steps
// could leave the 32-bit range, and the piece must take the exact 64-bit
// span loop.
inline bool StartLaneEdges(const TriangleSetup& t, int left, int lanes, int y0, int y1, LaneEdges& edges) {
  constexpr std::int64_t limit = std::int64_t{1} << 30;
  for (int i = 0; i < 3; ++i) {
    const std::int64_t a = std::int64_t{t.edgeA[i]} * 16, b = std::int64_t{t.edgeB[i]} * 16;
    const std::int64_t e = a * left + b * y0 + t.edgeC[i];
    if (!t.edgesFit32) {
      // |E| at every lane of every row is at most this.
      const std::int64_t reach = (e < 0 ? -e : e) + (a < 0 ? -a : a) * (lanes - 1) + (b < 0 ? -b : b) * (y1 - y0);
      if (reach >= limit) return false;
    }
    edges.at[i] = static_cast<std::int32_t>(e);
    edges.perLane[i] = static_cast<std::int32_t>(a);
    edges.perRow[i] = static_cast<std::int32_t>(b);
  }
  return true;
}

// Pieces of triangles at most this many pixels wide inside a tile take the
// small path: every candidate pixel of a row is tested at once.
inline constexpr int SmallWidth = 8;

// The small path's lane tests in plain C++: the covered lanes of the
// current row (bit k for lane k of SmallWidth), and the step to the next
// row. Each instruction set has its own (rasterizer_sse2.h).
struct PortableSmallRows {
  LaneEdges e;

  explicit PortableSmallRows(const LaneEdges& edges) : e(edges) {}
  unsigned Covered() const {
    unsigned covered = 0;
    for (int lane = 0; lane < SmallWidth; ++lane) {
      // A lane is covered when no edge value is negative: no sign bit in their OR.
      const std::int32_t any =
          (e.at[0] + e.perLane[0] * lane) | (e.at[1] + e.perLane[1] * lane) | (e.at[2] + e.perLane[2] * lane);
      covered |= any >= 0 ? 1u << lane : 0u;
    }
    return covered;
  }
  void NextRow() {
    for (int i = 0; i < 3; ++i) e.at[i] += e.perRow[i];
  }
};

// The small path: calls span(y, first, last) for each row of the box
// [x0, x0 + 7] x [y0, y1] with covered pixels, x1 being the box's last
// column, with the lane tests of `Rows`. False (nothing called) when the
// edge values could leave the 32-bit range (StartLaneEdges). A row of a
// convex triangle covers one run of pixels, so the run is the first to the
// last covered lane.
template <class Rows, typename SpanFunction>
inline bool SmallSpans(const TriangleSetup& t, int x0, int x1, int y0, int y1, SpanFunction span) {
  LaneEdges edges;
  if (!StartLaneEdges(t, x0, SmallWidth, y0, y1, edges)) return false;
  const unsigned columns = (1u << (x1 - x0 + 1)) - 1u;  // lanes inside the box
  Rows rows(edges);
  for (int y = y0; y <= y1; ++y) {
    const unsigned covered = rows.Covered() & columns;
    if (covered) span(y, x0 + std::countr_zero(covered), x0 + 31 - std::countl_zero(covered));
    rows.NextRow();
  }
  return true;
}

// The rows [y0, y1] narrowed to those where one sloped edge, E = a x + b y
// + c, admits some column of [x0, x1]: E >= 0 at its best column. The
// bound comes from a floating-point division, widened by a row on each
// side so that it never drops a row it should keep; the rows it lets
// through are still tested exactly.
inline void NarrowRows(std::int64_t a, std::int64_t b, std::int64_t c, int x0, int x1, int& y0, int& y1) {
  const std::int64_t best = a * (a > 0 ? x1 : x0) + c;  // E at the best column and y = 0
  const double row = static_cast<double>(-best) / static_cast<double>(b);  // E = 0 there
  const double low = y0 - 1.0, high = y1 + 1.0;
  const double clamped = row < low ? low : (row > high ? high : row);
  const int bound = static_cast<int>(clamped);  // truncated: within one row of floor and ceil
  if (b > 0) {
    if (bound - 1 > y0) y0 = bound - 1;  // rows from ceil(row)
  } else {
    if (bound + 1 < y1) y1 = bound + 1;  // rows up to floor(row)
  }
}

// Calls span(y, first, last) for each row with covered pixels; narrow
// pieces take the small path with the lane tests of `SmallRows`.
template <class SmallRows, typename SpanFunction>
inline void ForEachSpan(const TriangleSetup& t, const TileRect& tile, SpanFunction span) {
  int x0, x1, y0, y1;
  if (!Clip(t, tile, x0, x1, y0, y1)) return;
  if (x1 - x0 < SmallWidth && SmallSpans<SmallRows>(t, x0, x1, y0, y1, span)) return;
  std::int64_t a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = std::int64_t{t.edgeA[i]} * 16, b[i] = std::int64_t{t.edgeB[i]} * 16;
    if (a[i] != 0) {
      if (b[i] != 0) NarrowRows(a[i], b[i], t.edgeC[i], x0, x1, y0, y1);
      continue;
    }
    // A horizontal edge admits whole rows: those where k + b (y - y0) >= 0.
    const std::int64_t k = b[i] * y0 + t.edgeC[i];  // E at (0, y0)
    if (b[i] > 0) {
      const std::int64_t first = y0 + (k >= 0 ? 0 : (-k + b[i] - 1) / b[i]);
      if (first > y0) y0 = first > y1 + 1 ? y1 + 1 : static_cast<int>(first);
    } else if (b[i] < 0) {
      if (k < 0) return;
      const std::int64_t last = y0 + k / -b[i];
      if (last < y1) y1 = static_cast<int>(last);
    } else if (k < 0) {
      return;
    }
  }
  if (y0 > y1) return;
  EdgeWalker lower[3], upper[3];
  int lowerCount = 0, upperCount = 0;
  for (int i = 0; i < 3; ++i) {
    const std::int64_t k = b[i] * y0 + t.edgeC[i];  // E at (0, y0)
    if (a[i] > 0)
      lower[lowerCount++].Start(a[i], b[i], k);
    else if (a[i] < 0)
      upper[upperCount++].Start(a[i], b[i], k);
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
  raster_detail::ForEachSpan<raster_detail::PortableSmallRows>(triangle, tile, [&](int y, int first, int last) {
    for (int x = first; x <= last; ++x) pixel(x, y);
  });
}
