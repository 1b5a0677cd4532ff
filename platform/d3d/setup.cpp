// setup.cpp: viewport mapping, the stage-0 resolution of a draw, and the
// edge equations and attribute planes of one triangle.
//
// Fill convention (top-left): a pixel whose centre lies exactly on an edge
// belongs to the triangle only when that edge is a top edge (horizontal,
// with the triangle below it) or a left edge. Triangles sharing an edge
// therefore draw every pixel along it exactly once.
#include "d3d/setup.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "d3d/setup_sse2.h"

namespace {

StageSource ArgumentSource(DWORD argument, bool texture) {
  // FIXME: argument modifiers (complement, alpha replicate) and the
  // texture-factor and specular arguments are not drawn; nothing in the
  // saver uses them, and they read as the diffuse colour.
  switch (argument & 0xF) {
    case D3DTA_TEXTURE: return texture ? StageSource::Texture : StageSource::White;
    default: return StageSource::Diffuse;
  }
}

StageSource Resolve(DWORD op, DWORD arg1, DWORD arg2, bool texture) {
  const StageSource a = ArgumentSource(arg1, texture);
  const StageSource b = ArgumentSource(arg2, texture);
  switch (op) {
    case D3DTOP_DISABLE: return StageSource::Diffuse;
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    default: {
      // D3DTOP_MODULATE. FIXME: the other operations (add, blend, ...) are
      // not offered (GetCaps says so) and draw as modulate.
      if (a == StageSource::White) return b;
      if (b == StageSource::White) return a;
      if (a == StageSource::Texture || b == StageSource::Texture) return StageSource::Modulate;
      return StageSource::Diffuse;  // FIXME: diffuse x diffuse draws as the diffuse colour
    }
  }
}

std::int64_t FloorDivide16(std::int64_t value) { return value >> SubpixelBits; }  // arithmetic shift floors

// value clamped to +-4e18, inside int64; the planes never need more (see
// the header). A NaN passes through. The branches are never taken by the
// values setup meets, so they cost next to nothing.
double Limit(double value) {
  constexpr double limit = 4.0e18;
  return value < -limit ? -limit : (value > limit ? limit : value);
}

// Round to nearest (halves away from zero) without a library call:
// adding +-0.5 by the value's sign is the same addition (or subtraction)
// as choosing it by a comparison, and -0 and +0 both truncate to 0.
std::int64_t Round(double value) {
  const double limited = Limit(value);
  return static_cast<std::int64_t>(limited + std::copysign(0.5, limited));
}
std::uint32_t FixedU32(double value) { return static_cast<std::uint32_t>(Round(value)); }
std::uint64_t FixedU64(double value) { return static_cast<std::uint64_t>(Round(value)); }

// [SECTION] The steps of SetupTriangle

// The corners turned clockwise (inside means all edges >= 0), and the
// doubled area, then positive; false for a degenerate triangle.
bool TurnClockwise(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex* v[3],
                   std::int64_t& area) {
  area = SignedArea(v0, v1, v2);
  if (area == 0) return false;
  v[0] = &v0, v[1] = &v1, v[2] = &v2;
  if (area < 0) {
    std::swap(v[1], v[2]);
    area = -area;
  }
  return true;
}

// The pixels whose centres can be inside, within the viewport, and whether
// the lane tests' edge values fit 32 bits there; false when there are none.
bool SetBounds(const ScreenVertex* const v[3], const D3DVIEWPORT7& vp, TriangleSetup& out) {
  // Centre 16 x within [min, max].
  const std::int32_t minXs = std::min({v[0]->x, v[1]->x, v[2]->x});
  const std::int32_t maxXs = std::max({v[0]->x, v[1]->x, v[2]->x});
  const std::int32_t minYs = std::min({v[0]->y, v[1]->y, v[2]->y});
  const std::int32_t maxYs = std::max({v[0]->y, v[1]->y, v[2]->y});
  const std::int64_t left = static_cast<std::int64_t>(vp.dwX), top = static_cast<std::int64_t>(vp.dwY);
  const std::int64_t right = left + vp.dwWidth - 1, bottom = top + vp.dwHeight - 1;
  const std::int64_t firstColumn = FloorDivide16(minXs + SubpixelScale - 1), lastColumn = FloorDivide16(maxXs);
  const std::int64_t minX = std::max(left, firstColumn);
  const std::int64_t maxX = std::min(right, lastColumn);
  const std::int64_t minY = std::max(top, FloorDivide16(minYs + SubpixelScale - 1));
  const std::int64_t maxY = std::min(bottom, FloorDivide16(maxYs));
  if (minX > maxX || minY > maxY) return false;
  out.minX = static_cast<std::int32_t>(minX);
  out.maxX = static_cast<std::int32_t>(maxX);
  out.minY = static_cast<std::int32_t>(minY);
  out.maxY = static_cast<std::int32_t>(maxY);
  out.viewportCutsColumns = firstColumn < left || lastColumn > right;
  // At a pixel centre P of the widened box, |E(P)| <= |A| |Px - ax| +
  // |B| |Py - ay| + 1 for the edge's first vertex a, inside the vertices'
  // box; |A| and |B| are at most its height and width. A piece's range
  // check adds up to twice that: below 2^30 while 4 W H + 1 is, so for W
  // and H below 2^14.
  const std::int64_t width = std::int64_t{maxXs} - minXs + 16 * TriangleSetupMargin;
  const std::int64_t height = std::int64_t{maxYs} - minYs + 16 * TriangleSetupMargin;
  out.edgesFit32 = (width | height) < (std::int64_t{1} << 14);
  return true;
}

// The edge equations of the clockwise corners, top-left biased.
void SetEdges(const ScreenVertex* const v[3], TriangleSetup& out) {
  for (int i = 0; i < 3; ++i) {
    const ScreenVertex& a = *v[i];
    const ScreenVertex& b = *v[(i + 1) % 3];
    const std::int32_t dx = b.x - a.x, dy = b.y - a.y;
    // E(P) = dx (Py - ay) - dy (Px - ax): positive on the inside of a clockwise triangle.
    out.edgeA[i] = -dy;
    out.edgeB[i] = dx;
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);  // left edges run upward; top edges run rightward
    out.edgeC[i] = static_cast<std::int64_t>(dy) * a.x - static_cast<std::int64_t>(dx) * a.y - (topLeft ? 0 : 1);
  }
}

