// clipper.cpp: Sutherland-Hodgman clipping in homogeneous coordinates.
// Intersections are always computed from the inside vertex toward the
// outside one, so two triangles sharing an edge get bit-identical new
// vertices on it and no crack opens between them.
#include "d3d/clipper.h"

#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float MinimumW = 1e-6f;

float Distance(const float plane[4], const ProcessedVertex& v) {
  return plane[0] * v.x + plane[1] * v.y + plane[2] * v.z + plane[3] * v.w;
}

ProcessedVertex Lerp(const ProcessedVertex& a, const ProcessedVertex& b, float t) {
  ProcessedVertex r;
  const float* pa = &a.x;
  const float* pb = &b.x;
  float* pr = &r.x;
  for (unsigned i = 0; i < sizeof(ProcessedVertex) / sizeof(float); ++i) pr[i] = pa[i] + t * (pb[i] - pa[i]);
  return r;
}

}  // namespace

void BuildClipPlanes(ClipPlanes& planes, const D3DVIEWPORT7& viewport) {
  // Screen x = X + (1 + x / w) W / 2 stays within +-G when
  // x / w lies in [(-G - X) 2 / W - 1, (G - X) 2 / W - 1]; y is flipped.
  const float halfWidth = static_cast<float>(viewport.dwWidth) * 0.5f;
  const float halfHeight = static_cast<float>(viewport.dwHeight) * 0.5f;
  const float left = (-GuardBandPixels - static_cast<float>(viewport.dwX)) / halfWidth - 1.0f;
  const float right = (GuardBandPixels - static_cast<float>(viewport.dwX)) / halfWidth - 1.0f;
  const float top = 1.0f - (-GuardBandPixels - static_cast<float>(viewport.dwY)) / halfHeight;     // largest y / w
  const float bottom = 1.0f - (GuardBandPixels - static_cast<float>(viewport.dwY)) / halfHeight;  // smallest y / w
  const float table[7][4] = {
      {0.0f, 0.0f, 1.0f, 0.0f},        // near: z >= 0
      {0.0f, 0.0f, -1.0f, 1.0f},       // far: z <= w
      {0.0f, 0.0f, 0.0f, 1.0f},        // w >= MinimumW (the offset is applied in ClipCode and ClipPolygon)
      {1.0f, 0.0f, 0.0f, -left},       // x >= left w
      {-1.0f, 0.0f, 0.0f, right},      // x <= right w
      {0.0f, -1.0f, 0.0f, top},        // y <= top w
      {0.0f, 1.0f, 0.0f, -bottom},     // y >= bottom w
  };
  for (int k = 0; k < 7; ++k)
    for (int c = 0; c < 4; ++c) planes.plane[k][c] = planes.column[c][k] = table[k][c];
  for (int c = 0; c < 4; ++c) planes.column[c][7] = 0.0f;
}

std::uint32_t ClipCode(const ClipPlanes& planes, const ProcessedVertex& v) {
#if defined(__SSE2__)
  // Distance's sums in its order, four planes per vector: the same bits.
  const __m128 x = _mm_set1_ps(v.x), y = _mm_set1_ps(v.y), z = _mm_set1_ps(v.z), w = _mm_set1_ps(v.w);
  const auto outside = [&](int k, __m128 offset) {
    const __m128 d = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&planes.column[0][k]), x),
                                                      _mm_mul_ps(_mm_loadu_ps(&planes.column[1][k]), y)),
                                           _mm_mul_ps(_mm_loadu_ps(&planes.column[2][k]), z)),
                                _mm_mul_ps(_mm_loadu_ps(&planes.column[3][k]), w));
    return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(_mm_sub_ps(d, offset), _mm_setzero_ps())));
  };
  return outside(0, _mm_set_ps(0.0f, MinimumW, 0.0f, 0.0f)) | outside(4, _mm_setzero_ps()) << 4;
