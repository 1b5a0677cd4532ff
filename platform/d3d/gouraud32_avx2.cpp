// gouraud32_avx2.cpp: the common case's pieces in groups of eight lanes.
//
// A piece is the part of a triangle inside one tile. Each row of it is
// drawn group by group, from its first column to its last: the lanes of a
// group are tested against the three edges
// at once (a lane is covered when no edge value is negative), and the
// covered lanes are blended into the target. A row of a triangle covers one
// run of pixels, the same run the span loop finds, and lane k of a group at
// x holds the colour planes' value at x + k exactly: it is At(x) + k dx,
// carried from group to group by 8 dx and from row to row by dy in
// wrapping 32-bit arithmetic, as the SSE2 and portable loops do.
//
// A row's groups start at the piece's first column, or further left where
// the last one would reach past the tile's end, so a group never reaches
// into another thread's tile (nor past the target's right edge, where the
// last tile ends); a tile narrower than a piece's groups, at that edge,
// leaves the piece to the SSE2 loops. Lanes outside the piece's columns
// but inside its groups keep their pixel: outside the triangle's box no
// lane passes the edge tests, and where the viewport cuts the box a mask
// keeps them.
//
// Everything here is compiled for AVX2 and only called when the processor
// has it; the file's functions have internal linkage (apart from the entry
// point), so no AVX2 copy of a shared inline function can stand in for
// the SSE2 one elsewhere. The headers come before the target switch for
// the same reason.
#include "d3d/gouraud32_avx2.h"

#include <cstddef>
#include <cstdint>

#include "d3d/rasterizer_sse2.h"

#if QUORVELLAN_D3D_AVX2
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

constexpr int Lanes = 8;
constexpr int MaxGroups = TileSize / Lanes;  // a piece never spans more than a tile's width
static_assert(TileSize % Lanes == 0, "a tile's width in whole groups");

// {0, v, 2 v, ..., 7 v}: lane k's offset from lane 0 for a per-lane step v.
inline __m256i LaneOffsets(std::int32_t v) {
  return _mm256_mullo_epi32(_mm256_set1_epi32(v), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// A piece's vectors, all for the lanes of its first group in its first row:
// the edge values, their steps to the next group and from the last group of
// a row to the first of the next; the same for the colour channels; per
// group, the lanes outside the piece's columns (when the viewport cuts the
// triangle's box).
struct Piece {
  __m256i edge[3], edgeStep[3], edgeReturn[3];
  __m256i colour[4], colourStep[4], colourReturn[4];
  __m256i excluded[MaxGroups];
};

// vpshufb masks moving the top byte of each lane's channel to its place in
// an X8R8G8B8 pixel (byte `place` of the lane) and clearing the others.
struct ByteMask {
  alignas(32) std::int8_t bytes[32];
};
constexpr ByteMask MakeByteMask(int place) {
  ByteMask mask = {};
  for (int i = 0; i < 32; ++i) mask.bytes[i] = (i & 3) == place ? static_cast<std::int8_t>((i & 12) + 3) : -128;
  return mask;
}
constexpr ByteMask redBytes = MakeByteMask(2), greenBytes = MakeByteMask(1), blueBytes = MakeByteMask(0);
inline __m256i Load(const ByteMask& mask) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(mask.bytes)); }

// The running values of a row's current group: the three edge values and
// the colour channels. Named values, not arrays: at -O2 (a profiling
// build) GCC kept arrays on the stack and stepped them in loops of their
// own, as many instructions again as the drawing; -O3 unrolled them.
struct Running {
  __m256i e0, e1, e2;
  __m256i red, green, blue, alpha;
};

struct ChannelMasks {
  __m256i red, green, blue, alpha;
};

