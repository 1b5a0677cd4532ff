// frame_driver_test.cpp: RunFrame's order and its three ways out of a frame
// (display taken, surfaces lost, any other present result), on a render
// framework whose DirectDraw, primary surface and device are recording fakes.
// One record holds DirectDraw's lines and the device's scene calls, so the
// order across them shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "arena/arena.h"
#include "arena_fixture.h"
#include "device/render_framework.h"
#include "recording_device.h"
#include "recording_directdraw.h"
#include "saver/frame_driver.h"

namespace {

using Lines = std::vector<std::string>;

// The recording device, writing its light, clear, scene and draw calls into
// the DirectDraw record as well.
class FrameDevice : public RecordingDevice {
 public:
  explicit FrameDevice(RecordingDirectDraw& world) : world_(world) {}
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, LPD3DLIGHT7 light) override {
    world_.Call("device.SetLight " + std::to_string(index));
    return RecordingDevice::SetLight(index, light);
  }
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z,
                                  DWORD stencil) override {
    world_.Call("device.Clear");
    return RecordingDevice::Clear(count, rects, flags, colour, z, stencil);
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    world_.Call("device.BeginScene");
    return RecordingDevice::BeginScene();
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    world_.Call("device.EndScene");
    return RecordingDevice::EndScene();
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD format, LPVOID vertices, DWORD vertexCount,
                                                 LPWORD indices, DWORD indexCount, DWORD flags) override {
    world_.Call("device.DrawIndexedPrimitive " + std::to_string(indexCount));
    return RecordingDevice::DrawIndexedPrimitive(type, format, vertices, vertexCount, indices, indexCount, flags);
  }

 private:
  RecordingDirectDraw& world_;
};

DDSURFACEDESC2 PrimaryDescription() {
  DDSURFACEDESC2 d = {};
  d.dwSize = sizeof d;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  return d;
}

// Ten balls at their start, so that no ball is near a paddle or out of sight.
constexpr int BallCount = 10;

// Everything one normal frame writes into the record, with `primary` the
// surface it is presented on (full screen: flipped).
Lines NormalFrame(const std::string& primary) {
  Lines lines = {"dd.TestCooperativeLevel", "device.SetLight 0", "device.SetLight 1", "device.SetLight 2",
                 "device.SetLight 3",       "device.Clear",      "device.BeginScene", "device.DrawIndexedPrimitive 14406"};
  for (int i = 0; i < BallCount; ++i) lines.push_back("device.DrawIndexedPrimitive 216");
  for (int k = 0; k < 4; ++k) lines.push_back("device.DrawIndexedPrimitive 36");
  lines.push_back("device.EndScene");
  lines.push_back(primary + ".Flip target null flags 0x1");
  return lines;
}

class RunFrameTest : public FreshArena {
 protected:
  void SetUp() override {
    FreshArena::SetUp();
    ASSERT_EQ(StartArena(BallCount, 1), S_OK);
    directDraw_ = &world_.directDraws.emplace_back(&world_);
    primary_ = world_.NewSurface("primary", PrimaryDescription());
    framework_.fullscreen = 1;
    framework_.directDraw = directDraw_;
    framework_.device = &device_;
    framework_.primarySurface = primary_;
    theFramework = &framework_;
  }
  void TearDown() override {
    // The fakes belong to the test: the framework must not release them.
    framework_.directDraw = nullptr;
    framework_.device = nullptr;
    framework_.primarySurface = nullptr;
    theFramework = nullptr;
    FreshArena::TearDown();
  }

  Lines Record(std::size_t from) const { return Lines(world_.calls.begin() + static_cast<long>(from), world_.calls.end()); }

  RecordingDirectDraw world_;
  FrameDevice device_{world_};
  RecordingDirectDraw::DirectDraw* directDraw_ = nullptr;
  RecordingDirectDraw::Surface* primary_ = nullptr;
  RenderFramework framework_;
};

TEST_F(RunFrameTest, NormalFrameTestsStepsDrawsThenPresents) {
  const float x0 = theArena.ballX[0], vx0 = theArena.ballVX[0];
  EXPECT_EQ(RunFrame(), S_OK);
  EXPECT_EQ(Record(0), NormalFrame("primary"));
  EXPECT_EQ(theArena.frameCounter, 1.0f);
  EXPECT_EQ(theArena.ballX[0], x0 + vx0);
}

