// vertex_cache_sse2.cpp: filling the vertex cache four vertices at a time
// with SSE2, transformed and lit four at a time, or eight at a time with
// AVX. The four-wide path takes the very operations of ClipCode,
// FrustumCode and ProjectVertex in their order, so the entries are the
// same bits as one vertex at a time gives.
#include "d3d/vertex_cache_sse2.h"

#include <cstddef>

#if QUORVELLAN_D3D_SSE2
#include <emmintrin.h>

#include "d3d/clipper_sse2.h"
#include "d3d/vertex_lanes_avx.h"
#include "d3d/vertex_lanes_sse2.h"

namespace {

// The four-wide stores write a ScreenVertex in runs of four fields.
static_assert(offsetof(ScreenVertex, y) == 4 && offsetof(ScreenVertex, z) == 8 &&
              offsetof(ScreenVertex, inverseW) == 12 && offsetof(ScreenVertex, colour) == 16 &&
              offsetof(ScreenVertex, specular) == 32 && offsetof(ScreenVertex, u) == 44);

void StoreFour(__m128 a, __m128 b, __m128 c, __m128 d, void* first, std::size_t stride) {
  _MM_TRANSPOSE4_PS(a, b, c, d);
  auto* out = static_cast<unsigned char*>(first);
  _mm_storeu_ps(reinterpret_cast<float*>(out), a);
  _mm_storeu_ps(reinterpret_cast<float*>(out + stride), b);
  _mm_storeu_ps(reinterpret_cast<float*>(out + 2 * stride), c);
  _mm_storeu_ps(reinterpret_cast<float*>(out + 3 * stride), d);
}

// The entries of four processed vertices.
void FillFour(const VertexLanes& lanes, const ClipPlanes& planes, const D3DVIEWPORT7& viewport, ClipPosition* positions,
              ScreenVertex* screen, std::uint32_t* codes) {
  const float(&f)[13][4] = lanes.field;
  const __m128 x = _mm_load_ps(f[0]), y = _mm_load_ps(f[1]), z = _mm_load_ps(f[2]), w = _mm_load_ps(f[3]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(codes), VertexCodes4(planes, x, y, z, w));
  StoreFour(x, y, z, w, positions, sizeof *positions);

  // ProjectVertex, lane by lane. Lanes outside the guard band get
  // meaningless screen positions, which nothing reads.
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 inverseW = _mm_div_ps(one, w);
  const float halfWidth = static_cast<float>(viewport.dwWidth) * 0.5f;
  const float halfHeight = static_cast<float>(viewport.dwHeight) * 0.5f;
  const __m128 sx = _mm_add_ps(_mm_set1_ps(static_cast<float>(viewport.dwX)),
                               _mm_mul_ps(_mm_add_ps(one, _mm_mul_ps(x, inverseW)), _mm_set1_ps(halfWidth)));
  const __m128 sy = _mm_add_ps(_mm_set1_ps(static_cast<float>(viewport.dwY)),
                               _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(y, inverseW)), _mm_set1_ps(halfHeight)));
  // Inside the guard band the 1/16 pixel values fit 32 bits, where this
  // rounding is RoundToLong's.
  const __m128 scale = _mm_set1_ps(static_cast<float>(SubpixelScale));
  const __m128 screenX = _mm_castsi128_ps(_mm_cvtps_epi32(_mm_mul_ps(sx, scale)));
  const __m128 screenY = _mm_castsi128_ps(_mm_cvtps_epi32(_mm_mul_ps(sy, scale)));
  const __m128 screenZ = _mm_add_ps(_mm_set1_ps(viewport.dvMinZ),
                                    _mm_mul_ps(_mm_mul_ps(z, inverseW), _mm_set1_ps(viewport.dvMaxZ - viewport.dvMinZ)));
  StoreFour(screenX, screenY, screenZ, inverseW, &screen->x, sizeof *screen);
  StoreFour(_mm_load_ps(f[4]), _mm_load_ps(f[5]), _mm_load_ps(f[6]), _mm_load_ps(f[7]), screen->colour, sizeof *screen);
  StoreFour(_mm_load_ps(f[8]), _mm_load_ps(f[9]), _mm_load_ps(f[10]), _mm_load_ps(f[11]), screen->specular,
            sizeof *screen);
  for (int i = 0; i < 4; ++i) screen[i].v = f[12][i];
}

}  // namespace

// A tail shorter than the lanes is one more batch that ends at the last
// vertex: the few it goes over again get the same bits, and one batch
// costs less than lighting the rest one by one (a ball has 38 vertices).
void FillVertexCacheFour(const VertexTransforms& transforms, const VertexLighting& lighting, const ClipPlanes& planes,
                         const D3DVIEWPORT7& viewport, const D3DVERTEX* in, std::size_t count,
                         ClipPosition* positions, ScreenVertex* screen, std::uint32_t* codes) {
  for (std::size_t i = 0; i < count; i += 4) {
    if (i + 4 > count) i = count - 4;
    VertexLanes lanes;
    ProcessFourVertexLanes(transforms, lighting, in + i, lanes);
    FillFour(lanes, planes, viewport, positions + i, screen + i, codes + i);
  }
}

#if QUORVELLAN_D3D_AVX2
void FillVertexCacheEight(const VertexTransforms& transforms, const VertexLighting& lighting, const ClipPlanes& planes,
                          const D3DVIEWPORT7& viewport, const D3DVERTEX* in, std::size_t count,
                          ClipPosition* positions, ScreenVertex* screen, std::uint32_t* codes) {
  for (std::size_t i = 0; i < count; i += 8) {
    if (i + 8 > count) i = count - 8;
    VertexLanes lanes[2];
    ProcessEightVertexLanes(transforms, lighting, in + i, lanes);
    FillFour(lanes[0], planes, viewport, positions + i, screen + i, codes + i);
    FillFour(lanes[1], planes, viewport, positions + i + 4, screen + i + 4, codes + i + 4);
  }
}
#endif

#endif
