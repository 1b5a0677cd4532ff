// setup_sse2.cpp: the Gouraud colour planes two channels at a time. A
// constant channel needs no exception here: its zero gradients give the
// portable path's constant result exactly.
#include "d3d/setup_sse2.h"

#include <cstdint>
#include <cstdlib>

#if QUORVELLAN_D3D_SSE2
#include <emmintrin.h>

namespace {

// The portable path's FixedU32 of both lanes, by its steps: clamped to
// +-4e18 (maxpd and minpd take the second operand for a NaN, as its
// comparisons do), +-0.5 by the sign, truncated.
void FixedU32Pair(__m128d value, std::uint32_t& low, std::uint32_t& high) {
  constexpr double limit = 4.0e18;
  const __m128d limited = _mm_min_pd(_mm_set1_pd(limit), _mm_max_pd(_mm_set1_pd(-limit), value));
  const __m128d rounded = _mm_add_pd(limited, _mm_or_pd(_mm_and_pd(limited, _mm_set1_pd(-0.0)), _mm_set1_pd(0.5)));
  low = static_cast<std::uint32_t>(static_cast<std::int64_t>(_mm_cvtsd_f64(rounded)));
  high = static_cast<std::uint32_t>(static_cast<std::int64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(rounded, rounded))));
}

// Two adjacent float channels as doubles.
__m128d LoadPair(const float* channels) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(channels))));
}

}  // namespace

void SetGouraudColourPlanesSse2(const ScreenVertex* const v[3], const PlaneBasis& basis, TriangleSetup& out) {
  const __m128d inverse = _mm_set1_pd(basis.inverseArea), scale = _mm_set1_pd(ColourScale);
  const __m128d a1x = _mm_set1_pd(basis.d1x), a1y = _mm_set1_pd(basis.d1y);
  const __m128d a2x = _mm_set1_pd(basis.d2x), a2y = _mm_set1_pd(basis.d2y);
  for (int c = 0; c < 4; c += 2) {
    const __m128d f0 = LoadPair(&v[0]->colour[c]);
    const __m128d df1 = _mm_sub_pd(LoadPair(&v[1]->colour[c]), f0);
    const __m128d df2 = _mm_sub_pd(LoadPair(&v[2]->colour[c]), f0);
    const __m128d dx = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(df1, a2y), _mm_mul_pd(df2, a1y)), inverse);
    const __m128d dy = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(df2, a1x), _mm_mul_pd(df1, a2x)), inverse);
    const __m128d at =
        _mm_add_pd(_mm_add_pd(f0, _mm_mul_pd(dx, _mm_set1_pd(basis.ox))), _mm_mul_pd(dy, _mm_set1_pd(basis.oy)));
    PlaneU32& first = out.colour[c];
    PlaneU32& second = out.colour[c + 1];
    FixedU32Pair(_mm_add_pd(_mm_mul_pd(at, scale), _mm_set1_pd(ColourHalf)), first.at, second.at);
    FixedU32Pair(_mm_mul_pd(dx, scale), first.dx, second.dx);
    FixedU32Pair(_mm_mul_pd(dy, scale), first.dy, second.dy);
  }
}

#else  // no SSE2 code in this build

void SetGouraudColourPlanesSse2(const ScreenVertex* const[3], const PlaneBasis&, TriangleSetup&) {
  std::abort();  // never chosen: RasterIsaRuns(RasterIsa::Sse2) is false here
}

#endif
