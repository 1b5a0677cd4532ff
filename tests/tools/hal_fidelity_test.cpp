// hal_fidelity_test.cpp: the saver's real frames from the hardware device
// (on Mesa's llvmpipe, QUORVELLAN_SOFTWARE_GL=1 set by CTest) against the
// software device's in the same desktop mode. The ladder's first rung must
// win: the device is the HAL, at the desktop's size in 32 bits. The two
// rasterizers round differently along edges, so the figures are bounds, not
// equality: mean channel difference at most 0.1, and 99.9 per cent of
// pixels within 4 in every channel.
//
// After a reset of the HAL's OpenGL context the saver recovers by its own
// path (the present answers DDERR_SURFACELOST, RestoreAllSurfaces, the
// textures filled again), and its frames match the software device's again.
//
// QUORVELLAN_FIDELITY_OUT=DIR keeps each case's two frames and their
// difference (x16) there as PNG files, for looking at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "d3d/hal_test_hooks.h"
#include "device/render_framework.h"
#include "headless_saver.h"
#include "image_difference.h"
#include "png_file.h"

namespace {

constexpr int FramesPerCase = 60;  // long enough for the balls to spread and the camera to move

struct FidelityCase {
  const char* name;
  DWORD width, height;
  int balls;
  bool staticView;
};

// The last of FramesPerCase frames; `hal` tells whether the HAL drew them.
// `resetAt` >= 0: the HAL's context is reset before that frame.
RgbImage RenderFrames(const FidelityCase& c, bool software, bool& hal, DWORD& bits, int resetAt = -1) {
  HeadlessSaverConfig config;
  config.width = c.width, config.height = c.height;
  config.ballCount = c.balls;
  config.staticView = c.staticView;
  config.softwareOnly = software;
  HeadlessSaver saver(config);
  std::string error;
  EXPECT_TRUE(saver.Start(error)) << error;
  for (int frame = 0; frame < FramesPerCase; ++frame) {
    if (frame == resetAt) ResetHalContextForTests();
    EXPECT_EQ(saver.Frame(), S_OK) << "frame " << frame;
  }
  hal = false, bits = 0;
  if (theFramework && theFramework->device) {
    D3DDEVICEDESC7 caps = {};
    theFramework->device->GetCaps(&caps);
    hal = IsEqualGUID(caps.deviceGUID, IID_IDirect3DHALDevice);
    DDSURFACEDESC2 mode = {};
    mode.dwSize = sizeof mode;
    if (theFramework->backBuffer && SUCCEEDED(theFramework->backBuffer->GetSurfaceDesc(&mode)))
      bits = mode.ddpfPixelFormat.dwRGBBitCount;
    EXPECT_EQ(theFramework->width, c.width);
  }
  return CaptureScreen(saver.Display());
}

TEST(HalFidelity, SaverFramesMatchTheSoftwareDevice) {
  const FidelityCase cases[] = {
      {"static_50_640x480", 640, 480, 50, true},   {"panning_50_640x480", 640, 480, 50, false},
      {"static_500_640x480", 640, 480, 500, true}, {"panning_500_640x480", 640, 480, 500, false},
      {"static_500_1280x720", 1280, 720, 500, true}, {"panning_50_1280x720", 1280, 720, 50, false},
  };
  const char* out = std::getenv("QUORVELLAN_FIDELITY_OUT");
  for (const FidelityCase& c : cases) {
    bool hal = false, softwareHal = false;
    DWORD bits = 0, softwareBits = 0;
    const RgbImage hardware = RenderFrames(c, false, hal, bits);
    const RgbImage software = RenderFrames(c, true, softwareHal, softwareBits);
    ASSERT_TRUE(hal) << c.name << ": the ladder did not end on the HAL";
    ASSERT_FALSE(softwareHal) << c.name;
    EXPECT_EQ(bits, 32u) << c.name;
    ASSERT_EQ(hardware.width, software.width);
    ASSERT_EQ(hardware.height, software.height);
    const DifferenceSummary d = SummariseDifference(hardware, software);
    std::printf("%-22s mean %.4f  lit mean %.4f  p99 %d  p99.9 %d  max %d  over16 %ld\n", c.name, d.mean, d.litMean,
                d.p99, d.p999, d.max, d.over16);
    EXPECT_LE(d.mean, 0.1) << c.name;
    EXPECT_LE(d.p999, 4) << c.name;
    EXPECT_GT(d.litPixels, long(c.width) * c.height / 4) << c.name << ": the frames show too little to compare";
    if (out) {
      std::string error;
      const std::string base = std::string(out) + "/" + c.name;
      WriteRgbPng(hardware, base + "-hal.png", error);
      WriteRgbPng(software, base + "-software.png", error);
      WriteRgbPng(DifferenceImage(hardware, software, 16), base + "-difference.png", error);
    }
  }
}

TEST(HalFidelity, SaverFramesAfterAResetMatchTheSoftwareDevice) {
  const FidelityCase c = {"reset_50_640x480", 640, 480, 50, true};
  bool hal = false, softwareHal = false;
  DWORD bits = 0, softwareBits = 0;
  const RgbImage hardware = RenderFrames(c, false, hal, bits, FramesPerCase / 2);
  const RgbImage software = RenderFrames(c, true, softwareHal, softwareBits);
  ASSERT_TRUE(hal) << "the ladder did not end on the HAL";
  ASSERT_EQ(hardware.width, software.width);
  ASSERT_EQ(hardware.height, software.height);
  const DifferenceSummary d = SummariseDifference(hardware, software);
  EXPECT_LE(d.mean, 0.1);
  EXPECT_LE(d.p999, 4);
  EXPECT_GT(d.litPixels, long(c.width) * c.height / 4) << "the arena is not shown";
}

}  // namespace
