// mesh_test.cpp: the floor grid, the paddle boxes and the ball sphere: their
// index orders, key vertices, outward winding, and the mesh records that hold
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "scene/mesh.h"
#include "scene/scene_math.h"
#include "scene/scene_meshes.h"
#include "scene_test_helpers.h"

namespace {

D3DVECTOR Position(const D3DVERTEX& v) { return Vec(v.x, v.y, v.z); }
D3DVECTOR Normal(const D3DVERTEX& v) { return Vec(v.nx, v.ny, v.nz); }
D3DVECTOR Minus(const D3DVECTOR& a, const D3DVECTOR& b) { return Vec(a.x - b.x, a.y - b.y, a.z - b.z); }
// The operand order fixes the sign that the winding checks depend on: x cross y gives +z, and
// swapping a and b negates the result.
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Every index addresses a vertex, and every triangle's (B - A) x (C - A) has
// a positive component along outward(centroid).
testing::AssertionResult WoundOutward(const D3DVERTEX* vertices, DWORD vertexCount, const WORD* indices,
                                      DWORD indexCount, const std::function<D3DVECTOR(const D3DVECTOR&)>& outward) {
  // A count that is not a multiple of 3 would make the loop read indices[t + 2] beyond the list,
  // so it is rejected first.
  if (indexCount % 3 != 0) return testing::AssertionFailure() << "index count " << indexCount;
  for (DWORD t = 0; t < indexCount; t += 3) {
    for (DWORD k = 0; k < 3; ++k) {
      // The range check covers all three corners before any of them is used to read the vertex
      // array, so a bad index gives a failure message instead of an out-of-bounds read.
      if (indices[t + k] >= vertexCount) {
        return testing::AssertionFailure() << "index " << t + k << " is " << indices[t + k];
      }
    }
    const D3DVECTOR a = Position(vertices[indices[t]]);
    const D3DVECTOR b = Position(vertices[indices[t + 1]]);
    const D3DVECTOR c = Position(vertices[indices[t + 2]]);
    const D3DVECTOR centroid = Vec((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
    // Writing the test as !(x > 0) also fails a triangle of zero area, whose product is 0, and one
    // with NaN coordinates, for which x <= 0 would be false. Only positions enter the product; the
    // normals stored in the vertices play no part.
    if (!(VectorDot(Cross(Minus(b, a), Minus(c, a)), outward(centroid)) > 0)) {
      return testing::AssertionFailure() << "triangle " << t / 3 << " (" << indices[t] << ", " << indices[t + 1]
                                         << ", " << indices[t + 2] << ") is wound inward";
    }
  }
  return testing::AssertionSuccess();
}

// Using the centroid itself as the outward direction holds only for convex shapes with the origin
// inside, such as the centred boxes and spheres here. The flat floor has its own callback that
// returns +y.
D3DVECTOR AwayFromOrigin(const D3DVECTOR& p) { return p; }

// Compares just expected.size() entries starting at first. The length of the list is not checked,
// so callers must make sure that first plus that size stays inside it.
void ExpectIndices(const WORD* indices, DWORD first, const std::vector<WORD>& expected) {
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(indices[first + k], expected[k]) << "index " << first + k;
}

// Owns the arrays of one BuildSphereMesh call.
struct Sphere {
  // The null defaults keep the destructor harmless if the build leaves the pointers alone, since
  // delete[] on null does nothing. The -1 in result differs from the 1 that the tests expect on
  // success.
  D3DVERTEX* vertices = nullptr;
  DWORD vertexCount = 0;
  WORD* indices = nullptr;
  DWORD indexCount = 0;
  int result = -1;

  Sphere(float radius, DWORD bands, DWORD segments, float sx = 1, float sy = 1, float sz = 1) {
    // The last four arguments are outputs, written straight into the members. The destructor
    // releases both arrays with delete[], so the builder has to allocate them with new[].
    result = BuildSphereMesh(radius, bands, segments, sx, sy, sz, vertices, vertexCount, indices, indexCount);
  }
  ~Sphere() {
    delete[] vertices;
    delete[] indices;
  }
  // A copy would hold the same two pointers and both destructors would delete them, so copying is
  // disabled.
  Sphere(const Sphere&) = delete;
  Sphere& operator=(const Sphere&) = delete;
};

// [SECTION] Floor grid

class FloorGrid : public testing::Test {
 protected:
  // The floor arrays are globals shared by the tests, so they are filled again before each test of
  // this fixture and no test depends on another having run.
  void SetUp() override { BuildFloorGrid(floorVertices, floorIndices); }
};

TEST_F(FloorGrid, MeshRecordAddressesTheFixedArrays) {
  EXPECT_EQ(floorMesh.vertices, floorVertices);
  // 50 x 50 vertices make 49 x 49 cells; with two triangles per cell that is 49 * 49 * 6 = 14406
  // indices.
  EXPECT_EQ(floorMesh.vertexCount, 2500u);
  EXPECT_EQ(floorMesh.indices, floorIndices);
  EXPECT_EQ(floorMesh.indexCount, 14406u);
}

TEST_F(FloorGrid, FirstAndLastCellsUseTheDocumentedTriangles) {
  // With v = 50 * i + j as its first vertex, a cell is written as v, v + 1, v + 50, then v + 50, v
  // + 1, v + 51. The last cell has i = j = 48, so v = 2448 and its far corner is 2499.
  ExpectIndices(floorIndices, 0, {0, 1, 50, 50, 1, 51});
  ExpectIndices(floorIndices, FloorGridIndexCount - 6, {2448, 2449, 2498, 2498, 2449, 2499});
}

TEST_F(FloorGrid, VerticesRunAlongXByRowAndZByColumn) {
  // A vertex sits at index 50 * i + j, so a step of 50 moves one cell along x and a step of 1
  // moves one cell along z. A cell is 100 / 49, about 2.04, wide.
  const D3DVERTEX& row1 = floorVertices[50];  // i = 1, j = 0
  EXPECT_FLOAT_EQ(row1.x, 100.0f / 49.0f);
  EXPECT_EQ(row1.z, 0.0f);
  EXPECT_FLOAT_EQ(row1.tu, 1.0f / 49.0f);
  EXPECT_EQ(row1.tv, 0.0f);
  const D3DVERTEX& column1 = floorVertices[1];  // i = 0, j = 1
  EXPECT_EQ(column1.x, 0.0f);
  EXPECT_FLOAT_EQ(column1.z, 100.0f / 49.0f);
  EXPECT_FLOAT_EQ(column1.tv, 1.0f / 49.0f);

  // Here i = j = 49. The comparisons are exact, so the builder may not let rounding build up
  // across the 49 steps.
  const D3DVERTEX& corner = floorVertices[2499];  // the far corner lands exactly on the edge
  EXPECT_EQ(corner.x, 100.0f);
  EXPECT_EQ(corner.z, 100.0f);
  EXPECT_EQ(corner.tu, 1.0f);
  EXPECT_EQ(corner.tv, 1.0f);

  for (const D3DVERTEX& v : floorVertices) {
    ASSERT_EQ(v.y, 0.0f);
    ASSERT_EQ(v.nx, 0.0f);
    ASSERT_EQ(v.ny, 1.0f);
    ASSERT_EQ(v.nz, 0.0f);
  }
}

TEST_F(FloorGrid, TrianglesFaceUpAndTileTheFloorOnce) {
  EXPECT_TRUE(WoundOutward(floorVertices, FloorGridVertexCount, floorIndices, FloorGridIndexCount,
                           [](const D3DVECTOR&) { return Vec(0, 1, 0); }));
  // Upward-facing triangles whose areas add up to the floor's can neither
  // overlap nor leave a hole.
  double area = 0;
  // Each of the 4802 triangles covers half a cell, about 2.0825, and together they make 10000. The
  // sum is kept in double so that adding thousands of small terms stays well within the 0.01
  // tolerance.
  for (DWORD t = 0; t < FloorGridIndexCount; t += 3) {
    const D3DVECTOR a = Position(floorVertices[floorIndices[t]]);
    const D3DVECTOR b = Position(floorVertices[floorIndices[t + 1]]);
    const D3DVECTOR c = Position(floorVertices[floorIndices[t + 2]]);
    // The floor lies in the plane y = 0, so the cross product has only a y component, and half of
    // it is the signed area. A triangle facing down would subtract from the total.
    area += Cross(Minus(b, a), Minus(c, a)).y / 2.0;
  }
  EXPECT_NEAR(area, 100.0 * 100.0, 0.01);
}

// [SECTION] Paddle boxes

TEST(BoxMesh, IndexListPairsEachFaceIntoTwoTriangles) {
  D3DVERTEX vertices[BoxVertexCount];
  WORD indices[BoxIndexCount];
  EXPECT_EQ(BuildBoxMesh(vertices, indices, 1, 2, 3), 0);
  // Face f owns vertices 4f to 4f + 3 and six indices from 6f, in the pattern 0, 1, 2, 2, 3, 0
  // added to 4f. Face 5 therefore starts at index 30 with vertex 20.
  ExpectIndices(indices, 0, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4});
  ExpectIndices(indices, 30, {20, 21, 22, 22, 23, 20});
}

TEST(BoxMesh, PaddleBoxesHaveTheirCornersInPlace) {
  // The sizes are half extents: 5, 1, 1 gives a box from -5 to 5 along x. These calls fill the
  // global arrays that the paddle mesh records point to, so they must come before the records are
  // read.
  BuildBoxMesh(paddleAlongXVertices, paddleAlongXIndices, 5, 1, 1);
  BuildBoxMesh(paddleAlongZVertices, paddleAlongZIndices, 1, 1, 5);
  const struct {
    const char* name;
    const Mesh& mesh;
    const D3DVERTEX* storage;
    DWORD vertex;
    D3DVECTOR position;
  } cases[] = {
      {"along z, vertex 0", paddleMeshAlongZ, paddleAlongZVertices, 0, Vec(-1, 1, -5)},
      {"along z, vertex 7", paddleMeshAlongZ, paddleAlongZVertices, 7, Vec(1, 1, 5)},
      {"along x, vertex 0", paddleMeshAlongX, paddleAlongXVertices, 0, Vec(-5, 1, -1)},
      {"along x, vertex 7", paddleMeshAlongX, paddleAlongXVertices, 7, Vec(5, 1, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A record that points at other storage ends the test here, before its vertices are read
    // through the pointer.
    ASSERT_EQ(c.mesh.vertices, c.storage);
    EXPECT_EQ(c.mesh.vertexCount, 24u);
    EXPECT_EQ(c.mesh.indexCount, 36u);
    EXPECT_EQ(c.mesh.vertices[c.vertex].x, c.position.x);
    EXPECT_EQ(c.mesh.vertices[c.vertex].y, c.position.y);
    EXPECT_EQ(c.mesh.vertices[c.vertex].z, c.position.z);
  }
  EXPECT_EQ(paddleMeshAlongX.indices, paddleAlongXIndices);
  EXPECT_EQ(paddleMeshAlongZ.indices, paddleAlongZIndices);
}

// Each face lies in the plane its normal names; the z faces' normals point
// out of the box, the other four's into it. The triangles all face out.
TEST(BoxMesh, FacesLieOnTheirPlanesWithZNormalsOutAndTheRestIn) {
  // Three different half sizes expose swapped axes, and each is exactly representable as a float,
  // which allows the exact comparisons below.
  const float half[3] = {5, 1.5f, 0.25f};
  D3DVERTEX vertices[BoxVertexCount];
  WORD indices[BoxIndexCount];
  BuildBoxMesh(vertices, indices, half[0], half[1], half[2]);

  const struct {
    D3DVECTOR normal;
    float side;  // +1: the face sits where the normal points; -1: opposite
  } faces[6] = {
      {Vec(0, 0, -1), +1}, {Vec(0, 0, 1), +1}, {Vec(0, -1, 0), -1},
      {Vec(0, 1, 0), -1},  {Vec(-1, 0, 0), -1}, {Vec(1, 0, 0), -1},
  };
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(testing::Message() << "face " << f);
    const D3DVECTOR& n = faces[f].normal;
    // The normal is a unit axis, so the sum picks out the half size along it: face 0, with normal
    // (0, 0, -1), gives 0.25.
    const float extent = std::fabs(n.x) * half[0] + std::fabs(n.y) * half[1] + std::fabs(n.z) * half[2];
    std::set<std::pair<float, float>> corners;
    for (int k = 0; k < 4; ++k) {
      const D3DVERTEX& v = vertices[4 * f + k];
      EXPECT_EQ(v.nx, n.x);
      EXPECT_EQ(v.ny, n.y);
      EXPECT_EQ(v.nz, n.z);
      // For face 2 the normal is (0, -1, 0), the side is -1 and the extent is 1.5, so the product
      // must be -1.5. That puts the face at y = +1.5, opposite to where its normal points.
      EXPECT_EQ(VectorDot(Position(v), n), faces[f].side * extent);
      EXPECT_EQ(std::fabs(v.x), half[0]);
      EXPECT_EQ(std::fabs(v.y), half[1]);
      EXPECT_EQ(std::fabs(v.z), half[2]);
      // The set drops duplicates, so a face that repeats a texture corner ends up with fewer than
      // four entries and fails the comparison after the loop.
      corners.insert({v.tu, v.tv});
    }
    // The four texture corners, inset to 0.01..0.99.
    const std::set<std::pair<float, float>> inset = {{0.01f, 0.01f}, {0.01f, 0.99f}, {0.99f, 0.01f}, {0.99f, 0.99f}};
    EXPECT_EQ(corners, inset);
  }
  EXPECT_EQ(vertices[0].tu, 0.01f);  // texture orientation on the two z faces
  EXPECT_EQ(vertices[0].tv, 0.99f);
  EXPECT_EQ(vertices[4].tu, 0.99f);
  EXPECT_EQ(vertices[4].tv, 0.99f);

  // Winding is worked out from the corner positions, so the faces whose stored normals point
  // inward must pass as well.
  EXPECT_TRUE(WoundOutward(vertices, BoxVertexCount, indices, BoxIndexCount, AwayFromOrigin));
}

TEST(BoxMesh, PaddleBoxesAreWoundOutward) {
  BuildBoxMesh(paddleAlongXVertices, paddleAlongXIndices, 5, 1, 1);
  BuildBoxMesh(paddleAlongZVertices, paddleAlongZIndices, 1, 1, 5);
  // Going through the records also tests that their pointers and counts describe a complete,
  // drawable box.
  for (const Mesh* mesh : {&paddleMeshAlongX, &paddleMeshAlongZ}) {
    EXPECT_TRUE(WoundOutward(mesh->vertices, mesh->vertexCount, mesh->indices, mesh->indexCount, AwayFromOrigin));
  }
}

// [SECTION] Sphere

TEST(SphereMesh, BallHasTheDocumentedIndexOrder) {
  // Three bands lie between four rings of 9 vertices, and two poles bring the total to 38. Two
  // fans of 9 triangles and three bands of 18 make 72 triangles, or 216 indices.
  const Sphere ball(1.5f, 3, 9);
  ASSERT_EQ(ball.result, 1);
  ASSERT_EQ(ball.vertexCount, 38u);
  ASSERT_EQ(ball.indexCount, 216u);
  ExpectIndices(ball.indices, 0, {0, 1, 2, 0, 2, 3});  // north fan
  // The ninth fan triangle starts at 8 * 3 = 24 and closes the ring by going from vertex 9 back to
  // vertex 1.
  ExpectIndices(ball.indices, 24, {0, 9, 1});
  ExpectIndices(ball.indices, 27, {1, 10, 11, 1, 11, 2});  // first band
  // The first band starts at 27 and its ninth quad at 27 + 8 * 6 = 75, where both rings wrap: 9
  // back to 1, and 18 back to 10.
  ExpectIndices(ball.indices, 75, {9, 18, 10, 9, 10, 1});
  // The three bands take 54 indices each, so the south fan starts at 27 + 3 * 54 = 189. It runs
  // backwards round the last ring, vertices 28 to 36, to keep facing outward.
  ExpectIndices(ball.indices, 189, {37, 36, 35});  // south fan
  ExpectIndices(ball.indices, 213, {37, 28, 36});
}

TEST(SphereMesh, BallVerticesSitOnFourRingsBetweenThePoles) {
  const Sphere ball(1.5f, 3, 9);
  ASSERT_EQ(ball.vertexCount, 38u);
  const D3DVERTEX* v = ball.vertices;

  // Ring i lies (i + 1) * 36 degrees from the north pole. For ring 0, y = 1.5 * cos 36 = 1.2135
  // and z = 1.5 * sin 36 = 0.8817; the next vertex is 40 degrees further round, at x = 0.8817 *
  // sin 40 = 0.5667.
  EXPECT_NEAR(v[1].x, 0.0f, 1e-6f);  // ring 0 starts on +z ...
  EXPECT_NEAR(v[1].y, 1.2135f, 5e-5f);
  EXPECT_NEAR(v[1].z, 0.8817f, 5e-5f);
  EXPECT_NEAR(v[1].ny, 0.8090f, 5e-5f);
  EXPECT_NEAR(v[1].nz, 0.5878f, 5e-5f);
  EXPECT_EQ(v[1].tu, 1.0f);
  EXPECT_NEAR(v[1].tv, 0.2f, 1e-6f);
  EXPECT_NEAR(v[2].x, 0.5667f, 5e-5f);  // ... and turns towards +x
  EXPECT_NEAR(v[2].y, 1.2135f, 5e-5f);
  EXPECT_NEAR(v[2].z, 0.6754f, 5e-5f);
  EXPECT_NEAR(v[2].tu, 8.0f / 9.0f, 1e-6f);
  EXPECT_NEAR(v[2].tv, 0.2f, 1e-6f);

  const struct {
    DWORD vertex;
    float y, ny;
  } poles[] = {{0, 1.5f, 1.0f}, {37, -1.5f, -1.0f}};
  for (const auto& pole : poles) {
    SCOPED_TRACE(testing::Message() << "pole " << pole.vertex);
    EXPECT_EQ(v[pole.vertex].x, 0.0f);
    EXPECT_EQ(v[pole.vertex].y, pole.y);
    EXPECT_EQ(v[pole.vertex].z, 0.0f);
    EXPECT_EQ(v[pole.vertex].ny, pole.ny);
    EXPECT_EQ(v[pole.vertex].tu, 0.0f);
    EXPECT_EQ(v[pole.vertex].tv, 0.0f);
  }

  const float ringY[4] = {1.2135f, 0.4635f, -0.4635f, -1.2135f};
  for (DWORD i = 0; i < 4; ++i) {
    for (DWORD j = 0; j < 9; ++j) {
      // Vertex 0 is the north pole, so ring i starts at 1 + 9 * i; ring 3 ends at vertex 36, just
      // before the south pole at 37.
      const D3DVERTEX& r = v[1 + 9 * i + j];
      SCOPED_TRACE(testing::Message() << "ring " << i << " vertex " << j);
      EXPECT_NEAR(r.y, ringY[i], 5e-5f);
      EXPECT_NEAR(r.tv, (i + 1) / 5.0f, 1e-6f);
      EXPECT_NEAR(r.tu, 1.0f - j / 9.0f, 1e-6f);
      EXPECT_NEAR(VectorLengthSquared(Position(r)), 1.5f * 1.5f, 1e-5f);
      EXPECT_NEAR(r.nx, r.x / 1.5f, 1e-6f);  // unit normal along the position
      EXPECT_NEAR(r.ny, r.y / 1.5f, 1e-6f);
      EXPECT_NEAR(r.nz, r.z / 1.5f, 1e-6f);
    }
  }
}

TEST(SphereMesh, SmallSphereHasTwoRingsAtHalfHeight) {
  // One band means two rings, 60 and 120 degrees from the pole, and cos 60 = 0.5 gives the
  // heights. The second ring starts at vertex 5, after the pole and four ring vertices.
  const Sphere sphere(1, 1, 4);
  ASSERT_EQ(sphere.result, 1);
  ASSERT_EQ(sphere.vertexCount, 10u);
  ASSERT_EQ(sphere.indexCount, 48u);
  for (DWORD j = 0; j < 4; ++j) {
    EXPECT_NEAR(sphere.vertices[1 + j].y, 0.5f, 1e-6f);
    EXPECT_NEAR(sphere.vertices[5 + j].y, -0.5f, 1e-6f);
  }
}

TEST(SphereMesh, EveryTriangleFacesOutward) {
  // With no bands the two fans share a single ring: 3 segments give 5 vertices and 18 indices. The
  // stretched case has unequal positive scales, which change the shape but must not flip the
  // winding.
  const struct {
    const char* name;
    float radius;
    DWORD bands, segments;
    float sx, sy, sz;
  } cases[] = {
      {"ball", 1.5f, 3, 9, 1, 1, 1},
      {"small", 1, 1, 4, 1, 1, 1},
      {"no bands", 2, 0, 3, 1, 1, 1},
      {"fine", 10, 20, 33, 1, 1, 1},
      {"stretched", 1.5f, 3, 9, 2, 3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Sphere sphere(c.radius, c.bands, c.segments, c.sx, c.sy, c.sz);
    ASSERT_EQ(sphere.result, 1);
    EXPECT_EQ(sphere.vertexCount, c.segments * (c.bands + 1) + 2);
    EXPECT_EQ(sphere.indexCount, 6 * c.segments * (c.bands + 1));
    EXPECT_TRUE(WoundOutward(sphere.vertices, sphere.vertexCount, sphere.indices, sphere.indexCount, AwayFromOrigin));
  }
}

TEST(SphereMesh, ScaleStretchesPositionsButKeepsUnitNormals) {
  const Sphere plain(1.5f, 3, 9);
  const Sphere stretched(1.5f, 3, 9, 2, 3, 5);
  // The loop indexes both spheres with one counter, so their counts must match before it starts.
  ASSERT_EQ(stretched.vertexCount, plain.vertexCount);
  EXPECT_EQ(stretched.vertices[0].y, 4.5f);  // poles at +-3 r
  EXPECT_EQ(stretched.vertices[37].y, -4.5f);
  for (DWORD n = 0; n < plain.vertexCount; ++n) {
    SCOPED_TRACE(testing::Message() << "vertex " << n);
    const D3DVERTEX& p = plain.vertices[n];
    const D3DVERTEX& s = stretched.vertices[n];
    EXPECT_NEAR(s.x, 2 * p.x, 1e-5f);
    EXPECT_NEAR(s.y, 3 * p.y, 1e-5f);
    EXPECT_NEAR(s.z, 5 * p.z, 1e-5f);
    // Normals and texture coordinates are compared exactly because the scale must not touch them,
    // whereas scaled positions may differ by rounding.
    EXPECT_EQ(s.nx, p.nx);
    EXPECT_EQ(s.ny, p.ny);
    EXPECT_EQ(s.nz, p.nz);
    EXPECT_NEAR(VectorLengthSquared(Normal(s)), 1.0f, 1e-5f);
    EXPECT_EQ(s.tu, p.tu);
    EXPECT_EQ(s.tv, p.tv);
  }
}

// [SECTION] Ball mesh record

TEST(FreeSceneMeshes, FreesBallArraysOnceAndKeepsCounts) {
  ASSERT_EQ(BuildSphereMesh(1.5f, 3, 9, 1, 1, 1, ballMesh.vertices, ballMesh.vertexCount, ballMesh.indices,
                            ballMesh.indexCount),
            1);
  EXPECT_EQ(FreeSceneMeshes(), 0);
  EXPECT_EQ(ballMesh.vertices, nullptr);
  EXPECT_EQ(ballMesh.indices, nullptr);
  // The counts outlive the arrays, so a non-zero count does not show that the ball mesh is still
  // built; the pointers do.
  EXPECT_EQ(ballMesh.vertexCount, 38u);
  EXPECT_EQ(ballMesh.indexCount, 216u);
  EXPECT_EQ(FreeSceneMeshes(), 0);  // a second run finds nothing to free
  EXPECT_EQ(ballMesh.vertices, nullptr);
}

}  // namespace
