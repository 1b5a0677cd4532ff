// vertex_lanes_avx.h: transform and lighting of eight vertices at once with
// AVX, the same bits as ProcessFourVertexLanes on each half. Only to be
// called when RasterIsaRuns(RasterIsa::Avx2) (every processor with AVX2
// has AVX).
#pragma once

#include <d3d.h>

#include "d3d/raster_isa.h"
#include "d3d/vertex_lanes_sse2.h"
#include "d3d/vertex_processing.h"

#if QUORVELLAN_D3D_AVX2
// in[0..3] go to out[0], in[4..7] to out[1].
void ProcessEightVertexLanes(const VertexTransforms& transforms, const VertexLighting& lighting, const D3DVERTEX* in,
                             VertexLanes out[2]);
#endif
