// vertex_lanes_avx.cpp: transform and lighting of eight vertices at once
// with AVX, for processors that have it: the four-lane path's operations in
// registers twice as wide, so the same bits.
//
// The headers come before the target switch: only what this file defines,
// and the lane templates it instantiates for its own lane type, are
// compiled for AVX.
#include "d3d/vertex_lanes_avx.h"

#include <cmath>
#include <cstddef>

#if QUORVELLAN_D3D_AVX2
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx")

#include "d3d/vertex_lanes.h"

namespace {

struct AvxLanes {
  using F = __m256;
  static constexpr int Lanes = 8;
  static F Set1(float v) { return _mm256_set1_ps(v); }
  static F Zero() { return _mm256_setzero_ps(); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  static F Sqrt(F a) { return _mm256_sqrt_ps(a); }
  static F CmpGt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
  static F CmpLe(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
  static F And(F a, F b) { return _mm256_and_ps(a, b); }
  static F AndNot(F a, F b) { return _mm256_andnot_ps(a, b); }
  static F Or(F a, F b) { return _mm256_or_ps(a, b); }
  static F Xor(F a, F b) { return _mm256_xor_ps(a, b); }
  static int Mask(F a) { return _mm256_movemask_ps(a); }
  static F Load(const float* p) { return _mm256_load_ps(p); }
  static void Store(float* p, F a) { _mm256_store_ps(p, a); }
};

// Sixteen bytes of four vertices, from `offset` on, one register per float.
void TransposeFour(const D3DVERTEX* in, std::size_t offset, __m128 out[4]) {
  const auto at = [&](int i) {
    return _mm_loadu_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(&in[i]) + offset));
  };
  __m128 r0 = at(0), r1 = at(1), r2 = at(2), r3 = at(3);
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  out[0] = r0, out[1] = r1, out[2] = r2, out[3] = r3;
}

}  // namespace

void ProcessEightVertexLanes(const VertexTransforms& transforms, const VertexLighting& lighting, const D3DVERTEX* in,
                             VertexLanes out[2]) {
  // x, y, z, nx, then ny, nz, tu, tv: the first four vertices in the low
  // halves, the next four in the high ones.
  __m128 low[8], high[8];
  TransposeFour(in, offsetof(D3DVERTEX, x), low);
  TransposeFour(in, offsetof(D3DVERTEX, ny), low + 4);
  TransposeFour(in + 4, offsetof(D3DVERTEX, x), high);
  TransposeFour(in + 4, offsetof(D3DVERTEX, ny), high + 4);
  __m256 fields[8];
  for (int f = 0; f < 8; ++f) fields[f] = _mm256_insertf128_ps(_mm256_castps128_ps256(low[f]), high[f], 1);
  __m256 lanes[13];
  vertex_lanes::ProcessLanes<AvxLanes>(transforms, lighting, fields, lanes);
  for (int f = 0; f < 13; ++f) {
    _mm_store_ps(out[0].field[f], _mm256_castps256_ps128(lanes[f]));
    _mm_store_ps(out[1].field[f], _mm256_extractf128_ps(lanes[f], 1));
  }
}

#pragma GCC pop_options

#endif
