// setup.h: triangle setup: the viewport mapping from clip space to screen
// pixels, culling by winding on the screen, and the integer edge equations
// and attribute planes the rasterizer steps through.
//
// Screen coordinates: x right, y down, as Direct3D 7's rasterization rules
// have them: after the viewport mapping the centre of pixel (x, y) is the
// integer point (x, y), and the pixel is drawn when that centre is inside
// the triangle. Vertices are snapped to 1/16 pixel.
#pragma once

#include <cmath>
#include <cstdint>

#include <d3d.h>

#include "d3d/clipper.h"
#include "d3d/output_merge.h"
#include "d3d/raster_isa.h"
#include "d3d/render_state.h"
#include "d3d/texture_sampler.h"
#include "d3d/vertex_processing.h"

inline constexpr int SubpixelBits = 4;
inline constexpr int SubpixelScale = 1 << SubpixelBits;

// Where a stage-0 colour or alpha comes from once the stage is resolved.
enum class StageSource : std::uint8_t {
  Diffuse,   // the interpolated colour
  Texture,   // the texel alone
  Modulate,  // texel x colour
  White,     // a texture argument with no texture bound
};

// The per-draw pixel state: everything setup and the rasterizer need.
struct RasterBlock {
  D3DVIEWPORT7 viewport;
  ClipPlanes clipPlanes;
  DWORD cullMode;  // D3DCULL_*
  bool flat;       // D3DSHADE_FLAT: the first vertex's colours for the whole triangle
  bool depthTest;  // a z-buffer is there and D3DRENDERSTATE_ZENABLE is set
  bool depthWrite;
  DWORD depthFunction;
  bool dither;    // only takes effect on 16-bit targets
  bool specular;  // add the specular colour after the texture stage
  bool textured;  // a texture is bound and the stage reads it
  int textureSlot;
  SamplerState sampler;
  StageSource colourSource;
  StageSource alphaSource;
  RasterIsa isa;  // the instruction set the span loops use for this block's triangles
};

// Fills the block from the state; `textureSlot` is -1 without a texture.
// `isa` must run here (RasterIsaRuns).
void BuildRasterBlock(RasterBlock& block, const DeviceState& state, bool depthBuffer, int textureSlot, RasterIsa isa);

// To the nearest integer in the current rounding mode (to even, as the
// four-wide projection in vertex_cache_sse2.cpp rounds). A library call:
// ProjectVertex runs one vertex at a time only for clipped triangles and
// the portable path.
inline long RoundToLong(float value) { return std::lrint(value); }

// A vertex projected to the screen.
struct ScreenVertex {
  std::int32_t x, y;  // 1/16 pixel
  float z;            // viewport depth, dvMinZ..dvMaxZ
  float inverseW;
  float colour[4];
  float specular[3];
  float u, v;
};

// Inline: it runs once per vertex, from the pipeline's loops.
inline void ProjectVertex(const ProcessedVertex& in, const D3DVIEWPORT7& viewport, ScreenVertex& out) {
  const float inverseW = 1.0f / in.w;
  const float halfWidth = static_cast<float>(viewport.dwWidth) * 0.5f;
  const float halfHeight = static_cast<float>(viewport.dwHeight) * 0.5f;
  const float sx = static_cast<float>(viewport.dwX) + (1.0f + in.x * inverseW) * halfWidth;
  const float sy = static_cast<float>(viewport.dwY) + (1.0f - in.y * inverseW) * halfHeight;
  out.x = static_cast<std::int32_t>(RoundToLong(sx * static_cast<float>(SubpixelScale)));
  out.y = static_cast<std::int32_t>(RoundToLong(sy * static_cast<float>(SubpixelScale)));
  out.z = viewport.dvMinZ + in.z * inverseW * (viewport.dvMaxZ - viewport.dvMinZ);
  out.inverseW = inverseW;
  out.colour[0] = in.r, out.colour[1] = in.g, out.colour[2] = in.b, out.colour[3] = in.a;
  out.specular[0] = in.sr, out.specular[1] = in.sg, out.specular[2] = in.sb;
  out.u = in.u, out.v = in.v;
}

