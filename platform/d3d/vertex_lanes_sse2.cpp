// vertex_lanes_sse2.cpp: transform and lighting of four vertices at once
// with SSE2: vertex_lanes.h's formula instantiated with four-lane
// registers.
#include "d3d/vertex_lanes_sse2.h"

#if QUORVELLAN_D3D_SSE2
#include <emmintrin.h>

#include "d3d/vertex_lanes.h"

namespace {

struct SseLanes {
  using F = __m128;
  static constexpr int Lanes = 4;
  static F Set1(float v) { return _mm_set1_ps(v); }
  static F Zero() { return _mm_setzero_ps(); }
  static F Add(F a, F b) { return _mm_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm_div_ps(a, b); }
  static F Sqrt(F a) { return _mm_sqrt_ps(a); }
  static F CmpGt(F a, F b) { return _mm_cmpgt_ps(a, b); }
  static F CmpLe(F a, F b) { return _mm_cmple_ps(a, b); }
  static F And(F a, F b) { return _mm_and_ps(a, b); }
  static F AndNot(F a, F b) { return _mm_andnot_ps(a, b); }
  static F Or(F a, F b) { return _mm_or_ps(a, b); }
  static F Xor(F a, F b) { return _mm_xor_ps(a, b); }
  static int Mask(F a) { return _mm_movemask_ps(a); }
  static F Load(const float* p) { return _mm_load_ps(p); }
  static void Store(float* p, F a) { _mm_store_ps(p, a); }
};

}  // namespace

void ProcessFourVertexLanes(const VertexTransforms& transforms, const VertexLighting& lighting, const D3DVERTEX* in,
                            VertexLanes& out) {
  // The eight floats of each D3DVERTEX, turned into one register per field.
  __m128 a0 = _mm_loadu_ps(&in[0].x), a1 = _mm_loadu_ps(&in[1].x), a2 = _mm_loadu_ps(&in[2].x),
         a3 = _mm_loadu_ps(&in[3].x);
  _MM_TRANSPOSE4_PS(a0, a1, a2, a3);  // x, y, z, nx
  __m128 b0 = _mm_loadu_ps(&in[0].ny), b1 = _mm_loadu_ps(&in[1].ny), b2 = _mm_loadu_ps(&in[2].ny),
         b3 = _mm_loadu_ps(&in[3].ny);
  _MM_TRANSPOSE4_PS(b0, b1, b2, b3);  // ny, nz, tu, tv
  const __m128 fields[8] = {a0, a1, a2, a3, b0, b1, b2, b3};
  __m128 lanes[13];
  vertex_lanes::ProcessLanes<SseLanes>(transforms, lighting, fields, lanes);
  for (int f = 0; f < 13; ++f) _mm_store_ps(out.field[f], lanes[f]);
}

#endif
