// matrix_math_test.cpp: vectors, identity, product order and aliasing, the z
// rotation, and the material filler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/scene_math.h"
#include "scene_test_helpers.h"

namespace {

D3DMATRIX FromRows(const float (&values)[16]) {
  D3DMATRIX m;
  std::memcpy(&m, values, sizeof m);
  return m;
}

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m;
  BuildIdentityMatrix(m);
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

D3DMATRIX Scaling(float x, float y, float z) {
  D3DMATRIX m;
  BuildIdentityMatrix(m);
  m._11 = x;
  m._22 = y;
  m._33 = z;
  return m;
}

// out = row x M for a full row 4-vector.
void Apply(const float (&row)[4], const D3DMATRIX& m, float (&out)[4]) {
  float e[16];
  std::memcpy(e, &m, sizeof e);
  for (int j = 0; j < 4; ++j) out[j] = row[0] * e[j] + row[1] * e[4 + j] + row[2] * e[8 + j] + row[3] * e[12 + j];
}

// Equal as numbers, member by member (-0 equals +0).
bool SameValues(const D3DMATRIX& a, const D3DMATRIX& b) {
  float x[16], y[16];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  for (int k = 0; k < 16; ++k) {
    if (!(x[k] == y[k])) return false;
  }
  return true;
}

void ExpectVectorNear(const D3DVECTOR& actual, float x, float y, float z) {
  EXPECT_NEAR(actual.x, x, 1e-5f);
  EXPECT_NEAR(actual.y, y, 1e-5f);
  EXPECT_NEAR(actual.z, z, 1e-5f);
}

// Two matrices with no symmetry, so any transposed index shows up.
const float RowsA[16] = {1, 2, 3, 4, -5, 6, -7, 8, 9, -10, 11, 12, 0.5f, 14, -15, 16};
const float RowsB[16] = {-2, 0.25f, 7, 1, 3, -4, 5, 0, 6, 1, -1, 2, 10, -3, 8, 4};

TEST(VectorMath, BuildsMeasuresAndDots) {
  D3DVECTOR v;
  EXPECT_EQ(&MakeVector(v, 1, 2, -3), &v);  // returns the record it filled
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 2.0f);
  EXPECT_EQ(v.z, -3.0f);
  EXPECT_EQ(VectorLengthSquared(v), 14.0f);
  EXPECT_EQ(VectorDot(v, Vec(4, -5, 6)), 4.0f - 10.0f - 18.0f);
  EXPECT_EQ(VectorDot(Vec(1, 0, 0), Vec(0, 1, 0)), 0.0f);
}

TEST(BuildIdentityMatrix, OverwritesEveryMember) {
  D3DMATRIX m;
  std::memset(&m, 0x7F, sizeof m);
  EXPECT_EQ(&BuildIdentityMatrix(m), &m);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_TRUE(SameBytes(m, FromRows(identity)));
}

// A x B applies A first: points go through A, then through B.
TEST(MultiplyMatrices, AppliesLeftOperandFirst) {
  const D3DVECTOR p = Vec(1, -2, 3);
  D3DMATRIX m;

  MultiplyMatrices(m, Scaling(2, 3, 4), Translation(10, 20, 30));  // scale, then move
  ExpectVectorNear(Transform(p, m), 2 + 10, -6 + 20, 12 + 30);
  MultiplyMatrices(m, Translation(10, 20, 30), Scaling(2, 3, 4));  // move, then scale
  ExpectVectorNear(Transform(p, m), 2 * 11, 3 * 18, 4 * 33);

  D3DMATRIX quarterTurn;
  BuildRotationZMatrix(quarterTurn, 1.5707963f);
  MultiplyMatrices(m, Translation(10, 0, 0), quarterTurn);  // moved onto +x, then turned onto +y
  ExpectVectorNear(Transform(Vec(0, 0, 0), m), 0, 10, 0);
  MultiplyMatrices(m, quarterTurn, Translation(10, 0, 0));  // turning the origin does nothing
  ExpectVectorNear(Transform(Vec(0, 0, 0), m), 10, 0, 0);
}

