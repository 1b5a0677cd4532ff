// rasterizer_sse2.cpp: the span loops with SSE2. The general loop (depth
// test, texture, specular) is rasterizer_spans.h's with the SSE2 lane tests
// of the small path; the common cases have loops of their own here.
//
// The common case (Gouraud colour straight into a 32-bit target, no depth
// test, no texture, no specular) draws a row in groups of four pixels
// aligned to multiples of four on the screen: a group that the span covers
// only in part is loaded, blended with the covered lanes and stored back.
// Tiles start at multiples of TileSize, itself a multiple of four, so a
// group never reaches into another thread's tile; a group that would run
// past the target's right edge is drawn pixel by pixel instead. Lane k of
// a group starting at x holds At(x) + k dx, which is At(x + k) exactly
// (wrapping arithmetic), so the picture is the same as pixel by pixel.
#include "d3d/rasterizer_sse2.h"

#include <cstddef>
#include <cstdint>

#include "d3d/rasterizer_spans.h"

#if QUORVELLAN_D3D_SSE2

namespace {

using raster_detail::ForEachSpan;
using raster_detail::Sse2SmallRows;
using raster_spans::At;

// Lane masks of a four-pixel group: lanesFrom[n] selects lanes n..3,
// lanesUpTo[n] lanes 0..n.
alignas(16) constexpr std::uint32_t lanesFrom[4][4] = {
    {~0u, ~0u, ~0u, ~0u}, {0, ~0u, ~0u, ~0u}, {0, 0, ~0u, ~0u}, {0, 0, 0, ~0u}};
alignas(16) constexpr std::uint32_t lanesUpTo[4][4] = {
    {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}, {~0u, ~0u, ~0u, ~0u}};

// Narrow pieces of the common case: a piece whose columns fit in at most
// NarrowGroups four-pixel groups (aligned as above) is drawn without
// finding spans. Each group's lanes are tested against the three edges at
// once, with exact 32-bit edge values as in ForEachSpan's small path, and
// the covered lanes inside the piece's columns are blended into the
// target. A row of a triangle covers one run of pixels, so these are the
// very pixels the span loop draws, in the same colours: lane k of a group
// at x holds At(x + k) exactly, carried from row to row by adding dy
// (wrapping arithmetic). False, with nothing drawn, when the piece does not
// qualify: too wide, reaching the groups past the target's right edge, or
// edge values that could leave the 32-bit range. Six groups measured best
// (fewer leave more pieces to the span loop; more test too many empty lanes).
constexpr int NarrowGroups = 6;

// {0, v, 2 v, 3 v}: lane k's offset from lane 0 for a per-lane step v.
inline __m128i LaneOffsets(std::int32_t v) {
  const __m128i one = _mm_set1_epi32(v), two = _mm_add_epi32(one, one);
  return _mm_add_epi32(_mm_and_si128(one, _mm_set_epi32(-1, 0, -1, 0)),
                       _mm_and_si128(two, _mm_set_epi32(-1, -1, 0, 0)));
}

// A narrow piece's vectors, all of them for the lanes of its first group:
// E of each edge and its steps to the next group and row; the colour
// channels and their steps to the next row (to the next group: step).
struct NarrowPiece {
  __m128i edge[3], edgeStep[3], edgeDown[3];
  __m128i excluded[NarrowGroups];  // per group, the lanes outside the piece's columns (when the viewport cuts it)
  __m128i colour[4], colourStep[4], colourDown[4];
};

// The `rows` rows of a narrow piece, `Count` groups each, the first group
// of the first row at `out`. Without Columns every lane of the groups may
// be drawn where the edges allow: the triangle's own box bounds its lanes,
// and groups never cross a tile.
template <bool Alpha, bool Columns, int Count>
inline void DrawNarrowRows(NarrowPiece& p, std::uint32_t* out, LONG pitch, int rows) {
  constexpr int channels = Alpha ? 4 : 3;
  const __m128i redMask = _mm_set1_epi32(0x00FF0000), greenMask = _mm_set1_epi32(0x0000FF00);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; rows > 0; --rows, out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<BYTE*>(out) + pitch)) {
    __m128i e[3] = {p.edge[0], p.edge[1], p.edge[2]}, v[4];
    for (int k = 0; k < channels; ++k) v[k] = p.colour[k];
    for (int g = 0; g < Count; ++g) {
      // A lane is covered when no edge value is negative: no sign bit in their OR.
      const __m128i outside = _mm_srai_epi32(_mm_or_si128(_mm_or_si128(e[0], e[1]), e[2]), 31);
      // The lanes that keep their pixel: outside the triangle or the columns.
      const __m128i kept = Columns ? _mm_or_si128(outside, p.excluded[g]) : outside;
      if (_mm_movemask_epi8(kept) != 0xFFFF) {
        __m128i pixel = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v[0], 8), redMask),
                                                  _mm_and_si128(_mm_srli_epi32(v[1], 16), greenMask)),
                                     _mm_srli_epi32(v[2], 24));
        if constexpr (Alpha) pixel = _mm_or_si128(pixel, _mm_and_si128(v[3], alphaMask));
        auto* group = reinterpret_cast<__m128i*>(out + 4 * g);
        const __m128i old = _mm_loadu_si128(group);
        _mm_storeu_si128(group, _mm_or_si128(_mm_andnot_si128(kept, pixel), _mm_and_si128(kept, old)));
      }
      if (g + 1 < Count) {
        for (int i = 0; i < 3; ++i) e[i] = _mm_add_epi32(e[i], p.edgeStep[i]);
        for (int k = 0; k < channels; ++k) v[k] = _mm_add_epi32(v[k], p.colourStep[k]);
      }
    }
    for (int i = 0; i < 3; ++i) p.edge[i] = _mm_add_epi32(p.edge[i], p.edgeDown[i]);
    for (int k = 0; k < channels; ++k) p.colour[k] = _mm_add_epi32(p.colour[k], p.colourDown[k]);
  }
}