TEST_F(RunFrameTest, DisplayTakenSkipsTheWholeFrame) {
  ASSERT_EQ(RunFrame(), S_OK);  // one frame in, so the arena is not at its start
  world_.Fail("dd.TestCooperativeLevel", DDERR_NOEXCLUSIVEMODE);
  device_.calls.clear();
  const std::size_t before = world_.calls.size();
  const Arena start = theArena;
  for (HRESULT result : {RunFrame(), RunFrame(), RunFrame()}) EXPECT_EQ(result, S_OK);
  EXPECT_EQ(Record(before), (Lines{"dd.TestCooperativeLevel", "dd.TestCooperativeLevel", "dd.TestCooperativeLevel"}));
  EXPECT_EQ(std::memcmp(&start, &theArena, sizeof start), 0) << "the arena moved while the display was taken";
  EXPECT_TRUE(device_.calls.empty());
}

TEST_F(RunFrameTest, DisplayGivenBackGoesOnFromTheSameState) {
  // Two worlds: one whose cooperative level fails, one where it succeeds.
  RecordingDirectDraw taken;
  taken.Fail("dd.TestCooperativeLevel", DDERR_NOEXCLUSIVEMODE);
  framework_.directDraw = &taken.directDraws.emplace_back(&taken);
  RunFrame();
  RunFrame();
  framework_.directDraw = directDraw_;
  const float x0 = theArena.ballX[0], vx0 = theArena.ballVX[0];
  EXPECT_EQ(RunFrame(), S_OK);
  EXPECT_EQ(Record(0), NormalFrame("primary"));
  EXPECT_EQ(theArena.frameCounter, 1.0f);
  EXPECT_EQ(theArena.ballX[0], x0 + vx0);  // one step from where the arena stood
}

TEST_F(RunFrameTest, LostSurfaceIsRecoveredOnceAndTheNextFrameIsNormal) {
  // The surface that reports the loss, then (restored) one that presents.
  RecordingDirectDraw::Surface* lost = world_.NewSurface("lost", PrimaryDescription());
  world_.Fail("lost.Flip", DDERR_SURFACELOST);
  framework_.primarySurface = lost;
  EXPECT_EQ(RunFrame(), S_OK);
  Lines first = NormalFrame("lost");
  first.push_back("dd.RestoreAllSurfaces");
  EXPECT_EQ(Record(0), first);

  framework_.primarySurface = primary_;
  const std::size_t before = world_.calls.size();
  EXPECT_EQ(RunFrame(), S_OK);
  EXPECT_EQ(Record(before), NormalFrame("primary"));
  EXPECT_EQ(theArena.frameCounter, 2.0f);
}

TEST_F(RunFrameTest, OtherPresentResultsChangeNothing) {
  const HRESULT results[] = {E_FAIL, DDERR_WASSTILLDRAWING, DDERR_GENERIC, DDERR_NOTFLIPPABLE};
  for (HRESULT result : results) {
    SCOPED_TRACE(result);
    RecordingDirectDraw failing;
    failing.Fail("primary.Flip", result);
    RecordingDirectDraw::Surface* primary = failing.NewSurface("primary", PrimaryDescription());
    framework_.primarySurface = primary;
    const std::size_t before = world_.calls.size();
    EXPECT_EQ(RunFrame(), S_OK);
    Lines expected = NormalFrame("primary");
    expected.pop_back();  // the flip is in the failing world's record
    EXPECT_EQ(Record(before), expected);
    EXPECT_EQ(failing.calls, (Lines{"primary.Flip target null flags 0x1"}));
  }
  // Nothing to present at all (no primary surface): the framework's own failure.
  framework_.primarySurface = nullptr;
  const std::size_t before = world_.calls.size();
  EXPECT_EQ(RunFrame(), S_OK);
  Lines expected = NormalFrame("primary");
  expected.pop_back();
  EXPECT_EQ(Record(before), expected);
  EXPECT_EQ(theArena.frameCounter, 5.0f);  // every frame drawn and counted
}

}  // namespace