#else
  std::uint32_t code = 0;
  for (int k = 0; k < 7; ++k) {
    const float offset = k == 2 ? MinimumW : 0.0f;
    if (Distance(planes.plane[k], v) - offset < 0.0f) code |= 1u << k;
  }
  return code;
#endif
}

std::uint32_t FrustumCode(const ProcessedVertex& v) {
#if defined(__SSE2__)
  // x < -w, w < x, y < -w, w < y, then z < 0 and w < z, as lanes.
  const __m128 p = _mm_loadu_ps(&v.x);  // x, y, z, w
  const __m128 w = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128 negativeW = _mm_xor_ps(w, _mm_set1_ps(-0.0f));
  const __m128 z = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2));
  const __m128 sides = _mm_cmplt_ps(_mm_unpacklo_ps(p, w), _mm_unpacklo_ps(negativeW, p));      // x w y w < -w x -w y
  const __m128 depth = _mm_cmplt_ps(_mm_movehl_ps(p, p), _mm_unpacklo_ps(_mm_setzero_ps(), z));  // z w < 0 z
  return static_cast<unsigned>(_mm_movemask_ps(sides)) | (static_cast<unsigned>(_mm_movemask_ps(depth)) & 3u) << 4;
#else
  return (v.x < -v.w ? 1u : 0u) | (v.x > v.w ? 2u : 0u) | (v.y < -v.w ? 4u : 0u) | (v.y > v.w ? 8u : 0u) |
         (v.z < 0.0f ? 16u : 0u) | (v.z > v.w ? 32u : 0u);
#endif
}

#if QUORVELLAN_VERTEX_SSE2
__m128i VertexCodes4(const ClipPlanes& planes, __m128 x, __m128 y, __m128 z, __m128 w) {
  const __m128 zero = _mm_setzero_ps();
  const auto bit = [](__m128 outside, int k) { return _mm_and_si128(_mm_castps_si128(outside), _mm_set1_epi32(1 << k)); };
  __m128i codes = _mm_setzero_si128();
  for (int k = 0; k < 7; ++k) {  // Distance's sums in its order, as ClipCode takes them
    const __m128 d = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(planes.column[0][k]), x),
                                                      _mm_mul_ps(_mm_set1_ps(planes.column[1][k]), y)),
                                           _mm_mul_ps(_mm_set1_ps(planes.column[2][k]), z)),
                                _mm_mul_ps(_mm_set1_ps(planes.column[3][k]), w));
    const __m128 offset = _mm_set1_ps(k == 2 ? MinimumW : 0.0f);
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

int ClipPolygon(ProcessedVertex* polygon, int count, std::uint32_t planeMask, const ClipPlanes& planes,
                ProcessedVertex* scratch) {
  ProcessedVertex* in = polygon;
  ProcessedVertex* out = scratch;
  for (int k = 0; k < 7 && count >= 3; ++k) {
    if (!(planeMask & (1u << k))) continue;
    const float* plane = planes.plane[k];
    const float offset = k == 2 ? MinimumW : 0.0f;
    int written = 0;
    for (int i = 0; i < count; ++i) {
      const ProcessedVertex& current = in[i];
      const ProcessedVertex& next = in[(i + 1) % count];
      const float dc = Distance(plane, current) - offset;
      const float dn = Distance(plane, next) - offset;
      const bool currentInside = dc >= 0.0f;
      const bool nextInside = dn >= 0.0f;
      if (currentInside && written < MaxClippedVertices) out[written++] = current;
      if (currentInside != nextInside && written < MaxClippedVertices) {
        if (currentInside)
          out[written++] = Lerp(current, next, dc / (dc - dn));
        else
          out[written++] = Lerp(next, current, dn / (dn - dc));
      }
    }
    count = written;
    std::swap(in, out);
  }
  if (in != polygon)
    for (int i = 0; i < count; ++i) polygon[i] = in[i];
  return count;
}
