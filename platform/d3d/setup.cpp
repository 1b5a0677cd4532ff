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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// the header). A NaN passes through.
double Limit(double value) {
  constexpr double limit = 4.0e18;
#if defined(__SSE2__)
  // maxsd/minsd return their second operand when either is a NaN, so
  // max(-limit, value) is value < -limit ? -limit : value exactly, and
  // min(limit, .) likewise; no branches.
  const __m128d low = _mm_max_sd(_mm_set_sd(-limit), _mm_set_sd(value));
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(limit), low));
#else
  return value < -limit ? -limit : (value > limit ? limit : value);
#endif
}

// Round to nearest (halves away from zero) without a library call:
// adding +-0.5 by the value's sign is the same addition (or subtraction)
// as choosing it by a comparison, and -0 and +0 both truncate to 0.
std::int64_t Round(double value) {
  const double limited = Limit(value);
  return static_cast<std::int64_t>(limited + std::copysign(0.5, limited));
}
std::uint32_t FixedU32(double value) { return static_cast<std::uint32_t>(Round(value)); }
#if defined(__SSE2__)
// FixedU32 of both lanes, by Round's steps.
void FixedU32Pair(__m128d value, std::uint32_t& low, std::uint32_t& high) {
  constexpr double limit = 4.0e18;
  const __m128d limited = _mm_min_pd(_mm_set1_pd(limit), _mm_max_pd(_mm_set1_pd(-limit), value));
  const __m128d rounded = _mm_add_pd(limited, _mm_or_pd(_mm_and_pd(limited, _mm_set1_pd(-0.0)), _mm_set1_pd(0.5)));
  low = static_cast<std::uint32_t>(static_cast<std::int64_t>(_mm_cvtsd_f64(rounded)));
  high = static_cast<std::uint32_t>(static_cast<std::int64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(rounded, rounded))));
}

// Two adjacent float channels as doubles.
__m128d LoadPair(const float* channels) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(channels))));
}
#endif
std::uint64_t FixedU64(double value) { return static_cast<std::uint64_t>(Round(value)); }

// Plane of one attribute through three vertices, in the units given.
struct Gradient {
  double at, dx, dy;
};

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

bool SetupTriangle(const ScreenVertex& v0, const ScreenVertex& v1In, const ScreenVertex& v2In,
                   const ScreenVertex& flatSource, const RasterBlock& block, std::uint32_t blockIndex,
                   const TextureView* texture, TriangleSetup& out, TriangleExtras& extras) {
  std::int64_t area = SignedArea(v0, v1In, v2In);
  if (area == 0) return false;
  const ScreenVertex* v[3] = {&v0, &v1In, &v2In};
  if (area < 0) {  // make every triangle clockwise so that inside means all edges >= 0
    std::swap(v[1], v[2]);
    area = -area;
  }

  // Pixels whose centres can be inside: centre 16 x within [min, max].
  const std::int32_t minXs = std::min({v[0]->x, v[1]->x, v[2]->x});
  const std::int32_t maxXs = std::max({v[0]->x, v[1]->x, v[2]->x});
  const std::int32_t minYs = std::min({v[0]->y, v[1]->y, v[2]->y});
  const std::int32_t maxYs = std::max({v[0]->y, v[1]->y, v[2]->y});
  const D3DVIEWPORT7& vp = block.viewport;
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
  {
    // At a pixel centre P of the widened box, |E(P)| <= |A| |Px - ax| +
    // |B| |Py - ay| + 1 for the edge's first vertex a, inside the vertices'
    // box; |A| and |B| are at most its height and width. A piece's range
    // check adds up to twice that: below 2^30 while 4 W H + 1 is, so for W
    // and H below 2^14.
    const std::int64_t width = std::int64_t{maxXs} - minXs + 16 * TriangleSetupMargin;
    const std::int64_t height = std::int64_t{maxYs} - minYs + 16 * TriangleSetupMargin;
    out.edgesFit32 = (width | height) < (std::int64_t{1} << 14);
  }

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

  out.anchorX = v[0]->x >> SubpixelBits;
  out.anchorY = v[0]->y >> SubpixelBits;
  const double x0 = v[0]->x / 16.0, y0 = v[0]->y / 16.0;
  const double d1x = v[1]->x / 16.0 - x0, d1y = v[1]->y / 16.0 - y0;
  const double d2x = v[2]->x / 16.0 - x0, d2y = v[2]->y / 16.0 - y0;
  const double inverseArea = 256.0 / static_cast<double>(area);  // area is in 1/256 pixel^2
  const double ox = out.anchorX - x0, oy = out.anchorY - y0;  // anchor pixel's centre from vertex 0
  const auto plane = [&](double f0, double f1, double f2) {
    const double df1 = f1 - f0, df2 = f2 - f0;
    Gradient g;
    if (df1 == 0.0 && df2 == 0.0) return Gradient{f0, 0.0, 0.0};  // constant, such as the material's alpha
    g.dx = (df1 * d2y - df2 * d1y) * inverseArea;
    g.dy = (df2 * d1x - df1 * d2x) * inverseArea;
    g.at = f0 + g.dx * ox + g.dy * oy;
    return g;
  };

  constexpr double colourScale = 255.0 * 16777216.0;
  constexpr double colourHalf = 8388608.0;
  const auto colourPlane = [&](PlaneU32& p, float c0, float c1, float c2, float flat, bool constantWhite) {
    if (constantWhite || block.flat) {
      const double value = constantWhite ? 1.0 : flat;
      p.at = FixedU32(value * colourScale + colourHalf);
      p.dx = p.dy = 0;
      return;
    }
    const Gradient g = plane(c0, c1, c2);
    p.at = FixedU32(g.at * colourScale + colourHalf);
    p.dx = FixedU32(g.dx * colourScale);
    p.dy = FixedU32(g.dy * colourScale);
  };
  const bool whiteColour = block.colourSource == StageSource::White;
  const bool whiteAlpha = block.alphaSource == StageSource::White;
#if defined(__SSE2__)
  if (!block.flat && !whiteColour) {
    // Gouraud colour, two channels at a time by plane's operations in its
    // order. A constant channel needs no exception here: its zero
    // gradients give plane's constant result exactly.
    const __m128d inverse = _mm_set1_pd(inverseArea), scale = _mm_set1_pd(colourScale);
    const __m128d a1x = _mm_set1_pd(d1x), a1y = _mm_set1_pd(d1y), a2x = _mm_set1_pd(d2x), a2y = _mm_set1_pd(d2y);
    PlaneU32 alpha;
    for (int c = 0; c < 4; c += 2) {
      const __m128d f0 = LoadPair(&v[0]->colour[c]);
      const __m128d df1 = _mm_sub_pd(LoadPair(&v[1]->colour[c]), f0);
      const __m128d df2 = _mm_sub_pd(LoadPair(&v[2]->colour[c]), f0);
      const __m128d dx = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(df1, a2y), _mm_mul_pd(df2, a1y)), inverse);
      const __m128d dy = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(df2, a1x), _mm_mul_pd(df1, a2x)), inverse);
      const __m128d at =
          _mm_add_pd(_mm_add_pd(f0, _mm_mul_pd(dx, _mm_set1_pd(ox))), _mm_mul_pd(dy, _mm_set1_pd(oy)));
      PlaneU32& second = c == 2 ? alpha : out.colour[1];
      FixedU32Pair(_mm_add_pd(_mm_mul_pd(at, scale), _mm_set1_pd(colourHalf)), out.colour[c].at, second.at);
      FixedU32Pair(_mm_mul_pd(dx, scale), out.colour[c].dx, second.dx);
      FixedU32Pair(_mm_mul_pd(dy, scale), out.colour[c].dy, second.dy);
    }
    if (whiteAlpha)
      colourPlane(out.colour[3], 0.0f, 0.0f, 0.0f, 0.0f, true);
    else
      out.colour[3] = alpha;
  } else