// The anchor pixel, and what every attribute plane is made of.
PlaneBasis SetAnchor(const ScreenVertex* const v[3], std::int64_t area, TriangleSetup& out) {
  out.anchorX = v[0]->x >> SubpixelBits;
  out.anchorY = v[0]->y >> SubpixelBits;
  PlaneBasis basis;
  const double x0 = v[0]->x / 16.0, y0 = v[0]->y / 16.0;
  basis.d1x = v[1]->x / 16.0 - x0, basis.d1y = v[1]->y / 16.0 - y0;
  basis.d2x = v[2]->x / 16.0 - x0, basis.d2y = v[2]->y / 16.0 - y0;
  basis.inverseArea = 256.0 / static_cast<double>(area);  // area is in 1/256 pixel^2
  basis.ox = out.anchorX - x0, basis.oy = out.anchorY - y0;  // anchor pixel's centre from vertex 0
  return basis;
}

// Plane of one attribute through three vertices, in the units given.
struct Gradient {
  double at, dx, dy;
};

Gradient Plane(const PlaneBasis& basis, double f0, double f1, double f2) {
  const double df1 = f1 - f0, df2 = f2 - f0;
  if (df1 == 0.0 && df2 == 0.0) return Gradient{f0, 0.0, 0.0};  // constant, such as the material's alpha
  Gradient g;
  g.dx = (df1 * basis.d2y - df2 * basis.d1y) * basis.inverseArea;
  g.dy = (df2 * basis.d1x - df1 * basis.d2x) * basis.inverseArea;
  g.at = f0 + g.dx * basis.ox + g.dy * basis.oy;
  return g;
}

// One colour channel's plane: constant where the channel is white or the
// block shades flat (from `flat`), else through the three vertices.
void SetColourPlane(PlaneU32& p, const PlaneBasis& basis, float c0, float c1, float c2, float flat,
                    bool constantWhite, bool flatShading) {
  if (constantWhite || flatShading) {
    const double value = constantWhite ? 1.0 : flat;
    p.at = FixedU32(value * ColourScale + ColourHalf);
    p.dx = p.dy = 0;
    return;
  }
  const Gradient g = Plane(basis, c0, c1, c2);
  p.at = FixedU32(g.at * ColourScale + ColourHalf);
  p.dx = FixedU32(g.dx * ColourScale);
  p.dy = FixedU32(g.dy * ColourScale);
}

// The diffuse colour planes, r, g, b and a, channel by channel.
void SetColourPlanes(const ScreenVertex* const v[3], const ScreenVertex& flatSource, const PlaneBasis& basis,
                     const RasterBlock& block, TriangleSetup& out) {
  const bool whiteColour = block.colourSource == StageSource::White;
  const bool whiteAlpha = block.alphaSource == StageSource::White;
  for (int c = 0; c < 4; ++c)
    SetColourPlane(out.colour[c], basis, v[0]->colour[c], v[1]->colour[c], v[2]->colour[c], flatSource.colour[c],
                   c == 3 ? whiteAlpha : whiteColour, block.flat);
}

void SetSpecularPlanes(const ScreenVertex* const v[3], const ScreenVertex& flatSource, const PlaneBasis& basis,
                       bool flatShading, TriangleExtras& extras) {
  for (int c = 0; c < 3; ++c)
    SetColourPlane(extras.specular[c], basis, v[0]->specular[c], v[1]->specular[c], v[2]->specular[c],
                   flatSource.specular[c], false, flatShading);
}

