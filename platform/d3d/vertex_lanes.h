// vertex_lanes.h: transform and lighting of several vertices at once, one
// per lane, for any register width. `L` names the registers and their
// operations (four lanes with SSE2 in vertex_lanes_sse2.cpp, eight with AVX
// in vertex_lanes_avx.cpp); each file instantiates it with its own `L`
// only, so no copy compiled for one instruction set stands in for another.
//
// The same formula as ProcessVertex, lane by lane: every lane takes the
// same float operations in the same order (no fused multiply-adds; sqrt and
// division are exactly rounded in both), so the results are the same bits.
// Branches become lane masks; pow has no vector form and is taken per lane
// where a lane needs it.
//
// Needs: L::F (a register of floats), L::Lanes, and static Set1, Zero, Add,
// Sub, Mul, Div, Sqrt, CmpGt, CmpLe, And, AndNot, Or, Xor, Mask (the lanes'
// sign bits as an int), Load and Store (aligned).
#pragma once

#include <cmath>

#include <d3d.h>

#include "d3d/vertex_processing.h"

namespace vertex_lanes {

template <class L>
typename L::F Select(typename L::F mask, typename L::F yes, typename L::F no) {
  return L::Or(L::And(mask, yes), L::AndNot(mask, no));
}

template <class L>
typename L::F Dot3(const typename L::F a[3], const typename L::F b[3]) {
  return L::Add(L::Add(L::Mul(a[0], b[0]), L::Mul(a[1], b[1])), L::Mul(a[2], b[2]));
}

// Normalize3 lane by lane: left alone where the length is zero.
template <class L>
void Normalize(typename L::F v[3]) {
  const typename L::F lengthSquared = Dot3<L>(v, v);
  const typename L::F positive = L::CmpGt(lengthSquared, L::Zero());
  const typename L::F inverse = L::Div(L::Set1(1.0f), L::Sqrt(lengthSquared));
  for (int c = 0; c < 3; ++c) v[c] = Select<L>(positive, L::Mul(v[c], inverse), v[c]);
}

template <class L>
typename L::F Clamp01(typename L::F v) {
  const typename L::F r = Select<L>(L::CmpGt(L::Zero(), v), L::Zero(), v);
  return Select<L>(L::CmpGt(v, L::Set1(1.0f)), L::Set1(1.0f), r);
}

// std::pow in the lanes of `mask`; the other lanes keep `base`.
template <class L>
typename L::F PowLanes(typename L::F mask, typename L::F base, float exponent) {
  alignas(32) float b[L::Lanes];
  L::Store(b, base);
  const int bits = L::Mask(mask);
  for (int lane = 0; lane < L::Lanes; ++lane)
    if (bits & (1 << lane)) b[lane] = std::pow(b[lane], exponent);
  return L::Load(b);
}

// x * m0 + y * m1 + z * m2 (+ m3), in that order, for one column.
template <class L>
typename L::F Column3(typename L::F x, typename L::F y, typename L::F z, float m0, float m1, float m2) {
  return L::Add(L::Add(L::Mul(x, L::Set1(m0)), L::Mul(y, L::Set1(m1))), L::Mul(z, L::Set1(m2)));
}
template <class L>
typename L::F Column(typename L::F x, typename L::F y, typename L::F z, float m0, float m1, float m2, float m3) {
  return L::Add(Column3<L>(x, y, z, m0, m1, m2), L::Set1(m3));
}

// `in` holds x, y, z, nx, ny, nz, tu, tv of each lane's D3DVERTEX; `out`
// receives the ProcessedVertex fields x, y, z, w, r, g, b, a, sr, sg, sb, u, v.
template <class L>
void ProcessLanes(const VertexTransforms& transforms, const VertexLighting& lighting, const typename L::F in[8],
                  typename L::F out[13]) {
  using F = typename L::F;
  const D3DMATRIX& t = transforms.worldViewProjection;
  const D3DMATRIX& wv = transforms.worldView;
  const float(&nm)[3][3] = transforms.normalMatrix;
  const F x = in[0], y = in[1], z = in[2];
  out[0] = Column<L>(x, y, z, t._11, t._21, t._31, t._41);
  out[1] = Column<L>(x, y, z, t._12, t._22, t._32, t._42);
  out[2] = Column<L>(x, y, z, t._13, t._23, t._33, t._43);
  out[3] = Column<L>(x, y, z, t._14, t._24, t._34, t._44);
  out[11] = in[6];
  out[12] = in[7];
  const F zero = L::Zero(), one = L::Set1(1.0f);
  if (!lighting.enabled) {  // no vertex colours in D3DFVF_VERTEX: opaque white
    for (int f = 4; f < 8; ++f) out[f] = one;
    for (int f = 8; f < 11; ++f) out[f] = zero;
    return;
  }
  const F p[3] = {Column<L>(x, y, z, wv._11, wv._21, wv._31, wv._41),
                  Column<L>(x, y, z, wv._12, wv._22, wv._32, wv._42),
                  Column<L>(x, y, z, wv._13, wv._23, wv._33, wv._43)};
  const F nx = in[3], ny = in[4], nz = in[5];
  F n[3] = {Column3<L>(nx, ny, nz, nm[0][0], nm[1][0], nm[2][0]), Column3<L>(nx, ny, nz, nm[0][1], nm[1][1], nm[2][1]),
            Column3<L>(nx, ny, nz, nm[0][2], nm[1][2], nm[2][2])};
  if (lighting.normalize) Normalize<L>(n);

  F colour[3] = {L::Set1(lighting.base[0]), L::Set1(lighting.base[1]), L::Set1(lighting.base[2])};
  F specular[3] = {zero, zero, zero};
  F toEye[3] = {zero, zero, L::Set1(-1.0f)};  // a viewer at infinity looks along +z
  if (lighting.specular && lighting.localViewer) {
    for (int c = 0; c < 3; ++c) toEye[c] = L::Xor(p[c], L::Set1(-0.0f));  // flips the sign bit, as unary minus
    Normalize<L>(toEye);
  }
  const F all = L::CmpLe(zero, zero);

  for (DWORD k = 0; k < lighting.lightCount; ++k) {
    const CameraLight& light = lighting.lights[k];
    F l[3];
    F factor = one;  // attenuation x spot factor
    F active = all;  // lanes the light reaches
    if (light.type == D3DLIGHT_DIRECTIONAL) {
      for (int c = 0; c < 3; ++c) l[c] = L::Set1(light.toLight[c]);
    } else {
      for (int c = 0; c < 3; ++c) l[c] = L::Sub(L::Set1(light.position[c]), p[c]);
      const F distanceSquared = Dot3<L>(l, l);
      // Out of range: nothing at all, not even ambient.
      active = L::AndNot(L::CmpGt(distanceSquared, L::Set1(light.rangeSquared)), all);
      if (L::Mask(active) == 0) continue;
      const F distance = L::Sqrt(distanceSquared);
      const F positive = L::CmpGt(distance, zero);
      const F inverse = L::Div(one, distance);
      for (int c = 0; c < 3; ++c) l[c] = Select<L>(positive, L::Mul(l[c], inverse), l[c]);
      const F linear = L::Mul(L::Set1(light.attenuation[1]), distance);
      const F quadratic = L::Mul(L::Set1(light.attenuation[2]), distanceSquared);
      factor = L::Div(one, L::Add(L::Add(L::Set1(light.attenuation[0]), linear), quadratic));
      if (light.type == D3DLIGHT_SPOT) {
        const F axis[3] = {L::Set1(light.spotAxis[0]), L::Set1(light.spotAxis[1]), L::Set1(light.spotAxis[2])};
        const F rho = L::Xor(Dot3<L>(l, axis), L::Set1(-0.0f));
        const F cosPhi = L::Set1(light.cosHalfPhi), cosTheta = L::Set1(light.cosHalfTheta);
        active = L::AndNot(L::CmpLe(rho, cosPhi), active);  // outside the outer cone
        if (L::Mask(active) == 0) continue;
        const F penumbra = L::And(L::CmpLe(rho, cosTheta), active);
        if (L::Mask(penumbra) != 0) {
          F s = L::Div(L::Sub(rho, cosPhi), L::Sub(cosTheta, cosPhi));
          if (light.falloff != 1.0f) s = PowLanes<L>(penumbra, s, light.falloff);
          factor = Select<L>(penumbra, L::Mul(factor, s), factor);
        }
      }
    }
    for (int c = 0; c < 3; ++c)
      colour[c] = Select<L>(active, L::Add(colour[c], L::Mul(factor, L::Set1(light.ambient[c]))), colour[c]);
    const F nDotL = Dot3<L>(n, l);
    const F lit = L::AndNot(L::CmpLe(nDotL, zero), active);  // facing away: no diffuse, no highlight
    // Lanes facing away keep their colour by the masks below; skipping the
    // light when all lanes face away is only worth its unpredictable branch
    // when a highlight would follow.
    if (lighting.specular && L::Mask(lit) == 0) continue;
    const F scaled = L::Mul(factor, nDotL);
    for (int c = 0; c < 3; ++c)
      colour[c] = Select<L>(lit, L::Add(colour[c], L::Mul(scaled, L::Set1(light.diffuse[c]))), colour[c]);
    if (lighting.specular) {
      F h[3] = {L::Add(l[0], toEye[0]), L::Add(l[1], toEye[1]), L::Add(l[2], toEye[2])};
      Normalize<L>(h);
      const F nDotH = Dot3<L>(n, h);
      const F shiny = L::And(L::CmpGt(nDotH, zero), lit);
      if (L::Mask(shiny) != 0) {
        const F highlight = L::Mul(factor, PowLanes<L>(shiny, nDotH, lighting.power));
        for (int c = 0; c < 3; ++c)
          specular[c] =
              Select<L>(shiny, L::Add(specular[c], L::Mul(highlight, L::Set1(light.specular[c]))), specular[c]);
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    out[4 + c] = Clamp01<L>(colour[c]);
    out[8 + c] = Clamp01<L>(specular[c]);
  }
  out[7] = L::Set1(lighting.alpha);
}

}  // namespace vertex_lanes