// Blends one group's covered lanes into the target at `group`.
template <bool Alpha, bool Columns>
[[gnu::always_inline]] inline void StoreGroup(const Running& r, const ChannelMasks& m, __m256i excluded,
                                              std::uint32_t* group) {
  // Sign bits set in the lanes that keep their pixel. Every group is
  // stored, even one that keeps all its lanes: that is cheaper than the
  // mispredicted branches of skipping it.
  __m256i kept = _mm256_or_si256(_mm256_or_si256(r.e0, r.e1), r.e2);
  if constexpr (Columns) kept = _mm256_or_si256(kept, excluded);
  __m256i pixel = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(r.red, m.red), _mm256_shuffle_epi8(r.green, m.green)),
                                  _mm256_shuffle_epi8(r.blue, m.blue));
  if constexpr (Alpha) pixel = _mm256_or_si256(pixel, _mm256_and_si256(r.alpha, m.alpha));
  auto* at = reinterpret_cast<float*>(group);
  const __m256 old = _mm256_loadu_ps(at);
  _mm256_storeu_ps(at, _mm256_blendv_ps(_mm256_castsi256_ps(pixel), old, _mm256_castsi256_ps(kept)));
}

// Adds one step (to the next group, or back to the next row's first) to
// every running value.
template <bool Alpha>
[[gnu::always_inline]] inline void Advance(Running& r, const __m256i* edge, const __m256i* colour) {
  r.e0 = _mm256_add_epi32(r.e0, edge[0]);
  r.e1 = _mm256_add_epi32(r.e1, edge[1]);
  r.e2 = _mm256_add_epi32(r.e2, edge[2]);
  r.red = _mm256_add_epi32(r.red, colour[0]);
  r.green = _mm256_add_epi32(r.green, colour[1]);
  r.blue = _mm256_add_epi32(r.blue, colour[2]);
  if constexpr (Alpha) r.alpha = _mm256_add_epi32(r.alpha, colour[3]);
}

// `rows` rows of `Count` groups each, the first group of the first row at
// `out`. Only the running values stay in registers; the steps are read
// from the piece.
template <bool Alpha, bool Columns, int Count>
void DrawRows(const Piece& p, std::uint32_t* out, LONG pitch, int rows) {
  const ChannelMasks masks = {Load(redBytes), Load(greenBytes), Load(blueBytes),
                              _mm256_set1_epi32(static_cast<int>(0xFF000000u))};
  Running r = {p.edge[0],   p.edge[1],   p.edge[2], p.colour[0],
               p.colour[1], p.colour[2], Alpha ? p.colour[3] : _mm256_setzero_si256()};
  for (; rows > 0; --rows, out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<BYTE*>(out) + pitch)) {
#pragma GCC unroll 8
    for (int g = 0; g + 1 < Count; ++g) {
      StoreGroup<Alpha, Columns>(r, masks, p.excluded[g], out + Lanes * g);
      Advance<Alpha>(r, p.edgeStep, p.colourStep);
    }
    StoreGroup<Alpha, Columns>(r, masks, p.excluded[Count - 1], out + Lanes * (Count - 1));
    Advance<Alpha>(r, p.edgeReturn, p.colourReturn);
  }
}

// DrawRows for `count` (1 to Count) groups per row.
template <bool Alpha, bool Columns, int Count>
void DrawPiece(const Piece& p, std::uint32_t* out, LONG pitch, int rows, int count) {
  if constexpr (Count > 1) {
    if (count < Count) return DrawPiece<Alpha, Columns, Count - 1>(p, out, pitch, rows, count);
  }
  DrawRows<Alpha, Columns, Count>(p, out, pitch, rows);
}

inline std::uint32_t At(const PlaneU32& p, int dx, int dy) {
  return p.at + p.dx * static_cast<std::uint32_t>(dx) + p.dy * static_cast<std::uint32_t>(dy);
}