// DrawNarrowRows for `count` (1 to Count) groups per row.
template <bool Alpha, bool Columns, int Count>
inline void DrawNarrowPiece(NarrowPiece& p, std::uint32_t* out, LONG pitch, int rows, int count) {
  if constexpr (Count > 1) {
    if (count < Count) return DrawNarrowPiece<Alpha, Columns, Count - 1>(p, out, pitch, rows, count);
  }
  DrawNarrowRows<Alpha, Columns, Count>(p, out, pitch, rows);
}

template <bool Alpha>
inline bool DrawGouraud32Narrow(const TriangleSetup& t, const RenderTargets& targets, int x0, int x1, int y0, int y1) {
  constexpr int channels = Alpha ? 4 : 3;
  const int left = x0 & ~3;                  // first lane of the first group
  const int count = ((x1 - left) >> 2) + 1;  // groups per row
  if (count > NarrowGroups || (x1 & ~3) >= (targets.width & ~3)) return false;
  raster_detail::LaneEdges edges;
  if (!raster_detail::StartLaneEdges(t, left, 4 * count, y0, y1, edges)) return false;
  NarrowPiece p;
  for (int i = 0; i < 3; ++i) {
    p.edge[i] = _mm_add_epi32(_mm_set1_epi32(edges.at[i]), LaneOffsets(edges.perLane[i]));
    p.edgeStep[i] = _mm_set1_epi32(4 * edges.perLane[i]);
    p.edgeDown[i] = _mm_set1_epi32(edges.perRow[i]);
  }
  if (t.viewportCutsColumns) {
    const __m128i first = _mm_set1_epi32(x0), last = _mm_set1_epi32(x1);
    __m128i lane = _mm_add_epi32(_mm_set1_epi32(left), _mm_set_epi32(3, 2, 1, 0));
    for (int g = 0; g < count; ++g) {
      p.excluded[g] = _mm_or_si128(_mm_cmplt_epi32(lane, first), _mm_cmpgt_epi32(lane, last));
      lane = _mm_add_epi32(lane, _mm_set1_epi32(4));
    }
  }
  for (int k = 0; k < channels; ++k) {
    const auto start = static_cast<int>(At(t.colour[k], left - t.anchorX, y0 - t.anchorY));
    const auto dx = static_cast<std::int32_t>(t.colour[k].dx);
    p.colour[k] = _mm_add_epi32(_mm_set1_epi32(start), LaneOffsets(dx));
    p.colourStep[k] = _mm_set1_epi32(static_cast<std::int32_t>(4u * t.colour[k].dx));
    p.colourDown[k] = _mm_set1_epi32(static_cast<int>(t.colour[k].dy));
  }
  auto* out = reinterpret_cast<std::uint32_t*>(targets.colour + static_cast<std::ptrdiff_t>(y0) * targets.colourPitch);
  const LONG pitch = targets.colourPitch;
  const int rows = y1 - y0 + 1;
  if (t.viewportCutsColumns)
    DrawNarrowPiece<Alpha, true, NarrowGroups>(p, out + left, pitch, rows, count);
  else
    DrawNarrowPiece<Alpha, false, NarrowGroups>(p, out + left, pitch, rows, count);
  return true;
}

