// setup_four_test.cpp: the four-wide set-up against SetupTriangle, record
// for record: the same triangles kept, in the same order, with the same
// bits in every field. Batches of one to four triangles mix large and tiny
// ones, ones off the screen, ones the viewport cuts, and edges that run
// exactly along a row or a column (the fill convention's bias).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d/render_state.h"
#include "d3d/setup.h"
#include "d3d/setup_avx2.h"

namespace {

struct Corners {
  ScreenVertex v[3];
};

// The clockwise order both set-ups expect; false for no area.
bool TurnClockwise(Corners& t) {
  const std::int64_t area = SignedArea(t.v[0], t.v[1], t.v[2]);
  if (area < 0) std::swap(t.v[1], t.v[2]);
  return area != 0;
}

// SetupTriangle's records of the covered ones, fields zeroed first so that
// the padding compares too.
std::vector<TriangleSetup> OneAtATime(const std::vector<Corners>& batch, const RasterBlock& block) {
  std::vector<TriangleSetup> out;
  for (const Corners& t : batch) {
    TriangleSetup setup;
    std::memset(&setup, 0, sizeof setup);
    TriangleExtras extras;
    if (SetupTriangle(t.v[0], t.v[1], t.v[2], t.v[0], block, 7, nullptr, setup, extras)) out.push_back(setup);
  }
  return out;
}

// -1 when it leaves the batch to SetupTriangle.
int FourAtATime(const std::vector<Corners>& batch, const RasterBlock& block, std::vector<TriangleSetup>& out) {
  SetupCorners corners[4];
  for (std::size_t k = 0; k < batch.size(); ++k) corners[k] = {{&batch[k].v[0], &batch[k].v[1], &batch[k].v[2]}};
  TriangleSetup records[4];
  std::memset(records, 0, sizeof records);
  const int written = SetupFourTriangles(corners, static_cast<int>(batch.size()), block, 7, records);
  out.assign(records, records + (written > 0 ? written : 0));
  return written;
}

ScreenVertex Corner(int x, int y, float r, float g, float b, float a) {
  ScreenVertex v = {};
  v.x = x, v.y = y;
  v.colour[0] = r, v.colour[1] = g, v.colour[2] = b, v.colour[3] = a;
  return v;
}

TEST(FourWideSetup, GivesSetupTrianglesRecords) {
  if (!RasterIsaRuns(RasterIsa::Avx2)) GTEST_SKIP() << "no AVX2 on this processor";
  constexpr int width = 200, height = 150;
  DeviceState state;
  SetDefaultDeviceState(state, false, width, height);
  RasterBlock whole, inset, whiteAlpha;
  BuildRasterBlock(whole, state, false, -1, RasterIsa::Avx2);
  // Alpha from a texture argument with no texture bound: constant white.
  state.stageStates[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  state.stageStates[0][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  BuildRasterBlock(whiteAlpha, state, false, -1, RasterIsa::Avx2);
  state = DeviceState{};
  SetDefaultDeviceState(state, false, width, height);
  state.viewport.dwX = 13, state.viewport.dwY = 9, state.viewport.dwWidth = 151, state.viewport.dwHeight = 97;
  BuildRasterBlock(inset, state, false, -1, RasterIsa::Avx2);
  const RasterBlock* blocks[3] = {&whole, &inset, &whiteAlpha};
  for (const RasterBlock* block : blocks) ASSERT_TRUE(FourWideSetupApplies(*block));
  ASSERT_EQ(whiteAlpha.alphaSource, StageSource::White);

  unsigned seed = 4242;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  const auto colour = [&next] { return static_cast<float>(next(1001)) / 1000.0f; };
  int kept = 0, compared = 0, leftToOne = 0;
  for (int n = 0; n < 3000; ++n) {
    const RasterBlock& block = *blocks[n % 3];
    std::vector<Corners> batch;
    const int count = 1 + n % 4;
    while (static_cast<int>(batch.size()) < count) {
      Corners t;
      const int kind = next(8);
      // In 1/16 pixel: mostly small, some huge, some far off the target.
      const int extent = kind == 0 ? 16 * (1000 + next(20000)) : 1 + next(kind < 4 ? 64 : 16 * 60);
      const int ox = kind == 1 ? -16 * (300 + next(5000)) : next(width * 16);
      const int oy = kind == 2 ? 16 * (height + 5 + next(500)) : next(height * 16);
      for (ScreenVertex& v : t.v) v = Corner(ox + next(extent) - extent / 2, oy + next(extent) - extent / 2,
                                             colour(), colour(), colour(), colour());
      if (kind == 3) {  // a horizontal and a vertical edge through whole pixels
        t.v[1].y = t.v[0].y = t.v[0].y & ~15;
        t.v[2].x = t.v[0].x = t.v[0].x & ~15;
      }
      if (TurnClockwise(t)) batch.push_back(t);
    }
    std::vector<TriangleSetup> four;
    const int written = FourAtATime(batch, block, four);
    if (written < 0) {
      ++leftToOne;
      continue;
    }
    compared += count;
    const std::vector<TriangleSetup> one = OneAtATime(batch, block);
    ASSERT_EQ(four.size(), one.size()) << "batch " << n;
    for (std::size_t k = 0; k < one.size(); ++k)
      ASSERT_EQ(std::memcmp(&four[k], &one[k], sizeof(TriangleSetup)), 0) << "batch " << n << ", record " << k;
    kept += static_cast<int>(one.size());
  }
  EXPECT_GT(kept, compared / 2);  // most are kept...
  EXPECT_LT(kept, compared);      // ...but not all
  EXPECT_LT(leftToOne, 30);       // only slivers are left to the one-triangle path
}

TEST(FourWideSetup, LeavesVastGradientsToTheOneTrianglePath) {
  if (!RasterIsaRuns(RasterIsa::Avx2)) GTEST_SKIP() << "no AVX2 on this processor";
  DeviceState state;
  SetDefaultDeviceState(state, false, 64, 64);
  RasterBlock block;
  BuildRasterBlock(block, state, false, -1, RasterIsa::Avx2);
  // A sliver of the least area, 1/256 pixel^2, thousands of pixels long,
  // whose colour changes across it: about 10^6 per pixel down the screen.
  Corners sliver = {
      {Corner(0, 0, 0, 0, 0, 1), Corner(16 * 4000, 1, 0, 0, 0, 1), Corner(2 * 16 * 4000 - 1, 2, 1, 0, 0, 1)}};
  ASSERT_TRUE(TurnClockwise(sliver));
  std::vector<TriangleSetup> four;
  EXPECT_EQ(FourAtATime({sliver}, block, four), -1);
}

}  // namespace
