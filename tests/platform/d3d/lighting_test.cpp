// lighting_test.cpp: vertex colours against the fixed-function lighting
// formula, computed here independently for each case:
//   colour = Me + Ma (Ga + sum Att Spot La) + sum Att Spot max(N.L, 0) Md Ld
//   Att = 1 / (a0 + a1 d + a2 d^2), nothing at all beyond the range
// and one lit vertex followed through the whole device to its pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "d3d/raster_isa.h"
#include "d3d/render_state.h"
#include "d3d/vertex_lanes_avx.h"
#include "d3d/vertex_lanes_sse2.h"
#include "d3d/vertex_processing.h"
#include "d3d_test_support.h"

namespace {

// Double precision on the expected side keeps its own rounding far below the 1e-5 that the
// comparisons with the float pipeline allow.
struct Vec {
  double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Scale(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// A zero vector has no direction: 1 / 0 is infinite and infinity times 0 gives NaN in every
// component. The caller has to pass a non-zero vector or be able to absorb the NaN, as Formula
// does for a vertex at the eye.
Vec Unit(Vec a) { return Scale(a, 1.0 / std::sqrt(Dot(a, a))); }

// Both colours are already clamped to 0..1 and still separate, because ProcessedVertex carries
// them apart too; only the whole-device test over the case table adds them.
struct Expected {
  double r, g, b;
  double sr = 0, sg = 0, sb = 0;
};

// Everything not passed in stays zero, including the light's ambient and specular colours. Callers
// build the other lights from this one, for example a spot by changing the type and then filling
// in direction, cone angles and falloff.
D3DLIGHT7 PointLight(Vec position, float range, float a0, float a1, float a2, float r, float g, float b) {
  D3DLIGHT7 light = {};
  light.dltType = D3DLIGHT_POINT;
  light.dvPosition.x = static_cast<float>(position.x);
  light.dvPosition.y = static_cast<float>(position.y);
  light.dvPosition.z = static_cast<float>(position.z);
  light.dvRange = range;
  light.dvAttenuation0 = a0, light.dvAttenuation1 = a1, light.dvAttenuation2 = a2;
  light.dcvDiffuse.r = r, light.dcvDiffuse.g = g, light.dcvDiffuse.b = b;
  return light;
}

// The formula, straight from its statement, for one world-space vertex
// with an identity view (world and camera space agree).
Expected Formula(const std::vector<D3DLIGHT7>& lights, const D3DMATERIAL7& m, D3DCOLOR ambient, Vec p, Vec n,
                 bool specular, bool localViewer) {
  // The colour is packed as 0xRRGGBB, so 0x404040 becomes 64 / 255 = 0.251 in each channel; the
  // top byte is ignored.
  const double ga[3] = {((ambient >> 16) & 0xFF) / 255.0, ((ambient >> 8) & 0xFF) / 255.0, (ambient & 0xFF) / 255.0};
  const double ma[3] = {m.ambient.r, m.ambient.g, m.ambient.b};
  const double md[3] = {m.diffuse.r, m.diffuse.g, m.diffuse.b};
  const double ms[3] = {m.specular.r, m.specular.g, m.specular.b};
  // The global ambient is the starting value, so the material's ambient multiplies it and the
  // lights' ambient together, once, after the loop.
  double ambientSum[3] = {ga[0], ga[1], ga[2]};
  double diffuse[3] = {0, 0, 0}, highlight[3] = {0, 0, 0};
  for (const D3DLIGHT7& light : lights) {
    Vec l;
    double att = 1.0, spot = 1.0;
    if (light.dltType == D3DLIGHT_DIRECTIONAL) {
      // dvDirection is the way the light travels, while the formula needs the vector from the
      // vertex towards the light, hence the -1. Range and attenuation do not apply here, so att
      // and spot stay 1.
      l = Unit(Scale({light.dvDirection.x, light.dvDirection.y, light.dvDirection.z}, -1.0));
    } else {
      const Vec toLight = Sub({light.dvPosition.x, light.dvPosition.y, light.dvPosition.z}, p);
      const double d = std::sqrt(Dot(toLight, toLight));
      // Skipping the whole light drops its ambient share as well as its diffuse and specular. A
      // vertex at exactly the range is still lit.
      if (d > light.dvRange) continue;
      // Needs d above 0, so a case must not put its vertex at the position of a point or spot
      // light.
      l = Scale(toLight, 1.0 / d);
      // The result is not limited to 1. The paddle light at distance 13 gives 1 / (0.03 * 13) =
      // 2.56; times N.L = 12 / 13 and the red 0.5 that is 1.18, which only the final clamp brings
      // down to 1.
      att = 1.0 / (light.dvAttenuation0 + light.dvAttenuation1 * d + light.dvAttenuation2 * d * d);
      if (light.dltType == D3DLIGHT_SPOT) {
        // Here l points from the vertex to the light, so it is turned round to compare with the
        // spot's axis. rho is the cosine of the angle off that axis, and a larger rho means closer
        // to it.
        const double rho = Dot(Scale(l, -1.0), Unit({light.dvDirection.x, light.dvDirection.y, light.dvDirection.z}));
        // dvTheta and dvPhi are full cone angles in radians; the cosine to compare with is that of
        // half the angle.
        const double cosTheta = std::cos(light.dvTheta / 2.0), cosPhi = std::cos(light.dvPhi / 2.0);
        // Full light inside the inner cone, none from the outer cone outwards, and between them a
        // ramp from 0 to 1 bent by the falloff exponent. Testing both ends first keeps the base of
        // pow within 0..1.
        spot = rho > cosTheta ? 1.0 : rho <= cosPhi ? 0.0 : std::pow((rho - cosPhi) / (cosTheta - cosPhi), light.dvFalloff);
      }
    }
    const double la[3] = {light.dcvAmbient.r, light.dcvAmbient.g, light.dcvAmbient.b};
    const double ld[3] = {light.dcvDiffuse.r, light.dcvDiffuse.g, light.dcvDiffuse.b};
    const double ls[3] = {light.dcvSpecular.r, light.dcvSpecular.g, light.dcvSpecular.b};
    const double nl = std::max(0.0, Dot(n, l));
    // The view is the identity, so the eye is at the origin and -p points to it. With the viewer
    // at infinity the direction is the same for all vertices, back along the camera's +z axis. A
    // vertex at the origin with a local viewer makes v, and then h, NaN.
    const Vec v = localViewer ? Unit(Scale(p, -1.0)) : Vec{0, 0, -1};
    const Vec h = Unit({l.x + v.x, l.y + v.y, l.z + v.z});
    // A surface turned away from the light gets no highlight, whatever N.H would be. The order of
    // the arguments to std::max matters: comparing 0.0 with NaN is false, so the first argument,
    // 0.0, is returned and a NaN half vector ends here.
    const double nh = nl > 0 ? std::max(0.0, Dot(n, h)) : 0.0;
    for (int c = 0; c < 3; ++c) {
      ambientSum[c] += att * spot * la[c];
      diffuse[c] += att * spot * nl * ld[c];
      highlight[c] += specular ? att * spot * std::pow(nh, m.power) * ls[c] : 0.0;
    }
  }
  const double me[3] = {m.emissive.r, m.emissive.g, m.emissive.b};
  double out[6];
  for (int c = 0; c < 3; ++c) {
    // Clamping waits until all the lights are summed; clamping per light would change cases in
    // which several add up. Diffuse and specular are clamped separately, each to its own 0..1.
    out[c] = std::clamp(me[c] + ma[c] * ambientSum[c] + md[c] * diffuse[c], 0.0, 1.0);
    out[3 + c] = std::clamp(ms[c] * highlight[c], 0.0, 1.0);
  }
  return {out[0], out[1], out[2], out[3], out[4], out[5]};
}

// The last two members have defaults, so a case that does not concern specular can end its
// initialiser at the normal.
struct LightingCase {
  const char* what;
  std::vector<D3DLIGHT7> lights;
  D3DMATERIAL7 material;
  D3DCOLOR ambient;
  Vec position, normal;
  bool specular = false;
  bool localViewer = true;
};

// The diffuse alpha of 0.75 differs from both 0 and 1, so the alpha check can tell the material's
// value from a light's zero alpha or a plain opaque one. Specular, emissive and power stay zero
// until a case sets them.
D3DMATERIAL7 Mat(double dr, double dg, double db, double ar, double ag, double ab) {
  D3DMATERIAL7 m = {};
  m.diffuse.r = float(dr), m.diffuse.g = float(dg), m.diffuse.b = float(db), m.diffuse.a = 0.75f;
  m.ambient.r = float(ar), m.ambient.g = float(ag), m.ambient.b = float(ab);
  return m;
}

// Two tests share this table, so a new case has to suit both. The whole-device test maps x, y and
// z from -20..20 into the view and draws a triangle reaching 4 units right and 4 down from the
// position; that must stay on the target.
std::vector<LightingCase> Cases() {
  std::vector<LightingCase> cases;
  const Vec origin{0, 0, 0}, up{0, 1, 0};
  // The saver's paddle light: range 80, linear attenuation 0.03, diffuse alpha 0.
  cases.push_back({"paddle light 13 units away", {PointLight({5, 12, 0}, 80, 0, 0.03f, 0, 0.5f, 0, 0)},
                   Mat(1, 1, 1, 0.2, 0.2, 0.2), 0x404040, origin, up});
  // Distance 4 plays no part with only a0 = 2: the attenuation is 0.5 and N.L is 1, which gives
  // (0.5, 0.25, 0.125).
  cases.push_back({"constant attenuation", {PointLight({0, 4, 0}, 100, 2, 0, 0, 1, 1, 1)}, Mat(1, 0.5, 0.25, 0, 0, 0),
                   0, origin, up});
  // The 3-4-5 triangle keeps the sum simple: d = 5, attenuation 1 / (1 + 0.04 * 25) = 0.5, N.L = 4
  // / 5, so 0.4 in each channel.
  cases.push_back({"quadratic attenuation", {PointLight({3, 4, 0}, 100, 1, 0, 0.04f, 1, 1, 1)},
                   Mat(1, 1, 1, 0, 0, 0), 0, origin, up});
  D3DLIGHT7 withAmbient = PointLight({0, 10, 0}, 20, 0, 0.1f, 0, 0.2f, 0.4f, 0.6f);
  withAmbient.dcvAmbient.r = 0.5f, withAmbient.dcvAmbient.g = 0.25f, withAmbient.dcvAmbient.b = 1.0f;
  cases.push_back({"light ambient attenuated too", {withAmbient}, Mat(1, 1, 1, 0.5, 0.5, 0.5), 0x202020, origin, up});
  // The vertex is 10 units from the light, just beyond 9.99. What remains is the global ambient
  // times the material's, 32 / 255 * 0.5 = 0.063.
  D3DLIGHT7 farAway = withAmbient;
  farAway.dvRange = 9.99f;
  cases.push_back({"just out of range: not even its ambient", {farAway}, Mat(1, 1, 1, 0.5, 0.5, 0.5), 0x202020, origin,
                   up});
  // N.L is -1 and is held at 0, which removes the diffuse part, while the light's ambient still
  // counts because it does not depend on the normal.
  cases.push_back({"facing away: ambient only", {withAmbient}, Mat(1, 1, 1, 0.5, 0.5, 0.5), 0x202020, origin,
                   {0, -1, 0}});
  // The position (7, -3, 2) must make no difference to this light. N.L is 5 / (sqrt(5) *
  // sqrt(5.25)) = 0.976, so red comes to 0.8 * 0.976 = 0.781.
  D3DLIGHT7 directional = {};
  directional.dltType = D3DLIGHT_DIRECTIONAL;
  directional.dvDirection = {{-1.0f}, {-2.0f}, {0.5f}};
  directional.dcvDiffuse.r = 0.8f, directional.dcvDiffuse.g = 0.6f, directional.dcvDiffuse.b = 0.4f;
  cases.push_back({"directional", {directional}, Mat(1, 1, 1, 0, 0, 0), 0x102030, {7, -3, 2}, Unit({1, 2, 0})});
  // The light hangs 10 units above the origin and points straight down, so moving the vertex along
  // x alone moves it through the cones. Full light needs rho above cos 0.2 = 0.980, and none is
  // left at cos 0.6 = 0.825 or below.
  D3DLIGHT7 spot = PointLight({0, 10, 0}, 50, 1, 0, 0, 1, 1, 1);
  spot.dltType = D3DLIGHT_SPOT;
  spot.dvDirection = {{0.0f}, {-1.0f}, {0.0f}};
  spot.dvTheta = 0.4f, spot.dvPhi = 1.2f, spot.dvFalloff = 1.0f;
  cases.push_back({"spot inside the inner cone", {spot}, Mat(1, 1, 1, 0, 0, 0), 0, {0.5, 0, 0}, up});
  // At x = 4, rho = 10 / sqrt(116) = 0.928, which is 0.667 of the way from the outer cosine to the
  // inner. Times N.L, also 0.928, that gives 0.619; with falloff 2 the factor is 0.444 and the
  // result 0.413.
  cases.push_back({"spot between the cones", {spot}, Mat(1, 1, 1, 0, 0, 0), 0, {4, 0, 0}, up});
  D3DLIGHT7 sharper = spot;
  sharper.dvFalloff = 2.0f;
  cases.push_back({"spot between the cones, falloff 2", {sharper}, Mat(1, 1, 1, 0, 0, 0), 0, {4, 0, 0}, up});
  // At x = 9, rho = 10 / sqrt(181) = 0.743 is below the outer cosine, so the spot factor is 0. The
  // material has no ambient either, and the result is black.
  cases.push_back({"spot outside the outer cone", {spot}, Mat(1, 1, 1, 0, 0, 0), 0x080808, {9, 0, 0}, up});
  // Red is 0.9 from the first light plus 0.9 * 0.707 = 0.636 from the second, clamped from 1.536
  // to 1. Green stays under the limit at 0.341, so the clamp has to work per channel.
  cases.push_back({"two lights clamp at 1",
                   {PointLight({0, 1, 0}, 10, 1, 0, 0, 0.9f, 0.2f, 0), PointLight({1, 1, 0}, 10, 1, 0, 0, 0.9f, 0.2f, 0)},
                   Mat(1, 1, 1, 0, 0, 0), 0, origin, up});
  D3DLIGHT7 shiny = PointLight({2, 6, -3}, 50, 1, 0, 0, 0.5f, 0.5f, 0.5f);
  shiny.dcvSpecular.r = 1.0f, shiny.dcvSpecular.g = 0.5f, shiny.dcvSpecular.b = 0.25f;
  D3DMATERIAL7 glossy = Mat(0.5, 0.5, 0.5, 0, 0, 0);
  glossy.specular.r = glossy.specular.g = glossy.specular.b = 1.0f;
  glossy.power = 8.0f;
  cases.push_back({"specular, local viewer", {shiny}, glossy, 0, {0, 0, 10}, up, true, true});
  cases.push_back({"specular, viewer at infinity", {shiny}, glossy, 0, {0, 0, 10}, up, true, false});
  cases.push_back({"specular off", {shiny}, glossy, 0, {0, 0, 10}, up, false, true});
  // With black diffuse and ambient the global 0x404040 adds nothing, and the emissive colour must
  // come out unchanged.
  D3DMATERIAL7 glowing = Mat(0, 0, 0, 0, 0, 0);
  glowing.emissive.r = 0.25f, glowing.emissive.g = 0.5f, glowing.emissive.b = 0.75f;
  cases.push_back({"emissive without lights", {}, glowing, 0x404040, origin, up});
  return cases;
}

TEST(VertexLighting, MatchesTheFixedFunctionFormula) {
  for (const LightingCase& c : Cases()) {
    DeviceState state;
    SetDefaultDeviceState(state, false, 64, 64);
    state.material = c.material;
    state.renderStates[D3DRENDERSTATE_AMBIENT] = c.ambient;
    state.renderStates[D3DRENDERSTATE_SPECULARENABLE] = c.specular;
    state.renderStates[D3DRENDERSTATE_LOCALVIEWER] = c.localViewer;
    std::vector<LightSlot> slots;
    for (const D3DLIGHT7& light : c.lights) slots.push_back({light, true, true});
    // For a case with lights this is a second copy of its first one, so code that ignored the
    // enabled flag would count that light twice.
    slots.push_back({c.lights.empty() ? DefaultLight() : c.lights[0], true, false});  // present but disabled: no effect
    VertexBlock block;
    BuildVertexBlock(block, state, slots.data(), slots.size());
    // The pipeline gets the position and normal rounded to float while Formula keeps the doubles;
    // the tolerance below covers that difference as well.
    const D3DVERTEX in = Vertex(float(c.position.x), float(c.position.y), float(c.position.z), 0, 0,
                                float(c.normal.x), float(c.normal.y), float(c.normal.z));
    ProcessedVertex out;
    ProcessVertices(block, &in, 1, &out);
    const Expected e = Formula(c.lights, c.material, c.ambient, c.position, c.normal, c.specular, c.localViewer);
    EXPECT_NEAR(out.r, e.r, 1e-5) << c.what;
    EXPECT_NEAR(out.g, e.g, 1e-5) << c.what;
    EXPECT_NEAR(out.b, e.b, 1e-5) << c.what;
    EXPECT_NEAR(out.sr, e.sr, 1e-5) << c.what;
    EXPECT_NEAR(out.sg, e.sg, 1e-5) << c.what;
    EXPECT_NEAR(out.sb, e.sb, 1e-5) << c.what;
    EXPECT_FLOAT_EQ(out.a, 0.75f) << c.what;  // alpha is the material's diffuse alpha
  }
}

// Lighting happens in camera space: moving the camera and the world
// together changes nothing, and normals follow the world transform.
TEST(VertexLighting, CameraSpaceMatchesWorldSpace) {
  const D3DLIGHT7 light = PointLight({10, 20, 5}, 100, 0.5f, 0.02f, 0.001f, 1, 0.8f, 0.6f);
  DeviceState state;
  SetDefaultDeviceState(state, false, 64, 64);
  state.material = Mat(1, 1, 1, 0.3, 0.3, 0.3);
  state.renderStates[D3DRENDERSTATE_AMBIENT] = 0x303030;
  // World: a quarter turn about z, then a move; view: a move and a turn about y.
  D3DMATRIX world = IdentityMatrix();
  // Vectors are rows here, so x' = -y + 3 and y' = x - 2. The vertex (1, 2, 0) goes to (1, -1, 7),
  // the position handed to Formula below; the normal takes the turn but not the move.
  world._11 = 0, world._12 = 1, world._21 = -1, world._22 = 0;
  world._41 = 3, world._42 = -2, world._43 = 7;
  D3DMATRIX view = IdentityMatrix();
  // The view is only a rotation and a move, which keep distances and angles. That is why lighting
  // in camera space has to equal the world-space formula; a scale in this matrix would break the
  // comparison.
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  view._11 = c, view._13 = -s, view._31 = s, view._33 = c;
  view._41 = -4, view._42 = 1, view._43 = 30;
  state.world = world;
  state.view = view;
  LightSlot slot{light, true, true};
  VertexBlock block;
  BuildVertexBlock(block, state, &slot, 1);
  const D3DVERTEX in = Vertex(1, 2, 0, 0, 0, 1, 0, 0);  // normal +x turns into +y
  ProcessedVertex out;
  ProcessVertices(block, &in, 1, &out);
  // Formula assumes an identity view, yet may be used with this one because specular is off: the
  // eye's position enters the highlight alone.
  const Expected e = Formula({light}, state.material, 0x303030, {3 - 2, -2 + 1, 7}, {0, 1, 0}, false, true);
  EXPECT_NEAR(out.r, e.r, 1e-5);
  EXPECT_NEAR(out.g, e.g, 1e-5);
  EXPECT_NEAR(out.b, e.b, 1e-5);
}

// The lane paths light four vertices at a time (SSE2) or eight (AVX); every
// vertex must come out with the same bits as when it is lit alone, for each
// kind of light, in and out of range and cone, facing towards and away.
TEST(VertexLighting, ManyVerticesAtOnceMatchOneAtATime) {
  if (!RasterIsaRuns(RasterIsa::Sse2)) GTEST_SKIP() << "no lane path runs on this processor";
  D3DLIGHT7 spot = PointLight({0, 8, 0}, 30, 1, 0.05f, 0.002f, 0.9f, 0.7f, 0.5f);
  spot.dltType = D3DLIGHT_SPOT;
  spot.dvDirection.x = 0.2f, spot.dvDirection.y = -1, spot.dvDirection.z = 0.1f;
  spot.dvTheta = 0.5f, spot.dvPhi = 1.2f, spot.dvFalloff = 2.5f;
  spot.dcvSpecular.r = spot.dcvSpecular.g = spot.dcvSpecular.b = 1;
  D3DLIGHT7 flatSpot = spot;
  flatSpot.dvFalloff = 1.0f;
  flatSpot.dvPosition.x = -3;
  D3DLIGHT7 sun = {};
  sun.dltType = D3DLIGHT_DIRECTIONAL;
  sun.dvDirection.x = 0.3f, sun.dvDirection.y = -0.8f, sun.dvDirection.z = 0.5f;
  sun.dcvDiffuse.r = 0.4f, sun.dcvDiffuse.g = 0.5f, sun.dcvDiffuse.b = 0.6f;
  sun.dcvAmbient.r = sun.dcvAmbient.g = sun.dcvAmbient.b = 0.1f;
  sun.dcvSpecular.r = 0.5f;
  // The range of 6 splits the vertices within one run: those near x = 5 are reached, those near x
  // = -5 are at least 9 units away. Lanes of one group can therefore need different answers.
  D3DLIGHT7 lamp = PointLight({4, 2, -3}, 6, 0.5f, 0.1f, 0.01f, 1, 0.9f, 0.8f);  // short range
  lamp.dcvAmbient.g = 0.3f;
  lamp.dcvSpecular.b = 0.7f;
  const std::vector<LightSlot> slots = {{spot, true, true}, {flatSpot, true, true}, {sun, true, true},
                                        {lamp, true, true}};
  std::vector<D3DVERTEX> in;
  for (int i = 0; i < 67; ++i) {
    // Two unrelated steps spread the vertices round an ellipse, with normals pointing in many
    // directions. The normals are not of unit length, so the normalising state in the variants has
    // something to do.
    const float a = 0.37f * static_cast<float>(i), b = 0.91f * static_cast<float>(i);
    in.push_back(Vertex(5 * std::cos(a), std::sin(b) - 0.5f, 4 * std::sin(a), 0.1f * a, 0.2f * b, std::cos(b),
                        std::sin(a), std::cos(a + b)));
  }
  in[5] = Vertex(0, 8, 0, 0, 0, 0, 1, 0);  // at the spot light's position
  // Normalising this one meets a length of zero, and the lane paths must treat it exactly as the
  // single-vertex path does.
  in[9] = Vertex(1, 1, 1, 0, 0, 0, 0, 0);  // no normal at all
  // The variant is three bits: 1 turns specular on, 2 the local viewer, 4 leaves the normals as
  // they are and lowers the power from 6.5 to 1. Variant 5, for example, is specular with the
  // viewer at infinity, raw normals and power 1.
  for (int variant = 0; variant < 8; ++variant) {
    DeviceState state;
    SetDefaultDeviceState(state, false, 64, 64);
    state.material = Mat(0.8, 0.6, 0.4, 0.3, 0.2, 0.1);
    state.material.specular.r = state.material.specular.g = state.material.specular.b = 1;
    state.material.power = (variant & 4) ? 1.0f : 6.5f;
    state.renderStates[D3DRENDERSTATE_AMBIENT] = 0x203040;
    state.renderStates[D3DRENDERSTATE_SPECULARENABLE] = (variant & 1) ? TRUE : FALSE;
    state.renderStates[D3DRENDERSTATE_LOCALVIEWER] = (variant & 2) ? TRUE : FALSE;
    state.renderStates[D3DRENDERSTATE_NORMALIZENORMALS] = (variant & 4) ? FALSE : TRUE;
    // Stretching x alone changes both the length and the direction of the normals on their way
    // through the world transform.
    state.world._41 = 0.5f, state.world._11 = 1.5f;
    state.view._43 = 10;
    VertexBlock block;
    BuildVertexBlock(block, state, slots.data(), slots.size());
#if QUORVELLAN_D3D_SSE2
    std::vector<ProcessedVertex> alone(in.size());
    // The reference is made with a count of one per call, so there are no neighbouring vertices to
    // group with.
    for (std::size_t i = 0; i < in.size(); ++i) ProcessVertices(block, &in[i], 1, &alone[i]);
    // Lane l of field f against field f of the vertex alone, f in
    // ProcessedVertex's order.
    const auto expectLanes = [&](const VertexLanes& lanes, std::size_t first, const char* path) {
      for (std::size_t l = 0; l < 4; ++l) {
        // Reads the vertex as an array of 13 consecutive floats starting at x. A member added,
        // removed or moved in ProcessedVertex has to be matched in VertexLanes::field and in this
        // count.
        const float* fields = &alone[first + l].x;
        // The comparison is of bytes, not values: 0.0 and -0.0 count as different, while identical
        // NaNs pass, which EXPECT_EQ on floats would reject.
        for (int f = 0; f < 13; ++f)
          EXPECT_EQ(std::memcmp(&lanes.field[f][l], &fields[f], sizeof(float)), 0)
              << path << ", variant " << variant << ", vertex " << first + l << ", field " << f;
      }
    };
    // Only whole groups are taken, because each call is handed four vertices from in[i] on. Of the
    // 67, the last group starts at 60 and the three left over stay out.
    for (std::size_t i = 0; i + 4 <= in.size(); i += 4) {
      VertexLanes lanes;
      ProcessFourVertexLanes(block.transforms, block.lighting, &in[i], lanes);
      expectLanes(lanes, i, "four lanes");
    }
#if QUORVELLAN_D3D_AVX2
    // Being compiled in is not enough: the processor running the test may lack AVX2, so it is
    // asked before these instructions are used.
    if (RasterIsaRuns(RasterIsa::Avx2))
      for (std::size_t i = 0; i + 8 <= in.size(); i += 8) {
        // Eight vertices fill two blocks of four, the first with i to i + 3 and the second with i
        // + 4 to i + 7.
        VertexLanes lanes[2];
        ProcessEightVertexLanes(block.transforms, block.lighting, &in[i], lanes);
        expectLanes(lanes[0], i, "eight lanes");
        expectLanes(lanes[1], i + 4, "eight lanes");
      }
#endif
#endif
  }
}

TEST(VertexLighting, LightingOffGivesWhite) {
  DeviceState state;
  SetDefaultDeviceState(state, false, 64, 64);
  state.renderStates[D3DRENDERSTATE_LIGHTING] = FALSE;
  // A black material and no lights would give black if lighting ran, so white can only come from
  // the unlit path. Alpha must be 1 as well, not the 0.75 that Mat sets.
  state.material = Mat(0, 0, 0, 0, 0, 0);
  VertexBlock block;
  BuildVertexBlock(block, state, nullptr, 0);
  const D3DVERTEX in = Vertex(0, 0, 0.5f);
  ProcessedVertex out;
  ProcessVertices(block, &in, 1, &out);
  EXPECT_EQ(out.r, 1.0f);
  EXPECT_EQ(out.g, 1.0f);
  EXPECT_EQ(out.b, 1.0f);
  EXPECT_EQ(out.a, 1.0f);
}

QUORVELLAN_DEVICE_SUITE(DeviceLighting);

// One vertex lit by the saver's kind of light, followed through transform,
// setup and output: with flat shading the triangle takes its first vertex's
// colour, so the pixel must be the formula's value rounded to 8 bits.
TEST_P(DeviceLighting, LitVertexReachesThePixel) {
  TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), nullptr);
  IDirect3DDevice7* d = t.device;
  const D3DLIGHT7 light = PointLight({-3, 4, 8}, 80, 0, 0.03f, 0, 0.5f, 0.9f, 0.7f);
  // SetLight takes a pointer to non-const, so the const light that Formula uses later is passed as
  // a copy.
  D3DLIGHT7 copy = light;
  ASSERT_EQ(d->SetLight(0, &copy), D3D_OK);
  ASSERT_EQ(d->LightEnable(0, TRUE), D3D_OK);
  D3DMATERIAL7 material = Mat(1, 0.8, 0.6, 0.2, 0.2, 0.2);
  d->SetMaterial(&material);
  d->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x404040);
  d->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
  D3DMATRIX projection = PerspectiveMatrix(1.57f, 1.0f, 100.0f);
  d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
  // A clockwise triangle at z = 10 whose first vertex is at (0, 0, 10), normal toward the eye.
  const Vec first{0, 0, 10}, normal{0, 0, -1};
  ASSERT_EQ(DrawList(d, {Vertex(0, 0, 10, 0, 0, 0, 0, -1), Vertex(6, -6, 10, 0, 0, 0, 0, -1),
                         Vertex(-6, -6, 10, 0, 0, 0, 0, -1)},
                     {0, 1, 2}),
            D3D_OK);
  const Expected e = Formula({light}, material, 0x404040, first, normal, false, true);
  // The first vertex is on the view axis and lands at the centre, (32, 32). The other two are
  // below it, equally far left and right, so a point 8 pixels straight down is inside the
  // triangle.
  const DWORD pixel = t.target->Pixel(32, 40);
  EXPECT_EQ((pixel >> 16) & 0xFF, static_cast<DWORD>(std::lround(e.r * 255)));
  EXPECT_EQ((pixel >> 8) & 0xFF, static_cast<DWORD>(std::lround(e.g * 255)));
  EXPECT_EQ(pixel & 0xFF, static_cast<DWORD>(std::lround(e.b * 255)));
}

