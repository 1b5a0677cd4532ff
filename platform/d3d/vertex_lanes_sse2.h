// vertex_lanes_sse2.h: transform and lighting of four vertices at once with
// SSE2 (vertex_lanes.h's formula in four lanes), the same bits as
// ProcessVertices one vertex at a time.
//
// Depends on: vertex_processing.h, raster_isa.h. Only to be called when
// RasterIsaRuns(RasterIsa::Sse2).
#pragma once

#include <d3d.h>

#include "d3d/raster_isa.h"
#include "d3d/vertex_processing.h"

// Four vertices by field: field[f][i] is ProcessedVertex field f (x, y, z,
// w, r, g, b, a, sr, sg, sb, u, v) of vertex i, for stages that go on four
// at a time.
struct VertexLanes {
  alignas(16) float field[13][4];
};

#if QUORVELLAN_D3D_SSE2
// The same bits as ProcessVertices on in[0..3].
void ProcessFourVertexLanes(const VertexTransforms& transforms, const VertexLighting& lighting, const D3DVERTEX* in,
                            VertexLanes& out);
#endif