// The span loop of the common case, for the pieces the narrow path leaves.
// Flattened: ForEachSpan calls the span loop from two places (small and
// large pieces), and both copies must be inlined to keep it cheap.
template <bool Alpha>
[[gnu::flatten, gnu::noinline]] void DrawGouraud32Spans(const TriangleSetup& t, const RenderTargets& targets,
                                                       const TileRect& tile) {
  constexpr int channels = Alpha ? 4 : 3;
  const std::uint32_t d[4] = {t.colour[0].dx, t.colour[1].dx, t.colour[2].dx, t.colour[3].dx};
  static_assert(TileSize % 4 == 0, "four-pixel groups must not cross tiles");
  __m128i offset[4], step[4];  // lane k: k dx; 4 dx; per channel
  for (int c = 0; c < channels; ++c) {
    offset[c] = LaneOffsets(static_cast<std::int32_t>(d[c]));
    step[c] = _mm_set1_epi32(static_cast<int>(4 * d[c]));
  }
  const __m128i redMask = _mm_set1_epi32(0x00FF0000), greenMask = _mm_set1_epi32(0x0000FF00);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const int groupLimit = targets.width & ~3;  // groups starting below this end inside the row
  ForEachSpan<Sse2SmallRows>(t, tile, [&](int y, int first, int last) {
    const int dy = y - t.anchorY;
    auto* row = reinterpret_cast<std::uint32_t*>(targets.colour + static_cast<std::ptrdiff_t>(y) * targets.colourPitch);
    int x = first;
    int group = first & ~3;
    if (group < groupLimit) {
      __m128i v[4];
      for (int k = 0; k < channels; ++k)
        v[k] = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(At(t.colour[k], group - t.anchorX, dy))), offset[k]);
      const int groupEnd = last < groupLimit ? last : groupLimit - 1;  // last pixel drawn by groups
      const auto pack = [&] {
        __m128i pixel = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v[0], 8), redMask),
                                                  _mm_and_si128(_mm_srli_epi32(v[1], 16), greenMask)),
                                     _mm_srli_epi32(v[2], 24));
        if constexpr (Alpha) pixel = _mm_or_si128(pixel, _mm_and_si128(v[3], alphaMask));
        return pixel;
      };
      const auto next = [&] {
        for (int k = 0; k < channels; ++k) v[k] = _mm_add_epi32(v[k], step[k]);
        group += 4;
      };
      // Only the covered lanes of the group are stored.
      const auto blend = [&](__m128i covered) {
        auto* out = reinterpret_cast<__m128i*>(row + group);
        const __m128i old = _mm_loadu_si128(out);
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(covered, pack()), _mm_andnot_si128(covered, old)));
      };
      const auto mask = [](const std::uint32_t(&lanes)[4]) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
      };
      const int lastGroup = groupEnd & ~3;  // the group holding groupEnd
      if (group == lastGroup) {             // lanes first & 3 to groupEnd & 3
        blend(_mm_and_si128(mask(lanesFrom[first & 3]), mask(lanesUpTo[groupEnd & 3])));
      } else {  // the first group from lane first & 3, whole groups, the last group up to lane groupEnd & 3
        blend(mask(lanesFrom[first & 3]));
        for (next(); group < lastGroup; next()) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + group), pack());
        blend(mask(lanesUpTo[groupEnd & 3]));
      }
      x = groupEnd + 1;
    }
    if (x <= last) raster_spans::Gouraud32Pixels<Alpha>(t, row, x, last, dy);
  });
}