void SetDepthPlane(const ScreenVertex* const v[3], const PlaneBasis& basis, TriangleExtras& extras) {
  const Gradient g = Plane(basis, v[0]->z, v[1]->z, v[2]->z);
  constexpr double depthScale = 4294967296.0;
  extras.depth.at = FixedU64(g.at * depthScale);
  extras.depth.dx = FixedU64(g.dx * depthScale);
  extras.depth.dy = FixedU64(g.dy * depthScale);
}

// The perspective-correct texture planes (u / w, v / w, 1 / w) and the
// filter for the whole triangle; without a texture view, bilinear is off.
void SetTexturePlanes(const ScreenVertex* const v[3], const PlaneBasis& basis, std::int64_t area,
                      const SamplerState& sampler, const TextureView* texture, TriangleExtras& extras) {
  extras.linear = false;
  if (!texture) return;
  const float* q[3] = {&v[0]->inverseW, &v[1]->inverseW, &v[2]->inverseW};
  const Gradient gu = Plane(basis, v[0]->u * *q[0], v[1]->u * *q[1], v[2]->u * *q[2]);
  const Gradient gv = Plane(basis, v[0]->v * *q[0], v[1]->v * *q[1], v[2]->v * *q[2]);
  const Gradient gq = Plane(basis, *q[0], *q[1], *q[2]);
  const Gradient gs[3] = {gu, gv, gq};
  for (int k = 0; k < 3; ++k)
    extras.texture[k] = {static_cast<float>(gs[k].at), static_cast<float>(gs[k].dx), static_cast<float>(gs[k].dy)};
  // Minifying when the triangle covers more texels than pixels (judged
  // for the whole triangle, there being no mipmaps).
  const double texelArea = std::fabs((v[1]->u - v[0]->u) * (v[2]->v - v[0]->v) -
                                     (v[2]->u - v[0]->u) * (v[1]->v - v[0]->v)) *
                           texture->width * texture->height;
  const double pixelArea = static_cast<double>(area) / 256.0;
  extras.linear = texelArea > pixelArea ? sampler.linearMinify : sampler.linearMagnify;
}

}  // namespace

void BuildRasterBlock(RasterBlock& block, const DeviceState& state, bool depthBuffer, int textureSlot, RasterIsa isa) {
  const DWORD* rs = state.renderStates;
  block.viewport = state.viewport;
  BuildClipPlanes(block.clipPlanes, state.viewport);
  block.cullMode = rs[D3DRENDERSTATE_CULLMODE];
  block.flat = rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
  // FIXME: D3DZB_USEW (w-buffering) tests z like D3DZB_TRUE.
  block.depthTest = depthBuffer && rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE;
  block.depthWrite = block.depthTest && rs[D3DRENDERSTATE_ZWRITEENABLE] != FALSE;  // no z-buffering: no writes either
  block.depthFunction = rs[D3DRENDERSTATE_ZFUNC];
  block.dither = rs[D3DRENDERSTATE_DITHERENABLE] != FALSE;
  block.specular = rs[D3DRENDERSTATE_SPECULARENABLE] != FALSE;

  const DWORD* ts = state.stageStates[0];
  const bool texture = textureSlot >= 0;
  block.colourSource = Resolve(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], texture);
  block.alphaSource = ts[D3DTSS_COLOROP] == D3DTOP_DISABLE
                          ? StageSource::Diffuse  // a disabled stage passes colour and alpha through
                          : Resolve(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], texture);
  const auto reads = [](StageSource s) { return s == StageSource::Texture || s == StageSource::Modulate; };
  block.textured = texture && (reads(block.colourSource) || reads(block.alphaSource));
  block.textureSlot = block.textured ? textureSlot : -1;
  block.sampler.linearMagnify = ts[D3DTSS_MAGFILTER] == D3DTFG_LINEAR;
  block.sampler.linearMinify = ts[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
  block.sampler.addressU = ts[D3DTSS_ADDRESSU];
  block.sampler.addressV = ts[D3DTSS_ADDRESSV];
  block.isa = isa;
}

bool SetupTriangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                   const ScreenVertex& flatSource, const RasterBlock& block, std::uint32_t blockIndex,
                   const TextureView* texture, TriangleSetup& out, TriangleExtras& extras) {
  const ScreenVertex* v[3];
  std::int64_t area;
  if (!TurnClockwise(v0, v1, v2, v, area)) return false;
  if (!SetBounds(v, block.viewport, out)) return false;
  SetEdges(v, out);
  const PlaneBasis basis = SetAnchor(v, area, out);
  if (block.isa != RasterIsa::Portable && !block.flat && block.colourSource != StageSource::White) {
    SetGouraudColourPlanesSse2(v, basis, out);
    if (block.alphaSource == StageSource::White) SetColourPlane(out.colour[3], basis, 0, 0, 0, 0, true, false);
  } else {
    SetColourPlanes(v, flatSource, basis, block, out);
  }
  if (block.specular) SetSpecularPlanes(v, flatSource, basis, block.flat, extras);
  if (block.depthTest) SetDepthPlane(v, basis, extras);
  if (block.textured) SetTexturePlanes(v, basis, area, block.sampler, texture, extras);
  out.block = blockIndex;
  return true;
}
