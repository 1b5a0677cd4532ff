// pipeline_test.cpp: the software device over the saver's own scene: the
// floor grid, the balls at their start positions and the paddle boxes under
// the four paddle lights, drawn by the scene's PrepareDeviceState and
// DrawFrame on an arena that is started and never stepped. The picture must
// be the same whatever the number of threads, and must not change between
// identical frames. Also: draws that hand the device one buffer, refilled
// between draws.
#include <gtest/gtest.h>

#include <vector>

#include "arena/arena.h"
#include "arena/random_source.h"
#include "d3d_test_support.h"
#include "scene/frame_drawing.h"
#include "scene/scene_device.h"
#include "scene/scene_meshes.h"

namespace {

// One frame of the arena as it stands: the paddle lights the arena step
// would place, then the scene's frame.
void DrawSaverFrame(IDirect3DDevice7* d) {
  SetPaddleLights(d, theArena);
  DrawFrame(d);
}

// The device state of a fresh saver device, and its first frame: DrawFrame
// sets the camera for the frame after it, so only the second frame on a
// device is drawn from the static view.
void PrepareSaverScene(IDirect3DDevice7* d) {
  PrepareDeviceState(nullptr, d);
  DrawSaverFrame(d);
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
    for (unsigned threads : {1u, 2u, 5u, 16u, 0u}) {  // 0: the automatic choice
      TestDevice t(target.width, target.height, *target.format, nullptr, threads);
      ASSERT_TRUE(t.device);
      PrepareSaverScene(t.device);
      DrawSaverFrame(t.device);
      images.push_back(ReadImage(*t.target));
    }
    for (std::size_t i = 1; i < images.size(); ++i)
      EXPECT_TRUE(images[i] == images[0]) << target.width << "x" << target.height << ": thread set " << i << " differs";
  }
}

TEST_F(SaverScene, FrameShowsFloorBallsAndPaddles) {
  TestDevice t(64, 64, FormatX8R8G8B8(), nullptr);
  PrepareSaverScene(t.device);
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

// Everything the pipeline handles apart from the saver's common case: a
// clear between draws, a textured floor through the eye plane (clipped, in
// perspective), depth-tested quads lit with highlights, flat shading, and
// dithering into 16 bits. One thread draws each triangle as it is set up,
// more bin them by tile first; the pixels and depths must not tell.
void DrawMixedScene(IDirect3DDevice7* d, IDirectDrawSurface7* texture) {
  D3DMATRIX projection = PerspectiveMatrix(1.57f, 1.0f, 100.0f);
  d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
  d->SetRenderState(D3DRENDERSTATE_DITHERENABLE, TRUE);
  d->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
  d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00606060);  // the floor beyond the light's reach still shows
  D3DLIGHT7 light = {};
  light.dltType = D3DLIGHT_POINT;
  light.dvPosition = {{1.0f}, {2.0f}, {3.0f}};
  light.dvRange = 200.0f;
  light.dvAttenuation0 = 1.0f;
  light.dcvDiffuse.r = light.dcvDiffuse.g = light.dcvDiffuse.b = 1.0f;
  light.dcvSpecular = light.dcvDiffuse;
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
  D3DMATERIAL7 material = Material(0.6f, 0.5f, 0.3f);
  material.specular.r = material.specular.g = material.specular.b = 1.0f;
  material.power = 12.0f;
  d->SetMaterial(&material);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00203040, 1.0f, 0);
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  WORD quad[6] = {0, 1, 2, 1, 3, 2};
  D3DVERTEX floor[4] = {Vertex(-40, -1, 60, 0, 0, 0, 1, 0), Vertex(40, -1, 60, 8, 0, 0, 1, 0),
                        Vertex(-40, -1, -60, 0, 12, 0, 1, 0), Vertex(40, -1, -60, 8, 12, 0, 1, 0)};
  d->SetTexture(0, texture);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  EXPECT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, floor, 4, quad, 6, 0), D3D_OK);
  d->SetTexture(0, nullptr);
  D3DRECT band = {40, 30, 150, 80};
  EXPECT_EQ(d->Clear(1, &band, D3DCLEAR_TARGET, 0x00102010, 1.0f, 0), D3D_OK);
  // Quads tilted in depth, crossing each other and the floor.
  for (int k = 0; k < 6; ++k) {
    const float x = -2.5f + k, z = 2.0f + 0.7f * k;
    D3DVERTEX v[4] = {Vertex(x - 1, 1.5f, z, 0, 0, -0.3f, 0, -1), Vertex(x + 1, 1.2f, z + 2, 0, 0, 0.3f, 0, -1),
                      Vertex(x - 1, -1.5f, z + 1, 0, 0, -0.3f, 0.2f, -1),
                      Vertex(x + 1, -1.8f, z - 1, 0, 0, 0.3f, 0.2f, -1)};
    if (k == 3) d->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    EXPECT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 4, quad, 6, 0), D3D_OK);
  }
  ASSERT_EQ(d->EndScene(), D3D_OK);
}

TEST(MixedScene, SameImageAndDepthsWhateverTheThreadCount) {
  auto* texture = new MemorySurface(8, 8, FormatR5G6B5(), DDSCAPS_TEXTURE);
  for (DWORD y = 0; y < 8; ++y)
    for (DWORD x = 0; x < 8; ++x) reinterpret_cast<WORD*>(texture->Row(y))[x] = ((x + y) & 1) ? 0xFFFF : 0x07E0;
  std::vector<Image> images;
  std::vector<std::vector<DWORD>> depths;
  for (unsigned threads : {1u, 3u, 8u}) {
    TestDevice t(203, 141, FormatR5G6B5(), &ZBufferFormats[0], threads);
    ASSERT_TRUE(t.device);
    DrawMixedScene(t.device, texture);
    images.push_back(ReadImage(*t.target));
    depths.emplace_back();
    for (DWORD y = 0; y < 141; ++y)
      for (DWORD x = 0; x < 203; ++x) depths.back().push_back(t.zBuffer->Pixel(x, y));
  }
  for (std::size_t i = 1; i < images.size(); ++i) {
    EXPECT_TRUE(images[i] == images[0]) << "thread set " << i << " differs";
    EXPECT_TRUE(depths[i] == depths[0]) << "thread set " << i << ": depths differ";
  }
  // The scene drew what it meant to: the clear band, the floor below the
  // sky, and quads in front of the band.
  const Image& image = images[0];
  EXPECT_EQ(image.At(149, 30), image.At(41, 31));  // band corners the quads miss
  EXPECT_NE(image.At(100, 135), image.At(100, 5));
  EXPECT_NE(image.At(100, 60), image.At(41, 31));
  EXPECT_LT(depths[0][60 * 203 + 100], 0xFFFFu);
  texture->Release();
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
