// setup_avx2.cpp: SetupTriangle's common case for four triangles at once,
// one triangle per lane.
//
// The integer part (bounds, edge equations) is exact in any width. The
// double part repeats SetupTriangle's operations in their order (those of
// setup_sse2.cpp, and of the portable path), so each lane rounds as they do. Only the conversion to fixed point
// differs in method: AVX2 has no double-to-int64 conversion, so the
// rounded, truncated value is added to 2^52 + 2^51, which puts the integer
// in the low mantissa bits. That is exact below 2^51 in magnitude; beyond
// 2^50 the caller is told to take the one-triangle path instead.
//
// Compiled for AVX2 and only called when the processor has it; the file's
// helpers have internal linkage, so no AVX2 copy of a shared inline
// function can stand in for the SSE2 or portable one elsewhere.
#include "d3d/setup_avx2.h"

#include <cstddef>
#include <cstdint>

#if QUORVELLAN_D3D_AVX2
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

constexpr double FixedReach = 1125899906842624.0;  // 2^50

// A plane value's fixed-point integer, as the one-triangle path's Round and
// cast give it, for values below FixedReach in magnitude.
__m256i Fixed(__m256d value) {
  const __m256d half = _mm256_or_pd(_mm256_and_pd(value, _mm256_set1_pd(-0.0)), _mm256_set1_pd(0.5));
  const __m256d truncated = _mm256_round_pd(_mm256_add_pd(value, half), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m256d magic = _mm256_set1_pd(6755399441055744.0);  // 2^52 + 2^51
  return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(truncated, magic)), _mm256_castpd_si256(magic));
}

// Lanes whose value Fixed takes exactly (a NaN is not one of them).
__m256d WithinReach(__m256d value) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), value);
  return _mm256_cmp_pd(magnitude, _mm256_set1_pd(FixedReach), _CMP_LT_OQ);
}

// Sixteen bytes of each lane's corner, turned so that each register holds
// one of the four words for all four lanes.
[[gnu::always_inline]] inline void Transpose(const void* const* rows, __m128 out[4]) {
  __m128 r0 = _mm_loadu_ps(static_cast<const float*>(rows[0]));
  __m128 r1 = _mm_loadu_ps(static_cast<const float*>(rows[1]));
  __m128 r2 = _mm_loadu_ps(static_cast<const float*>(rows[2]));
  __m128 r3 = _mm_loadu_ps(static_cast<const float*>(rows[3]));
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  out[0] = r0, out[1] = r1, out[2] = r2, out[3] = r3;
}

struct Corner {
  __m128i x, y;       // 1/16 pixel
  __m128 colour[4];  // r, g, b, a
};

[[gnu::always_inline]] inline Corner LoadCorner(const SetupCorners* triangles, const int lanes[4], int k) {
  const void* position[4];
  const void* colour[4];
  for (int l = 0; l < 4; ++l) {
    const ScreenVertex& v = *triangles[lanes[l]].v[k];
    position[l] = &v.x;  // x, y, z, 1 / w
    colour[l] = v.colour;
  }
  static_assert(offsetof(ScreenVertex, y) == offsetof(ScreenVertex, x) + 4, "x and y side by side");
  Corner c;
  __m128 words[4];
  Transpose(position, words);
  c.x = _mm_castps_si128(words[0]);
  c.y = _mm_castps_si128(words[1]);
  Transpose(colour, c.colour);
  return c;
}

__m128i Min3(__m128i a, __m128i b, __m128i c) { return _mm_min_epi32(_mm_min_epi32(a, b), c); }
__m128i Max3(__m128i a, __m128i b, __m128i c) { return _mm_max_epi32(_mm_max_epi32(a, b), c); }
__m256d ToDouble(__m128i value) { return _mm256_cvtepi32_pd(value); }

}  // namespace

