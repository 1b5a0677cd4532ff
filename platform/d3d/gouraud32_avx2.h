// gouraud32_avx2.h: the rasterizer's common case (Gouraud colour straight
// into a 32-bit target, no depth, texture or specular) in groups of eight
// pixels with AVX2, for processors that have it. It draws the very pixels,
// in the very colours, that the baseline groups of four and the span loop
// draw: the choice between them changes the speed, never the picture.
//
// Depends on: setup.h (the triangle's edges and planes), rasterizer.h
// (render targets, tiles), raster_isa.h. Where the AVX2 loops are not
// compiled in, it is never chosen.
#pragma once

#include "d3d/rasterizer.h"
#include "d3d/setup.h"

// A TriangleRasterizer: draws the part of `triangle` inside `tile` with
// lane tests in groups of eight pixels, all inside the tile. The pieces it
// cannot take (a tile narrower than their groups at the target's right
// edge, or edge values that could leave the 32-bit range) go to the
// baseline path. Only to be chosen when BestRasterIsa() is Avx2.
template <bool Alpha>
void DrawGouraud32TriangleAvx2(const TriangleSetup& triangle, const TriangleExtras& extras, const RasterBlock& block,
                               const TextureView* texture, const RenderTargets& targets, const TileRect& tile);