template <bool Alpha>
void DrawGouraud32(const TriangleSetup& t, const RenderTargets& targets, const TileRect& tile) {
  int x0, x1, y0, y1;
  if (!raster_detail::Clip(t, tile, x0, x1, y0, y1)) return;
  if (DrawGouraud32Narrow<Alpha>(t, targets, x0, x1, y0, y1)) return;
  DrawGouraud32Spans<Alpha>(t, targets, tile);
}

// Gouraud colour into a 16-bit target, no depth test, no texture, no
// specular: the saver's default display mode draws this way. A span is
// drawn eight pixels at a time, each exactly as Pack16
// makes it: lane k holds At(x + k) (wrapping arithmetic, as the pixel loop
// adds dx), Channel16 is a saturating subtraction on the top halves, and
// Quantize's (c s + term) >> 24 is (mulhi(c, s) + term / 2^16) >> 8,
// since every term's low 16 bits are 0 and c s is below 2^30. The rest of
// a span, and formats with channels of 8 bits or more, go pixel by pixel.
inline bool Gouraud16Lanes(const TargetFormat& f) {
  for (int k = 0; k < 4; ++k)
    if (f.bits[k] > 7) return false;
  return true;
}

template <bool Alpha>
[[gnu::flatten]] void DrawGouraud16(const TriangleSetup& t, const RasterBlock& block, const RenderTargets& targets,
                                    const TileRect& tile) {
  const TargetFormat& f = targets.colourFormat;
  const bool dither = block.dither;
  const bool lanes = Gouraud16Lanes(f);
  const auto scale = [&](int k) {
    return _mm_set1_epi16(static_cast<short>(((1u << f.bits[k]) - 1u) * 257u));
  };
  const __m128i scaleR = scale(0), scaleG = scale(1), scaleB = scale(2), scaleA = Alpha ? scale(3) : __m128i{};
  const __m128i shiftR = _mm_cvtsi32_si128(f.shift[0]), shiftG = _mm_cvtsi32_si128(f.shift[1]),
                shiftB = _mm_cvtsi32_si128(f.shift[2]), shiftA = _mm_cvtsi32_si128(Alpha ? f.shift[3] : 0);
  const __m128i bias = _mm_set1_epi32(32768), flip = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i offset = _mm_set1_epi16(128), half = _mm_set1_epi16(128);
  // The top halves of eight 8.24 values as unsigned 16-bit lanes.
  const auto top = [&](__m128i lo, __m128i hi) {
    const __m128i a = _mm_sub_epi32(_mm_srli_epi32(lo, 16), bias), b = _mm_sub_epi32(_mm_srli_epi32(hi, 16), bias);
    return _mm_xor_si128(_mm_packs_epi32(a, b), flip);
  };
  const auto quantize = [&](__m128i lo, __m128i hi, __m128i s, __m128i term) {
    const __m128i channel = _mm_subs_epu16(top(lo, hi), offset);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(channel, s), term), 8);
  };
  ForEachSpan<Sse2SmallRows>(t, tile, [&](int y, int first, int last) {
    const int dx = first - t.anchorX, dy = y - t.anchorY;
    std::uint32_t c[4];
    for (int k = 0; k < 4; ++k) c[k] = At(t.colour[k], dx, dy);
    auto* row = reinterpret_cast<std::uint16_t*>(targets.colour + static_cast<std::ptrdiff_t>(y) * targets.colourPitch);
    int x = first;
    if (lanes && last - first >= 7) {
      alignas(16) std::uint16_t terms[12];  // the row's rounding terms / 2^16, from any x & 3
      for (int i = 0; i < 12; ++i) terms[i] = static_cast<std::uint16_t>(DitherTerm(dither, i, y) >> 16);
      __m128i lo[4], hi[4], step[4];
      for (int k = 0; k < (Alpha ? 4 : 3); ++k) {
        lo[k] = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(c[k])), LaneOffsets(static_cast<std::int32_t>(t.colour[k].dx)));
        const __m128i four = _mm_set1_epi32(static_cast<int>(t.colour[k].dx * 4u));
        hi[k] = _mm_add_epi32(lo[k], four);
        step[k] = _mm_add_epi32(four, four);
      }
      for (; x + 7 <= last; x += 8) {
        const __m128i term = _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms + (x & 3)));
        __m128i pixel = _mm_or_si128(_mm_sll_epi16(quantize(lo[0], hi[0], scaleR, term), shiftR),
                                     _mm_sll_epi16(quantize(lo[1], hi[1], scaleG, term), shiftG));
        pixel = _mm_or_si128(pixel, _mm_sll_epi16(quantize(lo[2], hi[2], scaleB, term), shiftB));
        if constexpr (Alpha) pixel = _mm_or_si128(pixel, _mm_sll_epi16(quantize(lo[3], hi[3], scaleA, half), shiftA));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), pixel);
        for (int k = 0; k < (Alpha ? 4 : 3); ++k) lo[k] = _mm_add_epi32(lo[k], step[k]), hi[k] = _mm_add_epi32(hi[k], step[k]);
      }
      const std::uint32_t moved = static_cast<std::uint32_t>(x - first);
      for (int k = 0; k < 4; ++k) c[k] += t.colour[k].dx * moved;
    }
    raster_spans::Gouraud16Pixels<Alpha>(t, f, dither, row, x, last, y, c);
  });
}

