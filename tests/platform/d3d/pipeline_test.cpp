// pipeline_test.cpp: the software device over the saver's own scene: the
// floor grid, the balls at their start positions and the paddle boxes under
// the four paddle lights, drawn as DrawFrame draws them. The picture must be
// the same whatever the number of threads, and must not change between
// identical frames. Also: draws that hand the device one buffer, refilled
// between draws.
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

// The device keeps a mesh drawn again with the same contents once; a
// caller that refills its one vertex or index buffer between the draws of a
// scene must still get each draw's own contents.
TEST(RecordedDraws, OneBufferRefilledBetweenDrawsDrawsEachContent) {
  TestDevice t(64, 64, FormatX8R8G8B8(), nullptr);
  IDirect3DDevice7* d = t.device;
  d->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);  // opaque white
  d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  D3DVERTEX v[4];
  WORD i[6] = {0, 1, 2, 1, 3, 2};
  const auto square = [&](float x0, float y0) {  // 0.4 wide, top-left, top-right, bottom-left, bottom-right
    v[0] = Vertex(x0, y0 + 0.4f, 0.5f), v[1] = Vertex(x0 + 0.4f, y0 + 0.4f, 0.5f);
    v[2] = Vertex(x0, y0, 0.5f), v[3] = Vertex(x0 + 0.4f, y0, 0.5f);
  };
  const auto draw = [&] { EXPECT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 4, i, 6, 0), D3D_OK); };
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  square(-0.9f, 0.5f);  // pixels 3..16 across, 3..16 down
  draw();
  square(0.5f, 0.5f);  // the same buffer, refilled: 48..60 across
  draw();
  D3DMATRIX down = IdentityMatrix();  // the same contents again, moved 1.4 down
  down._42 = -1.4f;
  d->SetTransform(D3DTRANSFORMSTATE_WORLD, &down);
  draw();
  i[3] = 0, i[4] = 1, i[5] = 2;  // the index buffer refilled: only the top-left half, twice
  D3DMATRIX downLeft = down;
  downLeft._41 = -1.4f;
  d->SetTransform(D3DTRANSFORMSTATE_WORLD, &downLeft);
  draw();
  ASSERT_EQ(d->EndScene(), D3D_OK);

  const Image image = ReadImage(*t.target);
  const Rgb white = {255, 255, 255}, black = {0, 0, 0};
  EXPECT_EQ(image.At(10, 10), white);  // the first contents
  EXPECT_EQ(image.At(54, 10), white);  // the refilled contents
  EXPECT_EQ(image.At(54, 54), white);  // the refilled contents, moved
  EXPECT_EQ(image.At(6, 50), white);   // the refilled indices: the top-left half
  EXPECT_EQ(image.At(14, 58), black);  // and not the bottom-right one
  EXPECT_EQ(image.At(32, 32), black);
}

// Set-up takes most triangles in fours and the rest (those it must clip
// first) one by one, and a draw's triangles may wait for the next draw's to
// make up four. Neither may change the order in which they are drawn, nor
// the state each is drawn with.
TEST(RecordedDraws, TrianglesKeepTheirOrderAndStateThroughSetUp) {
  TestDevice t(64, 64, FormatX8R8G8B8(), nullptr);
  IDirect3DDevice7* d = t.device;
  d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  const auto glow = [d](float r, float g) {  // no lights: the emissive colour alone
    D3DMATERIAL7 material = {};
    material.dcvEmissive.r = r, material.dcvEmissive.g = g;
    d->SetMaterial(&material);
  };
  WORD i[6] = {0, 1, 2, 1, 3, 2};
  const auto draw = [&](std::vector<D3DVERTEX> v, DWORD indices) {
    EXPECT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v.data(), static_cast<DWORD>(v.size()), i,
                                      indices, 0),
              D3D_OK);
  };
  const Rgb red = {255, 0, 0}, green = {0, 255, 0};

  // A small triangle, then one far beyond the guard band that covers it.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  glow(1, 0);
  draw({Vertex(-0.2f, 0.2f, 0.5f), Vertex(0.2f, 0.2f, 0.5f), Vertex(0, -0.2f, 0.5f)}, 3);
  glow(0, 1);
  draw({Vertex(-9000, -9000, 0.5f), Vertex(9000, -9000, 0.5f), Vertex(0, 9000, 0.5f)}, 3);
  ASSERT_EQ(d->EndScene(), D3D_OK);
  EXPECT_EQ(ReadImage(*t.target).At(32, 32), green);

  // The whole viewport, then a small square in a smaller one.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  glow(1, 0);
  draw({Vertex(-1, 1, 0.5f), Vertex(1, 1, 0.5f), Vertex(-1, -1, 0.5f), Vertex(1, -1, 0.5f)}, 6);
  D3DVIEWPORT7 inset = {16, 16, 32, 32, 0.0f, 1.0f};
  ASSERT_EQ(d->SetViewport(&inset), D3D_OK);
  glow(0, 1);
  draw({Vertex(-0.5f, 0.5f, 0.5f), Vertex(0.5f, 0.5f, 0.5f), Vertex(-0.5f, -0.5f, 0.5f), Vertex(0.5f, -0.5f, 0.5f)}, 6);
  ASSERT_EQ(d->EndScene(), D3D_OK);
  const Image image = ReadImage(*t.target);
  EXPECT_EQ(image.At(2, 2), red);     // outside the small viewport: the first draw's
  EXPECT_EQ(image.At(61, 61), red);
  EXPECT_EQ(image.At(32, 32), green);  // inside the small square
  EXPECT_EQ(image.At(18, 18), red);    // inside the small viewport, outside its square
}

}  // namespace
