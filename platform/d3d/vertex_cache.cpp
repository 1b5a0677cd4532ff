// vertex_cache.cpp: filling the vertex cache one vertex at a time (the
// portable path), or with the wide paths of vertex_cache_sse2.cpp.
#include "d3d/vertex_cache.h"

#include <cstddef>

#include "d3d/vertex_cache_sse2.h"

namespace {

// Lights a single vertex by calling ProcessVertices with a count of one, then splits the result so
// that CachedVertex can join it again.
void FillOne(const VertexTransforms& transforms, const VertexLighting& lighting, const ClipPlanes& planes,
             const D3DVIEWPORT7& viewport, const D3DVERTEX& in, ClipPosition& position, ScreenVertex& screen,
             std::uint32_t& code) {
  ProcessedVertex v;
  ProcessVertices(transforms, lighting, &in, 1, &v);
  position = {v.x, v.y, v.z, v.w};
  const std::uint32_t clip = ClipCode(planes, v);
  // The shift binds before the or, so a FrustumCode of 1 is stored as 0x100, above the clip code.
  code = clip | FrustumCode(v) << 8;
  if (clip == 0) {
    ProjectVertex(v, viewport, screen);
    return;
  }
  // Reached only with a non-zero clip code: x, y, z and inverseW stay unwritten, but CachedVertex
  // needs these fields when the triangle is clipped.
  screen.colour[0] = v.r, screen.colour[1] = v.g, screen.colour[2] = v.b, screen.colour[3] = v.a;
  screen.specular[0] = v.sr, screen.specular[1] = v.sg, screen.specular[2] = v.sb;
  screen.u = v.u, screen.v = v.v;
}

}  // namespace

void FillVertexCache(const VertexTransforms& transforms, const VertexLighting& lighting, const ClipPlanes& planes,
                     const D3DVIEWPORT7& viewport, RasterIsa isa, const D3DVERTEX* in, std::size_t count,
                     ClipPosition* positions, ScreenVertex* screen, std::uint32_t* codes) {
#if QUORVELLAN_D3D_AVX2
  // The wide path moves its last batch back to count - 8, which would wrap round for fewer than
  // eight vertices.
  if (isa == RasterIsa::Avx2 && count >= 8)
    return FillVertexCacheEight(transforms, lighting, planes, viewport, in, count, positions, screen, codes);
#endif
#if QUORVELLAN_D3D_SSE2
  if (isa != RasterIsa::Portable && count >= 4)
    return FillVertexCacheFour(transforms, lighting, planes, viewport, in, count, positions, screen, codes);
#endif
  (void)isa;  // read above only where a wide path is compiled in
  for (std::size_t i = 0; i < count; ++i)
    FillOne(transforms, lighting, planes, viewport, in[i], positions[i], screen[i], codes[i]);
}
