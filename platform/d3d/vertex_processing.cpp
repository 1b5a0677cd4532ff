// vertex_processing.cpp: transform and per-vertex lighting (Direct3D 7
// fixed function):
//   colour   = emissive + Ma x (Ga + sum Atten_i Spot_i La_i)
//            + sum Atten_i Spot_i max(N.L_i, 0) Md Ld_i, clamped to 0..1
//   specular = sum Atten_i Spot_i max(N.H_i, 0)^P Ms Ls_i (only when enabled)
//   alpha    = material diffuse alpha
// with Atten = 1 / (a0 + a1 d + a2 d^2) for positional lights within range.
#include "d3d/vertex_processing.h"

#include <algorithm>
#include <cmath>

namespace {

void Multiply(D3DMATRIX& out, const D3DMATRIX& a, const D3DMATRIX& b) {
  const float* pa = &a._11;
  const float* pb = &b._11;
  // The product is built in a local array and copied at the end, so `out` may be the same matrix
  // as `a` or `b`.
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[i * 4 + j] = pa[i * 4 + 0] * pb[0 * 4 + j] + pa[i * 4 + 1] * pb[1 * 4 + j] + pa[i * 4 + 2] * pb[2 * 4 + j] +
                     pa[i * 4 + 3] * pb[3 * 4 + j];
  float* po = &out._11;
  std::copy(r, r + 16, po);
}

void Normalize3(float v[3]) {
  const float lengthSquared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  // A zero vector stays zero instead of turning into NaN through 0 times infinity; callers rely on
  // that for lights without a direction and for a vertex at the eye.
  if (lengthSquared > 0.0f) {
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    v[0] *= inverse, v[1] *= inverse, v[2] *= inverse;
  }
}

// Direction (w = 0) through the upper 3x3 of a row-vector matrix.
void TransformDirection(float out[3], const D3DVECTOR& d, const D3DMATRIX& m) {
  out[0] = d.x * m._11 + d.y * m._21 + d.z * m._31;
  out[1] = d.x * m._12 + d.y * m._22 + d.z * m._32;
  out[2] = d.x * m._13 + d.y * m._23 + d.z * m._33;
}

// NaN fails both comparisons and comes back unchanged.
float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// Inverse transpose of the 3x3 part: the cofactor matrix over the
// determinant. A singular matrix keeps its own 3x3 (normals then collapse
// just as the positions do).
void NormalMatrix(float out[3][3], const D3DMATRIX& m) {
  const float a[3][3] = {{m._11, m._12, m._13}, {m._21, m._22, m._23}, {m._31, m._32, m._33}};
  float c[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the indices cyclically puts the cofactor's sign into the order of the products, so
      // no separate sign is needed: i = 0, j = 1 gives a[1][2] * a[2][0] - a[1][0] * a[2][2].
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      c[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  const float determinant = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
  // A uniform scale of 2 has cofactors of 4 and a determinant of 8, so the diagonal becomes 0.5.
  // Normals change length here, which is why the lighting has its normalize switch.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = determinant != 0.0f ? c[i][j] / determinant : a[i][j];
}

}  // namespace

void BuildVertexBlock(VertexBlock& block, const DeviceState& state, const LightSlot* lights, std::size_t lightCount) {
  BuildVertexTransforms(block.transforms, state);
  BuildVertexLighting(block.lighting, state, lights, lightCount);
}

// Vectors are rows, so world comes first and projection last. The normal matrix is taken from
// world times view, without the projection, because lighting is done in camera space.
void BuildVertexTransforms(VertexTransforms& transforms, const DeviceState& state) {
  D3DMATRIX worldView;
  Multiply(worldView, state.world, state.view);
  transforms.worldView = worldView;
  Multiply(transforms.worldViewProjection, worldView, state.projection);
  NormalMatrix(transforms.normalMatrix, worldView);
}

// Gathers all that lighting needs and that does not vary by vertex: lights are moved to camera
// space and their colours multiplied by the material's. The result therefore goes stale when the
// view, the material, the lights or one of the render states read here changes.
void BuildVertexLighting(VertexLighting& lighting, const DeviceState& state, const LightSlot* lights,
                         std::size_t lightCount) {
  const DWORD* rs = state.renderStates;
  lighting.enabled = rs[D3DRENDERSTATE_LIGHTING] != FALSE;
  lighting.specular = rs[D3DRENDERSTATE_SPECULARENABLE] != FALSE;
  lighting.localViewer = rs[D3DRENDERSTATE_LOCALVIEWER] != FALSE;
  lighting.normalize = rs[D3DRENDERSTATE_NORMALIZENORMALS] != FALSE;

  const D3DMATERIAL7& m = state.material;
  const D3DCOLOR ambient = rs[D3DRENDERSTATE_AMBIENT];
  // Each channel is a byte scaled to 0..1: an ambient of 0x00FF8000 gives 1.0, about 0.502 and 0.
  const float globalAmbient[3] = {static_cast<float>((ambient >> 16) & 0xFF) / 255.0f,
                                  static_cast<float>((ambient >> 8) & 0xFF) / 255.0f,
                                  static_cast<float>(ambient & 0xFF) / 255.0f};
  const float materialAmbient[3] = {m.ambient.r, m.ambient.g, m.ambient.b};
  const float materialDiffuse[3] = {m.diffuse.r, m.diffuse.g, m.diffuse.b};
  const float materialSpecular[3] = {m.specular.r, m.specular.g, m.specular.b};
  const float materialEmissive[3] = {m.emissive.r, m.emissive.g, m.emissive.b};
  // The part of the colour that no light affects. It is not clamped here, since ProcessVertex
  // clamps only the finished sum.
  for (int c = 0; c < 3; ++c) lighting.base[c] = materialEmissive[c] + materialAmbient[c] * globalAmbient[c];
  // Clamped once here, because ProcessVertex copies alpha to its output as it is.
  lighting.alpha = Clamp01(m.diffuse.a);
  lighting.power = m.power;

  lighting.lightCount = 0;
  // Slots are taken in index order until MaxActiveLights are in use, so later enabled lights are
  // left out. Absent and disabled slots do not count towards that limit.
  for (std::size_t index = 0; index < lightCount && lighting.lightCount < MaxActiveLights; ++index) {
    if (!lights[index].present || !lights[index].enabled) continue;
    const D3DLIGHT7& light = lights[index].light;
    CameraLight& out = lighting.lights[lighting.lightCount++];
    out = CameraLight{};
    out.type = light.dltType;
    const D3DVECTOR& p = light.dvPosition;
    const D3DMATRIX& v = state.view;
    // The position takes the view's translation row too, unlike the direction below, so that it
    // can be compared with the vertex's camera-space position.
    out.position[0] = p.x * v._11 + p.y * v._21 + p.z * v._31 + v._41;
    out.position[1] = p.x * v._12 + p.y * v._22 + p.z * v._32 + v._42;
    out.position[2] = p.x * v._13 + p.y * v._23 + p.z * v._33 + v._43;
    float direction[3];
    TransformDirection(direction, light.dvDirection, v);
    // Must come before the copies below: toLight and spotAxis are used in dot products as unit
    // vectors, so the length the caller gave the direction has no effect.
    Normalize3(direction);
    for (int c = 0; c < 3; ++c) {
      out.toLight[c] = -direction[c];
      out.spotAxis[c] = direction[c];
    }
    // Kept squared so that a vertex out of range is rejected before any square root is taken.
    out.rangeSquared = light.dvRange * light.dvRange;
    out.attenuation[0] = light.dvAttenuation0;
    out.attenuation[1] = light.dvAttenuation1;
    out.attenuation[2] = light.dvAttenuation2;
    // The angles span the whole cone, while the test measures from its axis, hence the half. A
    // theta of 60 degrees gives cos 30, about 0.866, and a phi of 90 degrees gives cos 45, about
    // 0.707: the wider cone has the smaller cosine.
    out.cosHalfTheta = std::cos(light.dvTheta * 0.5f);
    out.cosHalfPhi = std::cos(light.dvPhi * 0.5f);
    out.falloff = light.dvFalloff;
    const float la[3] = {light.dcvAmbient.r, light.dcvAmbient.g, light.dcvAmbient.b};
    const float ld[3] = {light.dcvDiffuse.r, light.dcvDiffuse.g, light.dcvDiffuse.b};
    const float ls[3] = {light.dcvSpecular.r, light.dcvSpecular.g, light.dcvSpecular.b};
    for (int c = 0; c < 3; ++c) {
      out.ambient[c] = la[c] * materialAmbient[c];
      out.diffuse[c] = ld[c] * materialDiffuse[c];
      out.specular[c] = ls[c] * materialSpecular[c];
    }
  }
}

namespace {

// One vertex: the reference for the four-at-once path below.
void ProcessVertex(const VertexTransforms& transforms, const VertexLighting& lighting, const D3DVERTEX& vertex,
                   ProcessedVertex& o) {
  const D3DMATRIX& t = transforms.worldViewProjection;
  const D3DMATRIX& wv = transforms.worldView;
  const float(&nm)[3][3] = transforms.normalMatrix;
  const float x = vertex.x, y = vertex.y, z = vertex.z;
  o.x = x * t._11 + y * t._21 + z * t._31 + t._41;
  o.y = x * t._12 + y * t._22 + z * t._32 + t._42;
  o.z = x * t._13 + y * t._23 + z * t._33 + t._43;
  o.w = x * t._14 + y * t._24 + z * t._34 + t._44;
  o.u = vertex.tu;
  o.v = vertex.tv;
  // Set before the early return, so an unlit vertex also leaves with no specular.
  o.sr = o.sg = o.sb = 0.0f;
  if (!lighting.enabled) {  // no vertex colours in D3DFVF_VERTEX: opaque white
    o.r = o.g = o.b = o.a = 1.0f;
    return;
  }

  const float p[3] = {x * wv._11 + y * wv._21 + z * wv._31 + wv._41, x * wv._12 + y * wv._22 + z * wv._32 + wv._42,
                      x * wv._13 + y * wv._23 + z * wv._33 + wv._43};
  float n[3] = {vertex.nx * nm[0][0] + vertex.ny * nm[1][0] + vertex.nz * nm[2][0],
                vertex.nx * nm[0][1] + vertex.ny * nm[1][1] + vertex.nz * nm[2][1],
                vertex.nx * nm[0][2] + vertex.ny * nm[1][2] + vertex.nz * nm[2][2]};
  if (lighting.normalize) Normalize3(n);

  float colour[3] = {lighting.base[0], lighting.base[1], lighting.base[2]};
  float specular[3] = {0.0f, 0.0f, 0.0f};
  float toEye[3] = {0.0f, 0.0f, -1.0f};  // a viewer at infinity looks along +z
  if (lighting.specular && lighting.localViewer) {
    // The eye is the origin of camera space, so the vector towards it is the negated position.
    toEye[0] = -p[0], toEye[1] = -p[1], toEye[2] = -p[2];
    Normalize3(toEye);
  }

  for (DWORD k = 0; k < lighting.lightCount; ++k) {
    const CameraLight& light = lighting.lights[k];
    float l[3];
    float factor = 1.0f;  // attenuation x spot factor
    if (light.type == D3DLIGHT_DIRECTIONAL) {
      l[0] = light.toLight[0], l[1] = light.toLight[1], l[2] = light.toLight[2];
    } else {
      l[0] = light.position[0] - p[0], l[1] = light.position[1] - p[1], l[2] = light.position[2] - p[2];
      const float distanceSquared = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
      if (distanceSquared > light.rangeSquared) continue;  // out of range: nothing at all, not even ambient
      const float distance = std::sqrt(distanceSquared);
      // A vertex exactly at the light keeps a zero `l`; nDotL is then 0 and the light adds only
      // its ambient part.
      if (distance > 0.0f) {
        const float inverse = 1.0f / distance;
        l[0] *= inverse, l[1] *= inverse, l[2] *= inverse;
      }
      // With attenuation 1, 0, 0.25 and a distance of 2 this is 1 / (1 + 0 + 1) = 0.5.
      factor = 1.0f / (light.attenuation[0] + light.attenuation[1] * distance +
                       light.attenuation[2] * distanceSquared);
      if (light.type == D3DLIGHT_SPOT) {
        // `l` points to the light and the axis away from it, so the negated product is the cosine
        // of the angle between the axis and the ray to the vertex.
        const float rho = -(l[0] * light.spotAxis[0] + l[1] * light.spotAxis[1] + l[2] * light.spotAxis[2]);
        if (rho <= light.cosHalfPhi) continue;  // outside the outer cone
        if (rho <= light.cosHalfTheta) {
          // Both tests have passed, so cosHalfTheta is above cosHalfPhi and the divisor is
          // positive. With cosines 0.5 and 0.9, a rho of 0.7 gives 0.5, and a falloff of 2 makes
          // that 0.25.
          const float t = (rho - light.cosHalfPhi) / (light.cosHalfTheta - light.cosHalfPhi);
          factor *= light.falloff == 1.0f ? t : std::pow(t, light.falloff);
        }
      }
    }
    // Added before the facing test, so surfaces turned away from the light still receive its
    // ambient part.
    for (int c = 0; c < 3; ++c) colour[c] += factor * light.ambient[c];
    const float nDotL = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
    if (nDotL <= 0.0f) continue;  // facing away: no diffuse, no highlight
    // The products are taken left to right, as ProcessLanes does with its `scaled`; regrouping
    // them in one place only could change the last bits and break the match between the paths.
    for (int c = 0; c < 3; ++c) colour[c] += factor * nDotL * light.diffuse[c];
    if (lighting.specular) {
      // The half vector needs no division by two, as it is normalized next. If `l` and toEye
      // cancel out it stays zero, and nDotH then gives no highlight.
      float h[3] = {l[0] + toEye[0], l[1] + toEye[1], l[2] + toEye[2]};
      Normalize3(h);
      const float nDotH = n[0] * h[0] + n[1] * h[1] + n[2] * h[2];
      if (nDotH > 0.0f) {
        const float highlight = factor * std::pow(nDotH, lighting.power);
        for (int c = 0; c < 3; ++c) specular[c] += highlight * light.specular[c];
      }
    }
  }
  // Clamping waits until every light has been added, so 0.7 and 0.6 from two lights end as 1, and
  // a light with negative colour can still lower a sum that passed 1.
  o.r = Clamp01(colour[0]);
  o.g = Clamp01(colour[1]);
  o.b = Clamp01(colour[2]);
  o.a = lighting.alpha;
  o.sr = Clamp01(specular[0]);
  o.sg = Clamp01(specular[1]);
  o.sb = Clamp01(specular[2]);
}

}  // namespace

// Vertices do not depend on each other, so any split into calls gives the same results; a count of
// 0 writes nothing.
void ProcessVertices(const VertexTransforms& transforms, const VertexLighting& lighting, const D3DVERTEX* in,
                     std::size_t count, ProcessedVertex* out) {
  for (std::size_t i = 0; i < count; ++i) ProcessVertex(transforms, lighting, in[i], out[i]);
}
