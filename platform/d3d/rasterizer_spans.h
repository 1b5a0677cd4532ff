// rasterizer_spans.h: what the span loops of every instruction set share:
// the fixed-point helpers, the general span loop (depth test, texture,
// specular, either target width) and the pixel-by-pixel loops that the
// common cases end their spans with. Each instruction set's file
// instantiates the loops with its own small-path lane tests (rasterizer.cpp
// with the portable ones, rasterizer_sse2.cpp with SSE2's), so every file
// draws with its own instruction set only.
//
// Colours are interpolated linearly on the screen (Gouraud, as the
// rasterizers of the time did); texture coordinates are perspective-correct,
// divided exactly every 8 pixels and interpolated linearly in between.
#pragma once

#include <cstddef>
#include <cstdint>

#include <d3d.h>

#include "d3d/output_merge.h"
#include "d3d/rasterizer.h"
#include "d3d/setup.h"
#include "d3d/texture_sampler.h"

namespace raster_spans {

inline constexpr int TextureSegment = 8;  // pixels between exact perspective divisions

inline std::uint32_t At(const PlaneU32& p, int dx, int dy) {
  return p.at + p.dx * static_cast<std::uint32_t>(dx) + p.dy * static_cast<std::uint32_t>(dy);
}

// 8.24 with its rounding half to 8.8 (0..65280).
inline std::uint32_t Channel16(std::uint32_t value) {
  const std::uint32_t t = value >> 16;
  return t > 128u ? t - 128u : 0u;
}

inline std::uint32_t ClampDepth(std::uint64_t z) {
  const auto s = static_cast<std::int64_t>(z);
  return s < 0 ? 0u : (s > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s));
}

// Modulate an 8-bit texel channel with an 8.8 colour: t c / 255.
inline std::uint32_t Modulate(std::uint32_t texel8, std::uint32_t colour16) {
  return (texel8 * colour16 * 257u + 32768u) >> 16;
}

inline std::uint32_t Combine(StageSource source, std::uint32_t texel8, std::uint32_t colour16) {
  switch (source) {
    case StageSource::Texture: return texel8 << 8;
    case StageSource::Modulate: return Modulate(texel8, colour16);
    default: return colour16;  // diffuse; white was folded into the planes by setup
  }
}

// [SECTION] The common cases' pixel loops

// The common case: Gouraud colour straight into a 32-bit target, no depth
// test, no texture, no specular. One pixel from its channels' 8.24 values.
inline std::uint32_t Gouraud32Pixel(const std::uint32_t c[4], bool alpha) {
  std::uint32_t pixel = ((c[0] >> 8) & 0x00FF0000u) | ((c[1] >> 16) & 0x0000FF00u) | (c[2] >> 24);
  if (alpha) pixel |= c[3] & 0xFF000000u;
  return pixel;
}

// Pixels [x, last] of a row of the common case, `dy` rows below the anchor.
template <bool Alpha>
inline void Gouraud32Pixels(const TriangleSetup& t, std::uint32_t* row, int x, int last, int dy) {
  constexpr int channels = Alpha ? 4 : 3;
  std::uint32_t c[4];
  for (int k = 0; k < channels; ++k) c[k] = At(t.colour[k], x - t.anchorX, dy);
  for (; x <= last; ++x) {
    row[x] = Gouraud32Pixel(c, Alpha);
    for (int k = 0; k < channels; ++k) c[k] += t.colour[k].dx;
  }
}

// Gouraud colour into a 16-bit target, no depth test, no texture, no
// specular (the saver's default display mode draws this way): pixels
// [x, last] of row y, `c` holding the channels' values at x.
template <bool Alpha>
inline void Gouraud16Pixels(const TriangleSetup& t, const TargetFormat& f, bool dither, std::uint16_t* row, int x,
                            int last, int y, std::uint32_t c[4]) {
  for (; x <= last; ++x) {
    row[x] = Pack16(f, Channel16(c[0]), Channel16(c[1]), Channel16(c[2]), Alpha ? Channel16(c[3]) : 0,
                    DitherTerm(dither, x, y));
    for (int k = 0; k < 4; ++k) c[k] += t.colour[k].dx;
  }
}

// [SECTION] The general span loop

