// camera_matrices_test.cpp: the look-at view matrix (its fallbacks, its
// failures and the geometry it must produce) and the perspective projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "scene/scene_math.h"
#include "scene_test_helpers.h"

namespace {

D3DMATRIX Garbage() {
  D3DMATRIX m;
  std::memset(&m, 0x5A, sizeof m);
  return m;
}

// The view-space axes are the columns of the upper 3 x 3.
D3DVECTOR AxisX(const D3DMATRIX& m) { return Vec(m._11, m._21, m._31); }
D3DVECTOR AxisY(const D3DMATRIX& m) { return Vec(m._12, m._22, m._32); }
D3DVECTOR AxisZ(const D3DMATRIX& m) { return Vec(m._13, m._23, m._33); }

void ExpectVectorNear(const D3DVECTOR& actual, const D3DVECTOR& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct ViewCase {
  const char* name;
  D3DVECTOR eye, target, up;
};

// For every accepted camera: the eye goes to the origin, the target onto +z at
// its true distance, the axes form a proper (unmirrored) orthonormal frame and
// the last column is (0, 0, 0, 1).
TEST(BuildViewMatrix, MapsEyeToOriginAndTargetOntoPositiveZ) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ViewCase cases[] = {
      {"static camera", Vec(0, 60, -40), Vec(0, 1, 0), Vec(0, 1, 0)},
      {"straight down", Vec(0, 20, 0), Vec(0, 1, 0), Vec(0, 1, 0)},
      {"straight up", Vec(3, -5, 7), Vec(3, 15, 7), Vec(0, 1, 0)},
      {"oblique, tilted up", Vec(-12.5f, 8, 31), Vec(4, -2, -9), Vec(0.3f, 1, -0.2f)},
      {"up parallel to view", Vec(1, 2, 3), Vec(11, 12, 3), Vec(-2, -2, 0)},
      {"zero up", Vec(5, 5, 5), Vec(-5, 0, 5), Vec(0, 0, 0)},
      {"NaN up", Vec(5, 5, 5), Vec(-5, 0, 5), Vec(nan, 0, 0)},
      {"just above threshold", Vec(0, 0, 0), Vec(2e-6f, 0, 0), Vec(0, 1, 0)},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    D3DMATRIX view = Garbage();
    ASSERT_EQ(BuildViewMatrix(view, c.eye, c.target, c.up), S_OK);

    const D3DVECTOR d = Vec(c.target.x - c.eye.x, c.target.y - c.eye.y, c.target.z - c.eye.z);
    const float distance = std::sqrt(VectorLengthSquared(d));
    const float tolerance = 1e-5f * std::max(1.0f, distance + std::sqrt(VectorLengthSquared(c.eye)));
    ExpectVectorNear(Transform(c.eye, view), Vec(0, 0, 0), tolerance);
    ExpectVectorNear(Transform(c.target, view), Vec(0, 0, distance), tolerance);

    const D3DVECTOR x = AxisX(view), y = AxisY(view), z = AxisZ(view);
    EXPECT_NEAR(VectorLengthSquared(x), 1.0f, 1e-5f);
    EXPECT_NEAR(VectorLengthSquared(y), 1.0f, 1e-5f);
    EXPECT_NEAR(VectorLengthSquared(z), 1.0f, 1e-5f);
    EXPECT_NEAR(VectorDot(x, y), 0.0f, 1e-5f);
    EXPECT_NEAR(VectorDot(y, z), 0.0f, 1e-5f);
    EXPECT_NEAR(VectorDot(z, x), 0.0f, 1e-5f);
    const float determinant = x.x * (y.y * z.z - y.z * z.y) - x.y * (y.x * z.z - y.z * z.x) +
                              x.z * (y.x * z.y - y.y * z.x);
    EXPECT_NEAR(determinant, 1.0f, 1e-5f);  // a rotation, not a mirror

    EXPECT_EQ(view._14, 0.0f);
    EXPECT_EQ(view._24, 0.0f);
    EXPECT_EQ(view._34, 0.0f);
    EXPECT_EQ(view._44, 1.0f);
  }
}

// Which up direction survives decides the camera's roll; each row names the
// step that must supply it.
TEST(BuildViewMatrix, ChoosesUpFromGivenVectorThenFallbacks) {
  const float s = std::sqrt(0.5f);
  const float l = std::sqrt(59.0f * 59.0f + 40.0f * 40.0f);
  const struct {
    const char* name;
    D3DVECTOR eye, target, up;
    D3DVECTOR expectedY;
  } cases[] = {
      // Static camera: Y is the given up made perpendicular to the view.
      {"given up", Vec(0, 60, -40), Vec(0, 1, 0), Vec(0, 1, 0), Vec(0, 40 / l, 59 / l)},
      // A tilted up is kept (the first fallback would give x = 0 here).
      {"given tilted up", Vec(0, 0, 0), Vec(0, 0, 10), Vec(1, 1, 0), Vec(s, s, 0)},
      // Up parallel to a non-vertical view: world +y, made perpendicular.
      {"first fallback", Vec(0, 0, 0), Vec(1, 1, 0), Vec(2, 2, 0), Vec(-s, s, 0)},
      // Looking straight down: both +y candidates vanish, world +z is used.
      {"second fallback", Vec(0, 20, 0), Vec(0, 1, 0), Vec(0, 1, 0), Vec(0, 0, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D3DMATRIX view = Garbage();
    ASSERT_EQ(BuildViewMatrix(view, c.eye, c.target, c.up), S_OK);
    ExpectVectorNear(AxisY(view), c.expectedY, 1e-6f);
  }
}

TEST(BuildViewMatrix, StraightDownGivesExactFrame) {
  D3DMATRIX view = Garbage();
  ASSERT_EQ(BuildViewMatrix(view, Vec(0, 20, 0), Vec(0, 1, 0), Vec(0, 1, 0)), S_OK);
  // X = Y x Z = (0, 0, 1) x (0, -1, 0) = (1, 0, 0): screen right stays world +x.
  EXPECT_EQ(view._11, 1.0f);
  EXPECT_EQ(view._22, 0.0f);
  EXPECT_EQ(view._32, 1.0f);
  EXPECT_EQ(view._23, -1.0f);
  EXPECT_EQ(view._43, 20.0f);  // -(Z . eye): the eye is 20 units above the origin
}

TEST(BuildViewMatrix, RejectsDegenerateInputAndLeavesOutputUntouched) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const ViewCase cases[] = {
      {"eye equals target", Vec(4, 5, 6), Vec(4, 5, 6), Vec(0, 1, 0)},
      {"closer than 1e-6", Vec(0, 0, 0), Vec(5e-7f, 0, 0), Vec(0, 1, 0)},
      {"NaN eye", Vec(nan, 20, 0), Vec(0, 1, 0), Vec(0, 1, 0)},
      {"NaN target", Vec(0, 20, 0), Vec(0, nan, 0), Vec(0, 1, 0)},
      {"infinite target", Vec(0, 0, 0), Vec(inf, 0, 0), Vec(0, 1, 0)},  // Z becomes NaN: no up survives
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    const D3DMATRIX before = Garbage();
    D3DMATRIX view = before;
    EXPECT_EQ(BuildViewMatrix(view, c.eye, c.target, c.up), E_INVALIDARG);
    EXPECT_TRUE(SameBytes(view, before));
  }
}

TEST(BuildProjectionMatrix, SetsPerspectiveTermsAndZeroesTheRest) {
  D3DMATRIX projection = Garbage();
  ASSERT_EQ(BuildProjectionMatrix(projection, 1.57f, 1.0f, 1.0f, 100.0f), S_OK);
  EXPECT_NEAR(projection._11, 1.0008f, 5e-5f);  // cot(0.785)
  EXPECT_FLOAT_EQ(projection._22, projection._11);
  EXPECT_FLOAT_EQ(projection._33, 100.0f / 99.0f);
  EXPECT_EQ(projection._34, 1.0f);
  EXPECT_FLOAT_EQ(projection._43, -100.0f / 99.0f);

  D3DMATRIX expectedZeros = projection;  // every other member must be exactly zero
  expectedZeros._11 = expectedZeros._22 = expectedZeros._33 = expectedZeros._34 = expectedZeros._43 = 0.0f;
  EXPECT_TRUE(SameBytes(expectedZeros, D3DMATRIX{}));
}

TEST(BuildProjectionMatrix, AspectScalesXOnlyAndDepthMapsNearFarToZeroOne) {
  D3DMATRIX projection;
  ASSERT_EQ(BuildProjectionMatrix(projection, 1.0f, 0.75f, 2.0f, 50.0f), S_OK);
  EXPECT_FLOAT_EQ(projection._11, 0.75f * projection._22);
  // z' / w with w = z: 0 at the near plane, 1 at the far plane.
  EXPECT_NEAR((2.0f * projection._33 + projection._43) / 2.0f, 0.0f, 1e-6f);
  EXPECT_NEAR((50.0f * projection._33 + projection._43) / 50.0f, 1.0f, 1e-6f);
}

TEST(BuildProjectionMatrix, RejectsCollapsedDepthOrFieldOfViewAndLeavesOutputUntouched) {
  const struct {
    const char* name;
    float fov, nearPlane, farPlane;
  } cases[] = {
      {"far 0.005 beyond near", 1.57f, 5.0f, 5.005f},
      {"far equals near", 1.57f, 3.0f, 3.0f},
      {"far 0.005 before near", 1.57f, 5.0f, 4.995f},
      {"zero field of view", 0.0f, 1.0f, 100.0f},
      {"field of view 2 pi", 6.2831853f, 1.0f, 100.0f},  // sin(pi) is zero too
      {"tiny negative field of view", -0.01f, 1.0f, 100.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const D3DMATRIX before = Garbage();
    D3DMATRIX projection = before;
    EXPECT_EQ(BuildProjectionMatrix(projection, c.fov, 1.0f, c.nearPlane, c.farPlane), E_INVALIDARG);
    EXPECT_TRUE(SameBytes(projection, before));
  }
  D3DMATRIX projection;  // just past both thresholds is accepted
  EXPECT_EQ(BuildProjectionMatrix(projection, 0.03f, 1.0f, 5.0f, 5.02f), S_OK);
}

}  // namespace