template <bool Alpha>
void DrawGouraud16Triangle(const TriangleSetup& t, const TriangleExtras&, const RasterBlock& block,
                           const TextureView*, const RenderTargets& targets, const TileRect& tile) {
  DrawGouraud16<Alpha>(t, block, targets, tile);
}

template <bool Alpha>
void DrawGouraud32Triangle(const TriangleSetup& t, const TriangleExtras&, const RasterBlock&, const TextureView*,
                           const RenderTargets& targets, const TileRect& tile) {
  DrawGouraud32<Alpha>(t, targets, tile);
}

}  // namespace

template <bool Alpha>
void DrawGouraud32Sse2(const TriangleSetup& t, const RenderTargets& targets, const TileRect& tile) {
  DrawGouraud32<Alpha>(t, targets, tile);
}
template void DrawGouraud32Sse2<false>(const TriangleSetup&, const RenderTargets&, const TileRect&);
template void DrawGouraud32Sse2<true>(const TriangleSetup&, const RenderTargets&, const TileRect&);

TriangleRasterizer ChooseRasterizerSse2(const RasterBlock& block, const TextureView* texture,
                                        const RenderTargets& targets) {
  const bool depth = block.depthTest && targets.depth;
  const bool textured = block.textured && texture;
  const bool specular = block.specular;
  const bool wide = targets.colourFormat.bytesPerPixel == 4;
  if (!depth && !textured && !specular && wide)
    return targets.colourFormat.alphaMask != 0 ? &DrawGouraud32Triangle<true> : &DrawGouraud32Triangle<false>;
  if (!depth && !textured && !specular)
    return targets.colourFormat.bits[3] ? &DrawGouraud16Triangle<true> : &DrawGouraud16Triangle<false>;
  return raster_spans::GeneralRasterizer<Sse2SmallRows>(depth, textured, specular, wide);
}

#else  // no SSE2 loops in this build

TriangleRasterizer ChooseRasterizerSse2(const RasterBlock&, const TextureView*, const RenderTargets&) {
  return nullptr;  // never chosen: RasterIsaRuns(RasterIsa::Sse2) is false here
}

#endif