// The piece [x0, x1] x [y0, y1]; false, with nothing drawn, when it is left
// to the SSE2 loops.
template <bool Alpha>
[[gnu::always_inline]] inline bool DrawPieceIfItFits(const TriangleSetup& t, const RenderTargets& targets,
                                                      const TileRect& tile, int x0, int x1, int y0, int y1) {
  constexpr int channels = Alpha ? 4 : 3;
  const int count = ((x1 - x0) >> 3) + 1;  // groups per row, at most MaxGroups
  // The groups start at the piece's first column, or further left where
  // they would reach past the tile's end.
  int left = x0;
  if (left + Lanes * count > tile.x1) left = tile.x1 - Lanes * count;
  if (left < tile.x0) return false;  // a tile narrower than the groups, at the target's right edge
  const auto back = static_cast<std::uint32_t>(count - 1);  // groups from the first to the last of a row
  raster_detail::LaneEdges edges;
  if (!raster_detail::StartLaneEdges(t, left, Lanes * count, y0, y1, edges)) return false;
  Piece p;
  for (int i = 0; i < 3; ++i) {
    p.edge[i] = _mm256_add_epi32(_mm256_set1_epi32(edges.at[i]), LaneOffsets(edges.perLane[i]));
    const std::uint32_t step = static_cast<std::uint32_t>(edges.perLane[i]) * Lanes;
    p.edgeStep[i] = _mm256_set1_epi32(static_cast<std::int32_t>(step));
    p.edgeReturn[i] =
        _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(edges.perRow[i]) - step * back));
  }
  if (t.viewportCutsColumns) {
    const __m256i first = _mm256_set1_epi32(x0), last = _mm256_set1_epi32(x1);
    __m256i lane = _mm256_add_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int g = 0; g < count; ++g) {
      p.excluded[g] = _mm256_or_si256(_mm256_cmpgt_epi32(first, lane), _mm256_cmpgt_epi32(lane, last));
      lane = _mm256_add_epi32(lane, _mm256_set1_epi32(Lanes));
    }
  }
  for (int k = 0; k < channels; ++k) {
    const auto start = static_cast<std::int32_t>(At(t.colour[k], left - t.anchorX, y0 - t.anchorY));
    const auto dx = static_cast<std::int32_t>(t.colour[k].dx);
    p.colour[k] = _mm256_add_epi32(_mm256_set1_epi32(start), LaneOffsets(dx));
    const std::uint32_t step = t.colour[k].dx * Lanes;
    p.colourStep[k] = _mm256_set1_epi32(static_cast<std::int32_t>(step));
    p.colourReturn[k] = _mm256_set1_epi32(static_cast<std::int32_t>(t.colour[k].dy - step * back));
  }
  auto* out = reinterpret_cast<std::uint32_t*>(targets.colour + static_cast<std::ptrdiff_t>(y0) * targets.colourPitch);
  const int rows = y1 - y0 + 1;
  if (t.viewportCutsColumns)
    DrawPiece<Alpha, true, MaxGroups>(p, out + left, targets.colourPitch, rows, count);
  else
    DrawPiece<Alpha, false, MaxGroups>(p, out + left, targets.colourPitch, rows, count);
  return true;
}

template <bool Alpha>
void DrawGouraud32Triangle(const TriangleSetup& t, const TriangleExtras&, const RasterBlock&, const TextureView*,
                           const RenderTargets& targets, const TileRect& tile) {
  int x0, x1, y0, y1;
  if (!raster_detail::Clip(t, tile, x0, x1, y0, y1)) return;
  if (!DrawPieceIfItFits<Alpha>(t, targets, tile, x0, x1, y0, y1)) DrawGouraud32Sse2<Alpha>(t, targets, tile);
}

}  // namespace

TriangleRasterizer ChooseRasterizerAvx2(const RasterBlock& block, const TextureView* texture,
                                        const RenderTargets& targets) {
  const bool common = !(block.depthTest && targets.depth) && !(block.textured && texture) && !block.specular &&
                      targets.colourFormat.bytesPerPixel == 4;
  if (!common) return ChooseRasterizerSse2(block, texture, targets);
  return targets.colourFormat.alphaMask != 0 ? &DrawGouraud32Triangle<true> : &DrawGouraud32Triangle<false>;
}

#pragma GCC pop_options

#else  // no AVX2 path in this build

TriangleRasterizer ChooseRasterizerAvx2(const RasterBlock&, const TextureView*, const RenderTargets&) {
  return nullptr;  // never chosen: RasterIsaRuns(RasterIsa::Avx2) is false here
}

#endif
