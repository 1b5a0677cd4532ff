// vertex_cache.h: what the triangle stage reads of every vertex of a flush:
// its outcodes, its projection to the screen, and its clip-space position,
// which together give back the whole ProcessedVertex for the few triangles
// that must be clipped. Keeping the position apart, rather than every
// processed vertex beside its projection, halves what the vertex stage
// writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include <d3d.h>

#include "d3d/clipper.h"
#include "d3d/raster_isa.h"
#include "d3d/setup.h"
#include "d3d/vertex_processing.h"

struct ClipPosition {
  float x, y, z, w;
};

// Transforms and lights `count` vertices, and fills their entries: codes
// are ClipCode | FrustumCode << 8. The screen position is set where the
// clip code is 0; the colours and texture coordinate always are. `isa`
// chooses the widest lanes (the entries are the same bits either way).
void FillVertexCache(const VertexTransforms& transforms, const VertexLighting& lighting, const ClipPlanes& planes,
                     const D3DVIEWPORT7& viewport, RasterIsa isa, const D3DVERTEX* in, std::size_t count,
                     ClipPosition* positions, ScreenVertex* screen, std::uint32_t* codes);

// The processed vertex behind an entry, for clipping.
inline ProcessedVertex CachedVertex(const ClipPosition& p, const ScreenVertex& s) {
  ProcessedVertex v;
  v.x = p.x, v.y = p.y, v.z = p.z, v.w = p.w;
  v.r = s.colour[0], v.g = s.colour[1], v.b = s.colour[2], v.a = s.colour[3];
  v.sr = s.specular[0], v.sg = s.specular[1], v.sb = s.specular[2];
  v.u = s.u, v.v = s.v;
  return v;
}
