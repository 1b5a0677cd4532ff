// setup_avx2.cpp: four colour planes at once.
//
// Each channel's plane is computed by the baseline's steps (setup.cpp):
// differences, gradients, the value at the anchor, scaled; then each of
// the twelve values is rounded as FixedU32 rounds it: clamped to +-4e18,
// half added away from zero, truncated, and its low 32 bits kept. AVX2 has
// no conversion of doubles to 64-bit integers, so the truncated value
// (exact, by the rounding instruction) is added to 1.5 x 2^52, which puts
// it, exactly, in the low bits of the sum's mantissa; that holds for
// magnitudes below 2^51, and anything else (NaN included) is left to the
// baseline.
//
// Compiled for AVX2 only in this file's functions, which are called only
// when the processor has it.
#include "d3d/setup_avx2.h"

#if QUORVELLAN_D3D_AVX2
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

bool GouraudColourPlanesAvx2(const float* colour0, const float* colour1, const float* colour2,
                             const PlaneGeometry& g, PlaneU32 out[4]) {
  const __m256d f0 = _mm256_cvtps_pd(_mm_loadu_ps(colour0));
  const __m256d df1 = _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(colour1)), f0);
  const __m256d df2 = _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(colour2)), f0);
  const __m256d inverse = _mm256_set1_pd(g.inverseArea);
  const __m256d dx = _mm256_mul_pd(
      _mm256_sub_pd(_mm256_mul_pd(df1, _mm256_set1_pd(g.d2y)), _mm256_mul_pd(df2, _mm256_set1_pd(g.d1y))), inverse);
  const __m256d dy = _mm256_mul_pd(
      _mm256_sub_pd(_mm256_mul_pd(df2, _mm256_set1_pd(g.d1x)), _mm256_mul_pd(df1, _mm256_set1_pd(g.d2x))), inverse);
  const __m256d at = _mm256_add_pd(_mm256_add_pd(f0, _mm256_mul_pd(dx, _mm256_set1_pd(g.ox))),
                                   _mm256_mul_pd(dy, _mm256_set1_pd(g.oy)));
  const __m256d scale = _mm256_set1_pd(ColourPlaneScale);
  const __m256d values[3] = {_mm256_add_pd(_mm256_mul_pd(at, scale), _mm256_set1_pd(ColourPlaneHalf)),
                             _mm256_mul_pd(dx, scale), _mm256_mul_pd(dy, scale)};

  constexpr double limit = 4.0e18;
  const __m256d magic = _mm256_set1_pd(6755399441055744.0);  // 1.5 x 2^52
  const __m256d reach = _mm256_set1_pd(2251799813685248.0);  // 2^51
  const __m256d signBit = _mm256_set1_pd(-0.0);
  __m128i fixed[3];
  int inRange = 0xF;
  for (int k = 0; k < 3; ++k) {
    // max and min return their second operand for a NaN, as the baseline's do.
    const __m256d limited = _mm256_min_pd(_mm256_set1_pd(limit), _mm256_max_pd(_mm256_set1_pd(-limit), values[k]));
    const __m256d rounded = _mm256_add_pd(limited, _mm256_or_pd(_mm256_and_pd(limited, signBit), _mm256_set1_pd(0.5)));
    const __m256d truncated = _mm256_round_pd(rounded, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    inRange &= _mm256_movemask_pd(_mm256_cmp_pd(_mm256_andnot_pd(signBit, truncated), reach, _CMP_LT_OQ));
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(truncated, magic));
    fixed[k] = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bits, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
  }
  if (inRange != 0xF) return false;

  // From {at}, {dx}, {dy} of the four channels to each channel's {at, dx, dy}.
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_unpacklo_epi32(fixed[0], fixed[1]), high = _mm_unpackhi_epi32(fixed[0], fixed[1]);
  const __m128i lowDy = _mm_unpacklo_epi32(fixed[2], zero), highDy = _mm_unpackhi_epi32(fixed[2], zero);
  // Each 16-byte store reaches into the next plane, which the next store writes.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[0]), _mm_unpacklo_epi64(low, lowDy));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[1]), _mm_unpackhi_epi64(low, lowDy));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[2]), _mm_unpacklo_epi64(high, highDy));
  const __m128i last = _mm_unpackhi_epi64(high, highDy);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out[3]), last);
  out[3].dy = static_cast<std::uint32_t>(_mm_extract_epi32(last, 2));
  return true;
}

#pragma GCC pop_options

#else  // no AVX2 path in this build

bool GouraudColourPlanesAvx2(const float*, const float*, const float*, const PlaneGeometry&, PlaneU32*) {
  return false;  // never called: BestRasterIsa() is Baseline
}

#endif
