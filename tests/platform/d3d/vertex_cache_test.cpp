// vertex_cache_test.cpp: the vertex cache's entries, filled four at a time,
// against the one-vertex definitions they stand for: the processed vertex,
// ClipCode | FrustumCode << 8, and ProjectVertex where the clip code is 0.
// The vertices lie in front of the eye, behind it, on its plane, past the
// far plane, beside the view, and beyond the guard band.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d/render_state.h"
#include "d3d/vertex_cache.h"
#include "d3d_test_support.h"

namespace {

TEST(VertexCache, FourAtATimeGivesTheOneVertexEntries) {
  std::vector<D3DVERTEX> in;
  for (int i = 0; i < 63; ++i) {  // not a multiple of four: the tail goes one by one
    const float a = 0.41f * static_cast<float>(i), b = 0.77f * static_cast<float>(i);
    in.push_back(Vertex(6 * std::cos(a), 3 * std::sin(b), 12 * std::sin(a + b), 0.1f * a, 0.3f * b, std::cos(b),
                        std::sin(a), -1));
  }
  in[3] = Vertex(0, 0, -10);       // on the eye's plane: w = 0
  in[7] = Vertex(0.5f, 0, -11);    // behind the eye
  in[11] = Vertex(0, 0, 500);      // past the far plane
  in[15] = Vertex(30000, 0, -9);   // far outside the guard band, just in front of the eye
  in[19] = Vertex(-2, 1.5f, -8);   // near the viewport's corner
  in[23] = Vertex(0, 0, -8.99f);   // just past the near plane

  DeviceState state;
  SetDefaultDeviceState(state, false, 64, 64);
  state.viewport.dwX = 3, state.viewport.dwY = 5, state.viewport.dwWidth = 50, state.viewport.dwHeight = 40;
  state.viewport.dvMinZ = 0.25f, state.viewport.dvMaxZ = 0.75f;
  state.view._43 = 10;
  state.projection = PerspectiveMatrix(1.2f, 1.0f, 100.0f);
  D3DLIGHT7 lamp = {};
  lamp.dltType = D3DLIGHT_POINT;
  lamp.dvPosition.x = 2, lamp.dvPosition.y = 3, lamp.dvPosition.z = -4;
  lamp.dvRange = 40, lamp.dvAttenuation0 = 1;
  lamp.dcvDiffuse.r = lamp.dcvDiffuse.g = lamp.dcvDiffuse.b = 0.9f;
  const LightSlot slot = {lamp, true, true};
  state.material.diffuse.r = state.material.diffuse.g = state.material.diffuse.b = state.material.diffuse.a = 1;
  VertexBlock block;
  BuildVertexBlock(block, state, &slot, 1);
  ClipPlanes planes;
  BuildClipPlanes(planes, state.viewport);

  std::vector<ClipPosition> positions(in.size());
  std::vector<ScreenVertex> screen(in.size());
  std::vector<std::uint32_t> codes(in.size());
  FillVertexCache(block.transforms, block.lighting, planes, state.viewport, in.data(), in.size(), positions.data(),
                  screen.data(), codes.data());

  int projected = 0, clipped = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(i);
    ProcessedVertex v;
    ProcessVertices(block, &in[i], 1, &v);
    const std::uint32_t clip = ClipCode(planes, v);
    EXPECT_EQ(codes[i], clip | FrustumCode(v) << 8);
    EXPECT_EQ(std::memcmp(&positions[i], &v.x, sizeof positions[i]), 0);
    ProcessedVertex back = CachedVertex(positions[i], screen[i]);
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
    if (clip != 0) {
      ++clipped;
      continue;
    }
    ++projected;
    ScreenVertex expected;
    ProjectVertex(v, state.viewport, expected);
    EXPECT_EQ(screen[i].x, expected.x);
    EXPECT_EQ(screen[i].y, expected.y);
    EXPECT_EQ(std::memcmp(&screen[i].z, &expected.z, sizeof expected.z), 0);
    EXPECT_EQ(std::memcmp(&screen[i].inverseW, &expected.inverseW, sizeof expected.inverseW), 0);
  }
  // Both kinds are there, and the special vertices are where they must be.
  EXPECT_GT(projected, 20);
  EXPECT_GT(clipped, 3);
  for (int special : {3, 7, 11, 15}) EXPECT_NE(codes[special] & 0xFF, 0u) << special;
  EXPECT_NE(codes[11] >> 8 & 32u, 0u);  // past the far plane
  EXPECT_EQ(codes[23] & 0xFF, 0u);      // just inside
}

}  // namespace
