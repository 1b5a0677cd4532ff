// vertex_cache_test.cpp: the vertex cache's entries, filled four or eight
// at a time, against the one-vertex definitions they stand for: the
// processed vertex, ClipCode | FrustumCode << 8, and ProjectVertex where the
// clip code is 0. The vertices lie in front of the eye, behind it, on its
// plane, past the far plane, beside the view, and beyond the guard band;
// they are lit by each kind of light, with and without highlights.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d/raster_isa.h"
#include "d3d/render_state.h"
#include "d3d/vertex_cache.h"
#include "d3d_test_support.h"
#include "raster_isa_cases.h"

namespace {

TEST(VertexCache, LanesGiveTheOneVertexEntries) {
  std::vector<D3DVERTEX> in;
  for (int i = 0; i < 63; ++i) {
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
  D3DLIGHT7 spot = lamp;  // a cone with a soft edge (pow per lane) and a highlight
  spot.dltType = D3DLIGHT_SPOT;
  spot.dvPosition.x = -1, spot.dvPosition.z = -12;
  spot.dvDirection.z = 1, spot.dvDirection.x = 0.2f;
  spot.dvTheta = 0.3f, spot.dvPhi = 0.9f, spot.dvFalloff = 2.5f;
  spot.dvAttenuation1 = 0.05f, spot.dvAttenuation2 = 0.01f;
  spot.dcvSpecular.r = spot.dcvSpecular.g = 1;
  spot.dcvAmbient.b = 0.3f;
  D3DLIGHT7 sun = {};
  sun.dltType = D3DLIGHT_DIRECTIONAL;
  sun.dvDirection.x = -0.5f, sun.dvDirection.y = -1, sun.dvDirection.z = 0.3f;
  sun.dcvDiffuse.g = 0.6f, sun.dcvSpecular.b = 0.8f;
  const LightSlot one[] = {{lamp, true, true}};
  const LightSlot three[] = {{lamp, true, true}, {spot, true, true}, {sun, true, true}};
  state.material.diffuse.r = state.material.diffuse.g = state.material.diffuse.b = state.material.diffuse.a = 1;
  state.material.specular.r = state.material.specular.g = state.material.specular.b = 1;
  state.material.power = 12;
  ClipPlanes planes;
  BuildClipPlanes(planes, state.viewport);

  struct Lighting {
    const char* name;
    const LightSlot* lights;
    std::size_t count;
    bool specular, normalize, enabled;
  };
  const Lighting lightings[] = {{"one point light", one, 1, false, false, true},
                                {"point, spot and directional, with highlights", three, 3, true, true, true},
                                {"no lighting", one, 1, false, false, false}};
  const std::vector<RasterIsa> isas = RunningRasterIsas();  // every lane width this processor runs
  int projected = 0, clipped = 0;
  std::vector<std::uint32_t> codes(in.size());
  // One by one; one batch of four and one over the last four; eight-wide
  // batches and one over the last eight (a ball's 38). 63 comes last, for
  // the checks of the special vertices below.
  const std::size_t counts[] = {3, 6, 38, 63};
  for (const Lighting& lighting : lightings)
    for (const RasterIsa isa : isas)
      for (const std::size_t count : counts) {
        SCOPED_TRACE(::testing::Message() << lighting.name << ", instruction set " << RasterIsaName(isa) << ", "
                                          << count << " vertices");
        state.renderStates[D3DRENDERSTATE_SPECULARENABLE] = lighting.specular;
        state.renderStates[D3DRENDERSTATE_NORMALIZENORMALS] = lighting.normalize;
        state.renderStates[D3DRENDERSTATE_LIGHTING] = lighting.enabled;
        VertexBlock block;
        BuildVertexBlock(block, state, lighting.lights, lighting.count);
        std::vector<ClipPosition> positions(in.size());
        std::vector<ScreenVertex> screen(in.size());
        FillVertexCache(block.transforms, block.lighting, planes, state.viewport, isa, in.data(), count,
                        positions.data(), screen.data(), codes.data());
        for (std::size_t i = 0; i < count; ++i) {
          SCOPED_TRACE(i);
          ProcessedVertex v;
          ProcessVertices(block, &in[i], 1, &v);  // one vertex: the one-vertex definition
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
      }
  // Both kinds are there, and the special vertices are where they must be.
  EXPECT_GT(projected, 20 * 3 * static_cast<int>(isas.size()));
  EXPECT_GT(clipped, 3 * 3 * static_cast<int>(isas.size()));
  for (int special : {3, 7, 11, 15}) EXPECT_NE(codes[special] & 0xFF, 0u) << special;
  EXPECT_NE(codes[11] >> 8 & 32u, 0u);  // past the far plane
  EXPECT_EQ(codes[23] & 0xFF, 0u);      // just inside
}

}  // namespace