// Row 4-vectors through A and then B land where A x B sends them, w included;
// the vectors include w != 1 so that the fourth row and column take part.
TEST(MultiplyMatrices, ComposesGeneralMatricesWithW) {
  const D3DMATRIX a = FromRows(RowsA), b = FromRows(RowsB);
  D3DMATRIX ab, ba;
  MultiplyMatrices(ab, a, b);
  MultiplyMatrices(ba, b, a);
  const float rows[][4] = {{1, 0, 0, 0}, {0, 0, 0, 1}, {0.5f, -1, 2, 3}, {-4, 0.25f, 1, -2}};
  for (const auto& row : rows) {
    float throughA[4], expected[4], actual[4];
    Apply(row, a, throughA);
    Apply(throughA, b, expected);
    Apply(row, ab, actual);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual[j], expected[j], 1e-3f) << "component " << j;
  }
  EXPECT_FALSE(SameBytes(ab, ba));  // the order matters
}

TEST(MultiplyMatrices, OutputMayAliasEitherOperand) {
  const D3DMATRIX a = FromRows(RowsA), b = FromRows(RowsB);
  D3DMATRIX ab, aa;
  MultiplyMatrices(ab, a, b);
  MultiplyMatrices(aa, a, a);

  D3DMATRIX outIsA = a;
  MultiplyMatrices(outIsA, outIsA, b);
  EXPECT_TRUE(SameBytes(outIsA, ab));

  D3DMATRIX outIsB = b;
  MultiplyMatrices(outIsB, a, outIsB);
  EXPECT_TRUE(SameBytes(outIsB, ab));

  D3DMATRIX all = a;
  MultiplyMatrices(all, all, all);
  EXPECT_TRUE(SameBytes(all, aa));
}

TEST(BuildRotationZMatrix, ZeroIsIdentityAndPositiveTurnsXTowardsY) {
  D3DMATRIX m, identity;
  std::memset(&m, 0x7F, sizeof m);
  BuildIdentityMatrix(identity);
  EXPECT_EQ(&BuildRotationZMatrix(m, 0.0f), &m);
  EXPECT_TRUE(SameValues(m, identity));  // -sin 0 is -0

  BuildRotationZMatrix(m, 0.5235988f);  // 30 degrees
  ExpectVectorNear(Transform(Vec(1, 0, 0), m), std::sqrt(3.0f) / 2, 0.5f, 0);
  ExpectVectorNear(Transform(Vec(0, 1, 0), m), -0.5f, std::sqrt(3.0f) / 2, 0);
  ExpectVectorNear(Transform(Vec(2, 3, 7), m), 2 * 0.8660254f - 1.5f, 1 + 3 * 0.8660254f, 7);  // z kept
}

TEST(FillMaterial, SetsDiffuseAndAmbientAndZeroesEverythingElse) {
  D3DMATERIAL7 material;
  std::memset(&material, 0xA5, sizeof material);
  FillMaterial(material, 0.1f, 0.2f, 0.3f, 0.4f);
  for (const D3DCOLORVALUE* colour : {&material.diffuse, &material.ambient}) {
    EXPECT_EQ(colour->r, 0.1f);
    EXPECT_EQ(colour->g, 0.2f);
    EXPECT_EQ(colour->b, 0.3f);
    EXPECT_EQ(colour->a, 0.4f);
  }
  D3DMATERIAL7 zeros;
  std::memset(&zeros, 0, sizeof zeros);
  EXPECT_EQ(std::memcmp(&material.specular, &zeros.specular, sizeof material.specular), 0);
  EXPECT_EQ(std::memcmp(&material.emissive, &zeros.emissive, sizeof material.emissive), 0);
  EXPECT_EQ(std::memcmp(&material.power, &zeros.power, sizeof material.power), 0);
}

}  // namespace
