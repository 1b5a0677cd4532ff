// pipeline_test.cpp: the software device over the saver's own scene: the
// floor grid, the balls at their start positions and the paddle boxes under
// the four paddle lights, drawn as DrawFrame draws them. The picture must be
// the same whatever the number of threads, and must not change between
// identical frames.
#include <gtest/gtest.h>

#include <vector>

#include "arena/arena.h"
#include "arena/random_source.h"
#include "d3d_test_support.h"
#include "saver_frame.h"

namespace {

void DrawSaverFrame(IDirect3DDevice7* d) {
  saver_frame::PrepareDevice(d);
  saver_frame::DrawFrame(d, theArena);
}

class SaverScene : public ::testing::Test {
 protected:
  void SetUp() override {
    theRandomSource.state = RandomSourceInitialState;  // the opening of every saver start
    StartArena(200, 1);
  }
  void TearDown() override { FreeSceneMeshes(); }
};

TEST_F(SaverScene, SameImageWhateverTheThreadCount) {
  struct Target {
    const DDPIXELFORMAT* format;
    DWORD width, height;
  };
  const Target targets[] = {{&FormatX8R8G8B8(), 200, 150}, {&FormatR5G6B5(), 131, 97}};
  for (const Target& target : targets) {
    std::vector<Image> images;
    for (unsigned threads : {1u, 2u, 5u, 16u}) {
      TestDevice t(target.width, target.height, *target.format, nullptr, threads);
      ASSERT_TRUE(t.device);
      DrawSaverFrame(t.device);
      images.push_back(ReadImage(*t.target));
    }
    for (std::size_t i = 1; i < images.size(); ++i)
      EXPECT_TRUE(images[i] == images[0]) << target.width << "x" << target.height << ": thread set " << i << " differs";
  }
}

TEST_F(SaverScene, FrameShowsFloorBallsAndPaddles) {
  TestDevice t(64, 64, FormatX8R8G8B8(), nullptr);
  DrawSaverFrame(t.device);
  const Image first = ReadImage(*t.target);
  ExpectMatchesReference("saver_frame", first);
  DrawSaverFrame(t.device);
  EXPECT_TRUE(ReadImage(*t.target) == first);  // nothing carried over from frame to frame
  // The floor is lit below the centre of the view; the red paddle light
  // colours the left side, the green one the right.
  for (int y = 36; y < 60; ++y)
    for (int x = 24; x < 40; ++x) ASSERT_NE(first.At(x, y), (Rgb{0, 0, 0})) << x << "," << y;
  EXPECT_GT(first.At(8, 40).r, first.At(8, 40).g);
  EXPECT_GT(first.At(55, 40).g, first.At(55, 40).r);
  EXPECT_EQ(first.At(32, 2), (Rgb{0, 0, 0}));  // above the far edge: only the clear colour
}

}  // namespace