// One loop per combination of depth test, texturing, specular and target
// width, chosen once per draw, so that no pixel pays for a branch on them.
template <class SmallRows, bool Depth, bool Textured, bool Specular, bool Wide>
[[gnu::flatten]] void DrawTriangle(const TriangleSetup& t, const TriangleExtras& e, const RasterBlock& block,
                                   const TextureView* texture, const RenderTargets& targets, const TileRect& tile) {
  const TargetFormat& format = targets.colourFormat;
  const DepthFormat& depthFormat = targets.depthFormat;
  const bool dither = block.dither;
  const DWORD depthFunction = block.depthFunction;
  const bool depthWrite = block.depthWrite;
  const std::uint32_t depthMask = depthFormat.mask;
  const bool depth16 = depthFormat.bytesPerPixel == 2;

  raster_detail::ForEachSpan<SmallRows>(t, tile, [&](int y, int first, int last) {
    const int dx = first - t.anchorX, dy = y - t.anchorY;
    std::uint32_t c[4];
    for (int k = 0; k < 4; ++k) c[k] = At(t.colour[k], dx, dy);
    std::uint32_t s[3] = {0, 0, 0};
    if constexpr (Specular)
      for (int k = 0; k < 3; ++k) s[k] = At(e.specular[k], dx, dy);
    std::uint64_t z = 0;
    if constexpr (Depth)
      z = e.depth.at + e.depth.dx * static_cast<std::uint64_t>(static_cast<std::int64_t>(dx)) +
          e.depth.dy * static_cast<std::uint64_t>(static_cast<std::int64_t>(dy));
    float uq = 0, vq = 0, q = 0, u = 0, v = 0, du = 0, dv = 0;
    int segmentLeft = 0;
    if constexpr (Textured) {
      const float fdx = static_cast<float>(dx), fdy = static_cast<float>(dy);
      uq = e.texture[0].at + e.texture[0].dx * fdx + e.texture[0].dy * fdy;
      vq = e.texture[1].at + e.texture[1].dx * fdx + e.texture[1].dy * fdy;
      q = e.texture[2].at + e.texture[2].dx * fdx + e.texture[2].dy * fdy;
    }

    BYTE* row = targets.colour + static_cast<std::ptrdiff_t>(y) * targets.colourPitch;
    BYTE* depthRow = Depth ? targets.depth + static_cast<std::ptrdiff_t>(y) * targets.depthPitch : nullptr;
    for (int x = first; x <= last; ++x) {
      bool visible = true;
      if constexpr (Depth) {
        const std::uint32_t field = DepthField(ClampDepth(z), depthFormat);
        if (depth16) {
          auto* p = reinterpret_cast<std::uint16_t*>(depthRow) + x;
          visible = DepthPasses(depthFunction, field, *p & depthMask);
          if (visible && depthWrite) *p = static_cast<std::uint16_t>((*p & ~depthMask) | field);
        } else {
          auto* p = reinterpret_cast<std::uint32_t*>(depthRow) + x;
          visible = DepthPasses(depthFunction, field, *p & depthMask);
          if (visible && depthWrite) *p = (*p & ~depthMask) | field;
        }
        z += e.depth.dx;
      }
      if constexpr (Textured) {
        if (segmentLeft == 0) {  // exact coordinates at both ends of the next segment
          segmentLeft = last - x + 1 < TextureSegment ? last - x + 1 : TextureSegment;
          const float n = static_cast<float>(segmentLeft);
          u = uq / q, v = vq / q;
          uq += e.texture[0].dx * n, vq += e.texture[1].dx * n, q += e.texture[2].dx * n;
          du = (uq / q - u) / n, dv = (vq / q - v) / n;
        }
      }
      if (visible) {
        std::uint32_t r, g, b, a;
        if constexpr (!Textured && !Specular && Wide) {
          r = c[0] >> 24, g = c[1] >> 24, b = c[2] >> 24, a = c[3] >> 24;
          reinterpret_cast<std::uint32_t*>(row)[x] = Pack32(format, r, g, b, a);
        } else {
          r = Channel16(c[0]), g = Channel16(c[1]), b = Channel16(c[2]), a = Channel16(c[3]);
          if constexpr (Textured) {
            const std::uint32_t texel = SampleTexture(*texture, block.sampler, e.linear, u, v);
            r = Combine(block.colourSource, (texel >> 16) & 0xFF, r);
            g = Combine(block.colourSource, (texel >> 8) & 0xFF, g);
            b = Combine(block.colourSource, texel & 0xFF, b);
            a = Combine(block.alphaSource, texel >> 24, a);
          }
          if constexpr (Specular) {
            const auto add = [](std::uint32_t base, std::uint32_t extra) {
              const std::uint32_t sum = base + Channel16(extra);
              return sum > 65280u ? 65280u : sum;
            };
            r = add(r, s[0]), g = add(g, s[1]), b = add(b, s[2]);
          }
          if constexpr (Wide)
            reinterpret_cast<std::uint32_t*>(row)[x] = Pack32(format, To8(r), To8(g), To8(b), To8(a));
          else
            reinterpret_cast<std::uint16_t*>(row)[x] = Pack16(format, r, g, b, a, DitherTerm(dither, x, y));
        }
      }
      for (int k = 0; k < 4; ++k) c[k] += t.colour[k].dx;
      if constexpr (Specular)
        for (int k = 0; k < 3; ++k) s[k] += e.specular[k].dx;
      if constexpr (Textured) {
        u += du, v += dv;
        --segmentLeft;
      }
    }
  });
}

// The general loop for the block's state, with the lane tests of `SmallRows`.
template <class SmallRows>
TriangleRasterizer GeneralRasterizer(bool depth, bool textured, bool specular, bool wide) {
  constexpr TriangleRasterizer table[2][2][2][2] = {  // [depth][textured][specular][32-bit]
      {{{&DrawTriangle<SmallRows, false, false, false, false>, &DrawTriangle<SmallRows, false, false, false, true>},
        {&DrawTriangle<SmallRows, false, false, true, false>, &DrawTriangle<SmallRows, false, false, true, true>}},
       {{&DrawTriangle<SmallRows, false, true, false, false>, &DrawTriangle<SmallRows, false, true, false, true>},
        {&DrawTriangle<SmallRows, false, true, true, false>, &DrawTriangle<SmallRows, false, true, true, true>}}},
      {{{&DrawTriangle<SmallRows, true, false, false, false>, &DrawTriangle<SmallRows, true, false, false, true>},
        {&DrawTriangle<SmallRows, true, false, true, false>, &DrawTriangle<SmallRows, true, false, true, true>}},
       {{&DrawTriangle<SmallRows, true, true, false, false>, &DrawTriangle<SmallRows, true, true, false, true>},
        {&DrawTriangle<SmallRows, true, true, true, false>, &DrawTriangle<SmallRows, true, true, true, true>}}},
  };
  return table[depth][textured][specular][wide];
}

}  // namespace raster_spans
