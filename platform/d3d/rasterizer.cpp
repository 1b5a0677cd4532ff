// rasterizer.cpp: the portable span loops, in plain C++, and the choice of
// the loops a draw takes. One loop per combination of depth test,
// texturing, specular and target width, chosen once per draw, so that the
// common cases (Gouraud colour into a 32- or 16-bit target) run without
// per-pixel branches. These loops are the reference: the SSE2 loops
// (rasterizer_sse2.cpp) and the AVX2 ones (gouraud32_avx2.cpp) draw the
// very pixels they draw, in the very colours.
#include "d3d/rasterizer.h"

#include <cstddef>
#include <cstdint>

#include "d3d/gouraud32_avx2.h"
#include "d3d/rasterizer_spans.h"
#include "d3d/rasterizer_sse2.h"

namespace {

using raster_detail::ForEachSpan;
using raster_detail::PortableSmallRows;
using raster_spans::At;

// The common case: Gouraud colour straight into a 32-bit target, no depth
// test, no texture, no specular.
template <bool Alpha>
void DrawGouraud32Triangle(const TriangleSetup& t, const TriangleExtras&, const RasterBlock&, const TextureView*,
                           const RenderTargets& targets, const TileRect& tile) {
  ForEachSpan<PortableSmallRows>(t, tile, [&](int y, int first, int last) {
    auto* row = reinterpret_cast<std::uint32_t*>(targets.colour + static_cast<std::ptrdiff_t>(y) * targets.colourPitch);
    raster_spans::Gouraud32Pixels<Alpha>(t, row, first, last, y - t.anchorY);
  });
}

// Gouraud colour into a 16-bit target, no depth test, no texture, no
// specular.
template <bool Alpha>
void DrawGouraud16Triangle(const TriangleSetup& t, const TriangleExtras&, const RasterBlock& block,
                           const TextureView*, const RenderTargets& targets, const TileRect& tile) {
  ForEachSpan<PortableSmallRows>(t, tile, [&](int y, int first, int last) {
    std::uint32_t c[4];
    for (int k = 0; k < 4; ++k) c[k] = At(t.colour[k], first - t.anchorX, y - t.anchorY);
    auto* row = reinterpret_cast<std::uint16_t*>(targets.colour + static_cast<std::ptrdiff_t>(y) * targets.colourPitch);
    raster_spans::Gouraud16Pixels<Alpha>(t, targets.colourFormat, block.dither, row, first, last, y, c);
  });
}

TriangleRasterizer ChoosePortableRasterizer(const RasterBlock& block, const TextureView* texture,
                                            const RenderTargets& targets) {
  const bool depth = block.depthTest && targets.depth;
  const bool textured = block.textured && texture;
  const bool specular = block.specular;
  const bool wide = targets.colourFormat.bytesPerPixel == 4;
  if (!depth && !textured && !specular && wide)
    return targets.colourFormat.alphaMask != 0 ? &DrawGouraud32Triangle<true> : &DrawGouraud32Triangle<false>;
  if (!depth && !textured && !specular)
    return targets.colourFormat.bits[3] ? &DrawGouraud16Triangle<true> : &DrawGouraud16Triangle<false>;
  return raster_spans::GeneralRasterizer<PortableSmallRows>(depth, textured, specular, wide);
}

}  // namespace

TriangleRasterizer ChooseRasterizer(const RasterBlock& block, const TextureView* texture,
                                    const RenderTargets& targets) {
  // A block names only an instruction set that runs here, so the wider
  // choices are never null; the portable loops stand behind them anyway.
  TriangleRasterizer chosen = nullptr;
  if (block.isa == RasterIsa::Avx2)
    chosen = ChooseRasterizerAvx2(block, texture, targets);
  else if (block.isa == RasterIsa::Sse2)
    chosen = ChooseRasterizerSse2(block, texture, targets);
  return chosen ? chosen : ChoosePortableRasterizer(block, texture, targets);
}

void RasterizeTriangle(const TriangleSetup& triangle, const TriangleExtras& extras, const RasterBlock& block,
                       const TextureView* texture, const RenderTargets& targets, const TileRect& tile) {
  ChooseRasterizer(block, texture, targets)(triangle, extras, block, texture, targets, tile);
}
