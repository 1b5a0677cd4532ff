// setup_avx2.h: the Gouraud colour planes of a triangle with AVX2, all four
// channels at once, for processors that have it. The same double-precision
// operations in the same order as the baseline's pairs of channels, so the
// same planes to the bit.
//
// Depends on: setup.h (the planes' fixed-point form), raster_isa.h.
#pragma once

#include "d3d/setup.h"

// Colour channel c as a plane: value x ColourPlaneScale + ColourPlaneHalf
// at the anchor (the half rounds the channel's top byte), gradients x
// ColourPlaneScale.
inline constexpr double ColourPlaneScale = 255.0 * 16777216.0;
inline constexpr double ColourPlaneHalf = 8388608.0;

// A triangle's shape as the attribute planes need it, in pixels: vertices
// 1 and 2 from vertex 0, 1 / (twice the area), and the anchor pixel's
// centre from vertex 0.
struct PlaneGeometry {
  double d1x, d1y, d2x, d2y;
  double inverseArea;
  double ox, oy;
};

// The planes of the four channels given by each vertex's four floats
// (r, g, b, a). False, with nothing written, when some value lies outside
// the range the wide conversion covers (huge gradients of slivers, NaN):
// the baseline then computes them. Only to be called when BestRasterIsa()
// is Avx2.
bool GouraudColourPlanesAvx2(const float* colour0, const float* colour1, const float* colour2,
                             const PlaneGeometry& geometry, PlaneU32 out[4]);
