// clipper_sse2.cpp: the outcodes of four vertices at once: ClipCode's sums
// in its order, and FrustumCode's comparisons, lane by lane.
#include "d3d/clipper_sse2.h"

#if QUORVELLAN_D3D_SSE2

__m128i VertexCodes4(const ClipPlanes& planes, __m128 x, __m128 y, __m128 z, __m128 w) {
  const __m128 zero = _mm_setzero_ps();
  const auto bit = [](__m128 outside, int k) { return _mm_and_si128(_mm_castps_si128(outside), _mm_set1_epi32(1 << k)); };
  __m128i codes = _mm_setzero_si128();
  for (int k = 0; k < 7; ++k) {  // Distance's sums in its order, as ClipCode takes them
    const __m128 d = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(planes.plane[k][0]), x),
                                                      _mm_mul_ps(_mm_set1_ps(planes.plane[k][1]), y)),
                                           _mm_mul_ps(_mm_set1_ps(planes.plane[k][2]), z)),
                                _mm_mul_ps(_mm_set1_ps(planes.plane[k][3]), w));
    const __m128 offset = _mm_set1_ps(k == 2 ? ClipMinimumW : 0.0f);
    codes = _mm_or_si128(codes, bit(_mm_cmplt_ps(_mm_sub_ps(d, offset), zero), k));
  }
  const __m128 negativeW = _mm_xor_ps(w, _mm_set1_ps(-0.0f));
  codes = _mm_or_si128(codes, bit(_mm_cmplt_ps(x, negativeW), 8));
  codes = _mm_or_si128(codes, bit(_mm_cmplt_ps(w, x), 9));
  codes = _mm_or_si128(codes, bit(_mm_cmplt_ps(y, negativeW), 10));
  codes = _mm_or_si128(codes, bit(_mm_cmplt_ps(w, y), 11));
  codes = _mm_or_si128(codes, bit(_mm_cmplt_ps(z, zero), 12));
  return _mm_or_si128(codes, bit(_mm_cmplt_ps(w, z), 13));
}

#endif
