// rasterizer_sse2.h: the rasterizer's loops with SSE2 (the x86-64
// baseline): the small path's lane tests four lanes at a time, the common
// case (Gouraud colour into a 32-bit target) in four-pixel groups, and
// Gouraud colour into 16-bit targets eight pixels at a time. They draw the
// very pixels, in the very colours, that the portable loops draw.
//
// Depends on: rasterizer.h (targets, tiles, edge stepping), raster_isa.h.
// Where the SSE2 loops are not compiled in, they are never chosen.
#pragma once

#include "d3d/raster_isa.h"
#include "d3d/rasterizer.h"

#if QUORVELLAN_D3D_SSE2
#include <emmintrin.h>

namespace raster_detail {

// PortableSmallRows's lane tests, lanes 0-3 and 4-7 in one register each.
struct Sse2SmallRows {
  static_assert(SmallWidth == 8, "two groups of four lanes");
  __m128i low[3], high[3], down[3];  // E at lanes 0-3 and 4-7 of the row; the step to the next row

  explicit Sse2SmallRows(const LaneEdges& e) {
    for (int i = 0; i < 3; ++i) {
      const std::int32_t a = e.perLane[i];
      low[i] = _mm_add_epi32(_mm_set1_epi32(e.at[i]), _mm_set_epi32(3 * a, 2 * a, a, 0));
      high[i] = _mm_add_epi32(low[i], _mm_set1_epi32(4 * a));
      down[i] = _mm_set1_epi32(e.perRow[i]);
    }
  }
  unsigned Covered() const {
    // A lane is covered when no edge value is negative: no sign bit in their OR.
    const __m128i l = _mm_or_si128(_mm_or_si128(low[0], low[1]), low[2]);
    const __m128i h = _mm_or_si128(_mm_or_si128(high[0], high[1]), high[2]);
    const unsigned outside = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(l))) |
                             static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(h))) << 4;
    return ~outside & 0xFFu;
  }
  void NextRow() {
    for (int i = 0; i < 3; ++i) low[i] = _mm_add_epi32(low[i], down[i]), high[i] = _mm_add_epi32(high[i], down[i]);
  }
};

}  // namespace raster_detail
#endif

// What ChooseRasterizer gives with the SSE2 loops. Only to be called when
// RasterIsaRuns(RasterIsa::Sse2).
TriangleRasterizer ChooseRasterizerSse2(const RasterBlock& block, const TextureView* texture,
                                        const RenderTargets& targets);

// The common case with the SSE2 loops: what the AVX2 path hands the pieces
// it leaves.
template <bool Alpha>
void DrawGouraud32Sse2(const TriangleSetup& t, const RenderTargets& targets, const TileRect& tile);
