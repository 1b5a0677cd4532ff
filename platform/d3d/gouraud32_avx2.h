// gouraud32_avx2.h: the rasterizer's common case (Gouraud colour straight
// into a 32-bit target, no depth, texture or specular) in groups of eight
// pixels with AVX2, for processors that have it. It draws the very pixels,
// in the very colours, that the SSE2 groups of four and the portable span
// loop draw: the choice between them changes the speed, never the picture.
//
// Depends on: setup.h (the triangle's edges and planes), rasterizer.h
// (render targets, tiles), rasterizer_sse2.h (the loops it hands the rest
// to), raster_isa.h. Where the AVX2 loops are not compiled in, it is never
// chosen.
#pragma once

#include "d3d/rasterizer.h"
#include "d3d/setup.h"

// What ChooseRasterizer gives with the AVX2 loops: for the common case, a
// loop that draws the part of a triangle inside a tile with lane tests in
// groups of eight pixels, all inside the tile, leaving the pieces it cannot
// take (a tile narrower than their groups at the target's right edge, or
// edge values that could leave the 32-bit range) to the SSE2 loops; for
// every other case, the SSE2 loops. Only to be called when
// RasterIsaRuns(RasterIsa::Avx2).
TriangleRasterizer ChooseRasterizerAvx2(const RasterBlock& block, const TextureView* texture,
                                        const RenderTargets& targets);
