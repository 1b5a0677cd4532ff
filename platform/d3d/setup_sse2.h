// setup_sse2.h: SetupTriangle's Gouraud colour planes with SSE2, two
// channels at a time, by the portable path's operations in its order, so
// the same bits.
//
// Depends on: setup.h (the records and the plane basis), raster_isa.h.
// Where the SSE2 code is not compiled in, it is never chosen.
#pragma once

#include "d3d/setup.h"

// The planes of r, g, b and a through the clockwise corners `v`, with no
// flat shading and no white channel (SetupTriangle writes a white alpha
// over the last). Only to be called when RasterIsaRuns(RasterIsa::Sse2).
void SetGouraudColourPlanesSse2(const ScreenVertex* const v[3], const PlaneBasis& basis, TriangleSetup& out);