// Twice the signed area in 1/256 pixel^2; positive for clockwise triangles
// on the screen (y down), the ones D3DCULL_CCW keeps.
inline std::int64_t SignedArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  return static_cast<std::int64_t>(b.x - a.x) * (c.y - a.y) - static_cast<std::int64_t>(c.x - a.x) * (b.y - a.y);
}

// True when the cull mode removes a triangle of this winding.
inline bool Culled(DWORD cullMode, std::int64_t area) {
  if (cullMode == D3DCULL_CCW) return area < 0;
  if (cullMode == D3DCULL_CW) return area > 0;
  return false;
}

// An attribute plane in 8.24 fixed point (or 32.32 for depth), anchored at
// the centre of pixel (anchorX, anchorY), the point (anchorX, anchorY): the value at pixel (x, y) is
// at + dx (x - anchorX) + dy (y - anchorY), in wrapping unsigned arithmetic.
// Inside the triangle the true value is in range, so the wrap is exact.
struct PlaneU32 {
  std::uint32_t at, dx, dy;
};
struct PlaneU64 {
  std::uint64_t at, dx, dy;
};
struct PlaneF {
  float at, dx, dy;
};

// What every triangle needs, in two cache lines: the rasterizer reads
// setups in tile order, long after they were written, so the common case
// (Gouraud colour, no depth, no texture) must not pull in more.
struct alignas(64) TriangleSetup {
  std::int32_t minX, minY, maxX, maxY;  // inclusive pixel bounds inside the viewport
  std::int32_t edgeA[3], edgeB[3];      // E(X, Y) = A X + B Y + C, X and Y in 1/16 pixel
  std::int64_t edgeC[3];                // fill-rule bias included: the pixel is covered when all E >= 0
  std::int32_t anchorX, anchorY;
  PlaneU32 colour[4];    // r, g, b, a: channel x 255 x 2^24 + 2^23 (the half rounds)
  std::uint32_t block;   // index of the draw's RasterBlock
  // Every edge value at the box's pixel centres, widened by
  // TriangleSetupMargin pixels to each side in x, fits 30 bits: the lane
  // tests need no range check per piece.
  bool edgesFit32;
  bool viewportCutsColumns;  // the viewport, not the triangle, bounds minX or maxX
};
static_assert(sizeof(TriangleSetup) == 128, "two cache lines");

// Pixels to either side of the box in x that edgesFit32 covers: the lane
// tests of a row start up to seven pixels left of the box and reach up to
// seven pixels right of it.
inline constexpr int TriangleSetupMargin = 8;

// What every attribute plane of a triangle is made of, from its clockwise
// corners: the corners' offsets from the first, in pixels; 1 / (doubled
// area in pixel^2); the anchor pixel's centre from the first corner. A
// plane through values f0, f1, f2 has dx = (df1 d2y - df2 d1y) inverseArea,
// dy = (df2 d1x - df1 d2x) inverseArea and at = f0 + dx ox + dy oy, in that
// order of operations in every instruction set's code.
struct PlaneBasis {
  double d1x, d1y, d2x, d2y;
  double inverseArea;
  double ox, oy;
};

// The colour planes' fixed point: channel x 255 x 2^24, plus half a step
// (2^23) in `at`, so that truncation rounds.
inline constexpr double ColourScale = 255.0 * 16777216.0;
inline constexpr double ColourHalf = 8388608.0;

// What only specular, depth-tested or textured draws read; setup writes it
// for those alone.
struct TriangleExtras {
  PlaneU32 specular[3];  // the same as colour, for the specular colour
  PlaneU64 depth;        // z x 2^32
  PlaneF texture[3];     // u / w, v / w, 1 / w
  bool linear;           // bilinear for this triangle (magnifying or minifying filter)
};

// Sets up one screen triangle. `flatSource` gives the colours when the
// block shades flat. False when it covers no pixel centre's bounding box
// within the viewport (degenerate or off screen). `extras` is written only
// when the block has specular, depth or texture.
bool SetupTriangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                   const ScreenVertex& flatSource, const RasterBlock& block, std::uint32_t blockIndex,
                   const TextureView* texture, TriangleSetup& out, TriangleExtras& extras);
