// setup_test.cpp: SetupTriangle gives the same records with every
// instruction set: the SSE2 colour planes (two channels at a time) against
// the portable ones (channel by channel, constant channels taken apart),
// bit for bit, padding included. The triangles mix tiny and huge ones,
// constant channels (zero, and the same value at every corner), and
// slivers whose gradients wrap the 32-bit fixed point many times over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d/render_state.h"
#include "d3d/setup.h"
#include "raster_isa_cases.h"

namespace {

TEST(TriangleSetup, EveryInstructionSetGivesThePortableRecords) {
  constexpr int width = 200, height = 150;
  DeviceState state;
  SetDefaultDeviceState(state, false, width, height);
  DeviceState whiteAlphaState = state;  // alpha from a texture argument with no texture bound
  whiteAlphaState.stageStates[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  whiteAlphaState.stageStates[0][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  DeviceState insetState = state;
  insetState.viewport.dwX = 13, insetState.viewport.dwY = 9;
  insetState.viewport.dwWidth = 151, insetState.viewport.dwHeight = 97;
  const DeviceState* states[] = {&state, &whiteAlphaState, &insetState};

  unsigned seed = 2718;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  const auto colour = [&next] { return static_cast<float>(next(1001)) / 1000.0f; };
  std::vector<std::vector<ScreenVertex>> triangles;
  for (int n = 0; n < 2000; ++n) {
    const int kind = next(8);
    // In 1/16 pixel: mostly small, some huge; some slivers.
    const int extent = kind == 0 ? 16 * (1000 + next(20000)) : 1 + next(kind < 4 ? 64 : 16 * 60);
    const int ox = next(width * 16), oy = next(height * 16);
    std::vector<ScreenVertex> v(3, ScreenVertex{});
    for (ScreenVertex& p : v) {
      p.x = ox + next(extent) - extent / 2, p.y = oy + next(extent) - extent / 2;
      for (float& c : p.colour) c = colour();
    }
    if (kind == 1)  // a constant channel of zeros, and one the same everywhere
      for (ScreenVertex& p : v) p.colour[1] = 0.0f, p.colour[3] = 0.625f;
    if (kind == 2) {  // the least area, thousands of pixels long: vast gradients
      v[0].x = ox, v[0].y = oy;
      v[1].x = ox + 16 * 4000, v[1].y = oy + 1;
      v[2].x = ox + 2 * 16 * 4000 - 1, v[2].y = oy + 2;
    }
    triangles.push_back(v);
  }

  int kept = 0;
  for (const DeviceState* s : states) {
    RasterBlock portable;
    BuildRasterBlock(portable, *s, false, -1, RasterIsa::Portable);
    for (const RasterIsa isa : RunningRasterIsas()) {
      if (isa == RasterIsa::Portable) continue;
      RasterBlock block;
      BuildRasterBlock(block, *s, false, -1, isa);
      for (std::size_t n = 0; n < triangles.size(); ++n) {
        const std::vector<ScreenVertex>& v = triangles[n];
        TriangleSetup expected, actual;
        TriangleExtras extras;
        std::memset(&expected, 0, sizeof expected);
        std::memset(&actual, 0, sizeof actual);
        const bool covers = SetupTriangle(v[0], v[1], v[2], v[0], portable, 3, nullptr, expected, extras);
        ASSERT_EQ(SetupTriangle(v[0], v[1], v[2], v[0], block, 3, nullptr, actual, extras), covers)
            << RasterIsaName(isa) << ", triangle " << n;
        if (!covers) continue;
        ++kept;
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof expected), 0) << RasterIsaName(isa) << ", triangle " << n;
      }
    }
  }
  if (RunningRasterIsas().size() == 1) GTEST_SKIP() << "only the portable path runs here";
  EXPECT_GT(kept, 1000);
}

}  // namespace