int SetupFourTriangles(const SetupCorners* triangles, int count, const RasterBlock& block, std::uint32_t blockIndex,
                       TriangleSetup* out) {
  // Lanes past `count` repeat the last triangle; their results are dropped.
  const int lanes[4] = {0, count > 1 ? 1 : 0, count > 2 ? 2 : count - 1, count > 3 ? 3 : count - 1};
  const Corner c0 = LoadCorner(triangles, lanes, 0);
  const Corner c1 = LoadCorner(triangles, lanes, 1);
  const Corner c2 = LoadCorner(triangles, lanes, 2);

  // Bounds: pixels whose centres can be inside, within the viewport.
  const D3DVIEWPORT7& vp = block.viewport;
  const __m128i left = _mm_set1_epi32(static_cast<int>(vp.dwX)), top = _mm_set1_epi32(static_cast<int>(vp.dwY));
  const __m128i right = _mm_set1_epi32(static_cast<int>(vp.dwX + vp.dwWidth - 1));
  const __m128i bottom = _mm_set1_epi32(static_cast<int>(vp.dwY + vp.dwHeight - 1));
  const __m128i minXs = Min3(c0.x, c1.x, c2.x), maxXs = Max3(c0.x, c1.x, c2.x);
  const __m128i minYs = Min3(c0.y, c1.y, c2.y), maxYs = Max3(c0.y, c1.y, c2.y);
  const __m128i roundUp = _mm_set1_epi32(SubpixelScale - 1);
  const __m128i firstColumn = _mm_srai_epi32(_mm_add_epi32(minXs, roundUp), SubpixelBits);
  const __m128i lastColumn = _mm_srai_epi32(maxXs, SubpixelBits);
  const __m128i minX = _mm_max_epi32(left, firstColumn), maxX = _mm_min_epi32(right, lastColumn);
  const __m128i minY = _mm_max_epi32(top, _mm_srai_epi32(_mm_add_epi32(minYs, roundUp), SubpixelBits));
  const __m128i maxY = _mm_min_epi32(bottom, _mm_srai_epi32(maxYs, SubpixelBits));
  const int empty =
      _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_cmpgt_epi32(minX, maxX), _mm_cmpgt_epi32(minY, maxY))));
  const int cuts = _mm_movemask_ps(
      _mm_castsi128_ps(_mm_or_si128(_mm_cmplt_epi32(firstColumn, left), _mm_cmpgt_epi32(lastColumn, right))));
  const __m128i margin = _mm_set1_epi32(16 * TriangleSetupMargin);
  const __m128i extents = _mm_or_si128(_mm_add_epi32(_mm_sub_epi32(maxXs, minXs), margin),
                                       _mm_add_epi32(_mm_sub_epi32(maxYs, minYs), margin));
  const int fit = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(extents, _mm_set1_epi32(1 << 14))));

  // Edge equations, E(P) = dx (Py - ay) - dy (Px - ax), top-left biased.
  alignas(16) std::int32_t edgeA[3][4], edgeB[3][4];
  alignas(32) std::int64_t edgeC[3][4];
  const Corner* corners[3] = {&c0, &c1, &c2};
  for (int i = 0; i < 3; ++i) {
    const Corner& a = *corners[i];
    const Corner& b = *corners[(i + 1) % 3];
    const __m128i dx = _mm_sub_epi32(b.x, a.x), dy = _mm_sub_epi32(b.y, a.y);
    _mm_store_si128(reinterpret_cast<__m128i*>(edgeA[i]), _mm_sub_epi32(_mm_setzero_si128(), dy));
    _mm_store_si128(reinterpret_cast<__m128i*>(edgeB[i]), dx);
    const __m128i topLeft = _mm_or_si128(
        _mm_cmplt_epi32(dy, _mm_setzero_si128()),
        _mm_and_si128(_mm_cmpeq_epi32(dy, _mm_setzero_si128()), _mm_cmpgt_epi32(dx, _mm_setzero_si128())));
    const __m256i products = _mm256_sub_epi64(_mm256_mul_epi32(_mm256_cvtepi32_epi64(dy), _mm256_cvtepi32_epi64(a.x)),
                                              _mm256_mul_epi32(_mm256_cvtepi32_epi64(dx), _mm256_cvtepi32_epi64(a.y)));
    // Less one, except on a top or left edge (its mask is -1).
    const __m256i biased =
        _mm256_sub_epi64(_mm256_sub_epi64(products, _mm256_set1_epi64x(1)), _mm256_cvtepi32_epi64(topLeft));
    _mm256_store_si256(reinterpret_cast<__m256i*>(edgeC[i]), biased);
  }
  const __m128i anchorX = _mm_srai_epi32(c0.x, SubpixelBits), anchorY = _mm_srai_epi32(c0.y, SubpixelBits);

  // The colour planes, in doubles, by the one-triangle path's operations.
  const __m256d sixteenth = _mm256_set1_pd(1.0 / 16.0);  // exact, as the division by 16 is
  const __m256d x0 = _mm256_mul_pd(ToDouble(c0.x), sixteenth), y0 = _mm256_mul_pd(ToDouble(c0.y), sixteenth);
  const __m256d d1x = _mm256_sub_pd(_mm256_mul_pd(ToDouble(c1.x), sixteenth), x0);
  const __m256d d1y = _mm256_sub_pd(_mm256_mul_pd(ToDouble(c1.y), sixteenth), y0);
  const __m256d d2x = _mm256_sub_pd(_mm256_mul_pd(ToDouble(c2.x), sixteenth), x0);
  const __m256d d2y = _mm256_sub_pd(_mm256_mul_pd(ToDouble(c2.y), sixteenth), y0);
  // The doubled area in 1/256 pixel^2: products of differences below 2^20
  // are exact, and so is their difference, as the int64 one is.
  const __m256d area = _mm256_sub_pd(
      _mm256_mul_pd(ToDouble(_mm_sub_epi32(c1.x, c0.x)), ToDouble(_mm_sub_epi32(c2.y, c0.y))),
      _mm256_mul_pd(ToDouble(_mm_sub_epi32(c2.x, c0.x)), ToDouble(_mm_sub_epi32(c1.y, c0.y))));
  const __m256d inverse = _mm256_div_pd(_mm256_set1_pd(256.0), area);
  const __m256d ox = _mm256_sub_pd(ToDouble(anchorX), x0), oy = _mm256_sub_pd(ToDouble(anchorY), y0);
  const __m256d scale = _mm256_set1_pd(255.0 * 16777216.0), half = _mm256_set1_pd(8388608.0);
  const bool whiteAlpha = block.alphaSource == StageSource::White;
  alignas(32) std::int64_t plane[4][3][4];  // channel, (at, dx, dy), lane
  __m256d reach = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  for (int c = 0; c < (whiteAlpha ? 3 : 4); ++c) {
    const __m256d f0 = _mm256_cvtps_pd(c0.colour[c]);
    const __m256d df1 = _mm256_sub_pd(_mm256_cvtps_pd(c1.colour[c]), f0);
    const __m256d df2 = _mm256_sub_pd(_mm256_cvtps_pd(c2.colour[c]), f0);
    const __m256d dx = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(df1, d2y), _mm256_mul_pd(df2, d1y)), inverse);
    const __m256d dy = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(df2, d1x), _mm256_mul_pd(df1, d2x)), inverse);
    const __m256d at = _mm256_add_pd(_mm256_add_pd(f0, _mm256_mul_pd(dx, ox)), _mm256_mul_pd(dy, oy));
    const __m256d values[3] = {_mm256_add_pd(_mm256_mul_pd(at, scale), half), _mm256_mul_pd(dx, scale),
                               _mm256_mul_pd(dy, scale)};
    for (int k = 0; k < 3; ++k) {
      reach = _mm256_and_pd(reach, WithinReach(values[k]));
      _mm256_store_si256(reinterpret_cast<__m256i*>(plane[c][k]), Fixed(values[k]));
    }
  }
  if (_mm256_movemask_pd(reach) != 0xF) return -1;

  alignas(16) std::int32_t lane[6][4];  // minX, minY, maxX, maxY, anchorX, anchorY
  _mm_store_si128(reinterpret_cast<__m128i*>(lane[0]), minX);
  _mm_store_si128(reinterpret_cast<__m128i*>(lane[1]), minY);
  _mm_store_si128(reinterpret_cast<__m128i*>(lane[2]), maxX);
  _mm_store_si128(reinterpret_cast<__m128i*>(lane[3]), maxY);
  _mm_store_si128(reinterpret_cast<__m128i*>(lane[4]), anchorX);
  _mm_store_si128(reinterpret_cast<__m128i*>(lane[5]), anchorY);
  // White alpha: the constant 1, as the one-triangle path's constant plane.
  const std::uint32_t white = static_cast<std::uint32_t>(255u * 16777216u + 8388608u);

  int written = 0;
  for (int l = 0; l < count; ++l) {
    if (empty >> l & 1) continue;
    TriangleSetup& s = out[written++];
    s.minX = lane[0][l], s.minY = lane[1][l], s.maxX = lane[2][l], s.maxY = lane[3][l];
    for (int i = 0; i < 3; ++i) s.edgeA[i] = edgeA[i][l], s.edgeB[i] = edgeB[i][l], s.edgeC[i] = edgeC[i][l];
    s.anchorX = lane[4][l], s.anchorY = lane[5][l];
    for (int c = 0; c < 4; ++c) {
      if (c == 3 && whiteAlpha) {
        s.colour[c] = {white, 0, 0};
        continue;
      }
      s.colour[c] = {static_cast<std::uint32_t>(plane[c][0][l]), static_cast<std::uint32_t>(plane[c][1][l]),
                     static_cast<std::uint32_t>(plane[c][2][l])};
    }
    s.block = blockIndex;
    s.edgesFit32 = (fit >> l & 1) != 0;
    s.viewportCutsColumns = (cuts >> l & 1) != 0;
  }
  return written;
}

#pragma GCC pop_options

#else

int SetupFourTriangles(const SetupCorners*, int, const RasterBlock&, std::uint32_t, TriangleSetup*) {
  return -1;  // never chosen: FourWideSetupApplies needs AVX2
}

#endif