// Every case of the table through the whole device: a small flat-shaded
// triangle whose first vertex is the case's, under a projection that only
// scales (lighting is done before it, so it changes nothing). The pixel is
// the formula's diffuse plus specular, clamped, within one step of 8 bits.
TEST_P(DeviceLighting, EveryCaseReachesThePixel) {
  D3DMATRIX projection = {};
  // With _44 = 1 and no _34, w is 1 everywhere and nothing shrinks with distance. Depth becomes z
  // / 40 + 0.5, so z = 10 gives 0.75 and z from -20 to 20 stays inside 0..1.
  projection._11 = projection._22 = 1.0f / 20;  // x, y in -20..20 fill the view
  projection._33 = 1.0f / 40, projection._43 = 0.5f, projection._44 = 1.0f;
  for (const LightingCase& c : Cases()) {
    // A new device for each case, so lights enabled by the previous one cannot leak into this one.
    TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), nullptr);
    ASSERT_TRUE(t.device) << c.what;
    IDirect3DDevice7* d = t.device;
    d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    for (std::size_t k = 0; k < c.lights.size(); ++k) {
      D3DLIGHT7 copy = c.lights[k];
      ASSERT_EQ(d->SetLight(DWORD(k), &copy), D3D_OK) << c.what;
      ASSERT_EQ(d->LightEnable(DWORD(k), TRUE), D3D_OK) << c.what;
    }
    D3DMATERIAL7 material = c.material;
    d->SetMaterial(&material);
    d->SetRenderState(D3DRENDERSTATE_AMBIENT, c.ambient);
    d->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, c.specular);
    d->SetRenderState(D3DRENDERSTATE_LOCALVIEWER, c.localViewer);
    d->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    // Without culling, the triangle's winding cannot decide whether the case is drawn.
    d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    const float x = float(c.position.x), y = float(c.position.y), z = float(c.position.z);
    const float nx = float(c.normal.x), ny = float(c.normal.y), nz = float(c.normal.z);
    ASSERT_EQ(DrawList(d, {Vertex(x, y, z, 0, 0, nx, ny, nz), Vertex(x + 4, y, z, 0, 0, nx, ny, nz),
                           Vertex(x, y - 4, z, 0, 0, nx, ny, nz)},
                       {0, 1, 2}),
              D3D_OK)
        << c.what;
    // The first vertex's pixel position, and a pixel just inside the triangle from it.
    const double sx = (1 + x / 20.0) * 32, sy = (1 - y / 20.0) * 32;
    // Rounding up and adding 1 puts the pixel's centre less than 2.5 pixels from the vertex on
    // each axis. The legs are 4 / 20 * 32 = 6.4 pixels long, and two offsets summing to less than
    // 5 stay inside the slanted edge. A smaller triangle could miss the sample.
    const DWORD pixel = t.target->Pixel(DWORD(std::ceil(sx)) + 1, DWORD(std::ceil(sy)) + 1);
    const Expected e = Formula(c.lights, c.material, c.ambient, c.position, c.normal, c.specular, c.localViewer);
    // Each part is at most 1 but their sum may not be, so it is limited once more before scaling
    // to 255.
    const double expected[3] = {std::min(1.0, e.r + e.sr), std::min(1.0, e.g + e.sg), std::min(1.0, e.b + e.sb)};
    // k runs red, green, blue, matching shifts of 16, 8 and 0.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(double((pixel >> (16 - 8 * k)) & 0xFF), expected[k] * 255, 1.0) << c.what << " channel " << k;
  }
}

}  // namespace