#endif
  {
    for (int c = 0; c < 3; ++c)
      colourPlane(out.colour[c], v[0]->colour[c], v[1]->colour[c], v[2]->colour[c], flatSource.colour[c], whiteColour);
    colourPlane(out.colour[3], v[0]->colour[3], v[1]->colour[3], v[2]->colour[3], flatSource.colour[3], whiteAlpha);
  }
  if (block.specular)
    for (int c = 0; c < 3; ++c)
      colourPlane(extras.specular[c], v[0]->specular[c], v[1]->specular[c], v[2]->specular[c], flatSource.specular[c],
                  false);

  if (block.depthTest) {
    const Gradient g = plane(v[0]->z, v[1]->z, v[2]->z);
    constexpr double depthScale = 4294967296.0;
    extras.depth.at = FixedU64(g.at * depthScale);
    extras.depth.dx = FixedU64(g.dx * depthScale);
    extras.depth.dy = FixedU64(g.dy * depthScale);
  }

  if (block.textured) extras.linear = false;
  if (block.textured && texture) {
    const float* q[3] = {&v[0]->inverseW, &v[1]->inverseW, &v[2]->inverseW};
    const Gradient gu = plane(v[0]->u * *q[0], v[1]->u * *q[1], v[2]->u * *q[2]);
    const Gradient gv = plane(v[0]->v * *q[0], v[1]->v * *q[1], v[2]->v * *q[2]);
    const Gradient gq = plane(*q[0], *q[1], *q[2]);
    const Gradient gs[3] = {gu, gv, gq};
    for (int k = 0; k < 3; ++k)
      extras.texture[k] = {static_cast<float>(gs[k].at), static_cast<float>(gs[k].dx), static_cast<float>(gs[k].dy)};
    // Minifying when the triangle covers more texels than pixels (judged
    // for the whole triangle, there being no mipmaps).
    const double texelArea = std::fabs((v[1]->u - v[0]->u) * (v[2]->v - v[0]->v) -
                                       (v[2]->u - v[0]->u) * (v[1]->v - v[0]->v)) *
                             texture->width * texture->height;
    const double pixelArea = static_cast<double>(area) / 256.0;
    extras.linear = texelArea > pixelArea ? block.sampler.linearMinify : block.sampler.linearMagnify;
  }
  out.block = blockIndex;
  return true;
}
