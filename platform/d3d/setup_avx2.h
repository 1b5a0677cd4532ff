// setup_avx2.h: the set-up of four triangles at once with AVX2, for the
// common case (Gouraud colour, no specular, depth or texture). Set-up of one
// triangle is a long chain of dependent double operations; four triangles
// side by side take about the time of one. It writes the very records
// SetupTriangle writes, bit for bit: the same operations in the same order,
// lane by lane.
//
// Depends on: setup.h (the records and the one-triangle definition),
// raster_isa.h. Where the AVX2 code is not compiled in, it is never chosen.
#pragma once

#include <cstdint>

#include "d3d/setup.h"

// The draws whose triangles the four-wide set-up takes: those that need
// nothing beyond the Gouraud colour planes (no TriangleExtras).
inline bool FourWideSetupApplies(const RasterBlock& block) {
  return block.isa == RasterIsa::Avx2 && !block.flat && block.colourSource != StageSource::White && !block.specular &&
         !block.textured && !block.depthTest;
}

// A triangle's corners, turned so that it is clockwise on the screen with a
// doubled area (SignedArea) above zero, as SetupTriangle turns them.
struct SetupCorners {
  const ScreenVertex* v[3];
};

// Sets up `count` (1 to 4) triangles of one draw's `block`, for which
// FourWideSetupApplies holds, into out[0], out[1], ...: the ones that cover a
// pixel centre's box inside the viewport, in the given order. Returns how
// many it wrote, or -1 when some plane value lies beyond what the four-wide
// conversion to fixed point takes exactly (slivers with vast gradients):
// then the records written mean nothing and SetupTriangle must take the
// triangles. `out` has room for four records.
int SetupFourTriangles(const SetupCorners* triangles, int count, const RasterBlock& block, std::uint32_t blockIndex,
                       TriangleSetup* out);
