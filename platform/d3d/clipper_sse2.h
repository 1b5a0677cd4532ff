// clipper_sse2.h: the outcodes of four vertices at once with SSE2, for the
// vertex stage's four-wide path.
//
// Depends on: clipper.h (the planes and the one-vertex codes), raster_isa.h.
#pragma once

#include <cstdint>

#include "d3d/clipper.h"
#include "d3d/raster_isa.h"

#if QUORVELLAN_D3D_SSE2
#include <emmintrin.h>

// ClipCode(v) | FrustumCode(v) << 8 of four vertices given by coordinate
// (lane i is vertex i): the same bits as one by one.
__m128i VertexCodes4(const ClipPlanes& planes, __m128 x, __m128 y, __m128 z, __m128 w);
#endif
