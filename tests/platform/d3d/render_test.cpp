// render_test.cpp: the devices' pictures, each case on the software device
// and the HAL. Each draws into a 64 x 64 target and compares with
// reference/<name>.ppm, exactly on the software device and within a bound
// on the HAL (see d3d_test_support.h for both and for regenerating them);
// most cases also check what the picture must show at chosen pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "d3d_test_support.h"

namespace {

constexpr D3DCOLOR Background = 0x00203040;
const Rgb BackgroundRgb = {0x20, 0x30, 0x40};

D3DMATERIAL7 Emissive(float r, float g, float b) {
  D3DMATERIAL7 m = {};
  m.emissive.r = r, m.emissive.g = g, m.emissive.b = b;
  m.diffuse.a = 1.0f;
  return m;
}

// A square grid of `cells` x `cells` quads across [-half, half]^2 at depth
// z, facing the eye (normal -z), clockwise on the screen.
void Grid(int cells, float half, float z, std::vector<D3DVERTEX>& v, std::vector<WORD>& i) {
  v.clear(), i.clear();
  for (int y = 0; y <= cells; ++y)
    for (int x = 0; x <= cells; ++x) {
      const float fx = -half + 2 * half * x / cells, fy = -half + 2 * half * y / cells;
      v.push_back(Vertex(fx, fy, z, float(x) / cells, 1.0f - float(y) / cells, 0, 0, -1));
    }
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x) {
      const WORD bl = WORD(y * (cells + 1) + x), br = WORD(bl + 1), tl = WORD(bl + cells + 1), tr = WORD(tl + 1);
      i.insert(i.end(), {tl, tr, bl, tr, br, bl});
    }
}

QUORVELLAN_DEVICE_SUITE(RenderClipping);
QUORVELLAN_DEVICE_SUITE(RenderCulling);
QUORVELLAN_DEVICE_SUITE(RenderDepth);
QUORVELLAN_DEVICE_SUITE(RenderDither);
QUORVELLAN_DEVICE_SUITE(RenderFill);
QUORVELLAN_DEVICE_SUITE(RenderLights);
QUORVELLAN_DEVICE_SUITE(RenderTexture);

void UsePerspective(IDirect3DDevice7* d) {
  D3DMATRIX projection = PerspectiveMatrix(1.57f, 1.0f, 100.0f);
  d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
}

// [SECTION] Lights
struct LightPicture {
  const char* name;
  D3DLIGHT7 light;
};

std::vector<LightPicture> LightPictures() {
  std::vector<LightPicture> pictures;
  auto point = [](float x, float y, float z, float range, float a0, float a1, float a2) {
    D3DLIGHT7 l = {};
    l.dltType = D3DLIGHT_POINT;
    l.dvPosition = {{x}, {y}, {z}};
    l.dvRange = range;
    l.dvAttenuation0 = a0, l.dvAttenuation1 = a1, l.dvAttenuation2 = a2;
    l.dcvDiffuse.r = 1.0f, l.dcvDiffuse.g = 0.8f, l.dcvDiffuse.b = 0.5f;
    return l;
  };
  pictures.push_back({"light_point_constant", point(-4, 3, 6, 100, 1, 0, 0)});
  pictures.push_back({"light_point_linear", point(-4, 3, 6, 100, 0, 0.25f, 0)});
  pictures.push_back({"light_point_quadratic", point(-4, 3, 6, 100, 0, 0, 0.06f)});
  pictures.push_back({"light_point_range", point(-4, 3, 6, 8, 0, 0.2f, 0)});  // a cut-off disc
  D3DLIGHT7 directional = {};
  directional.dltType = D3DLIGHT_DIRECTIONAL;
  directional.dvDirection = {{0.0f}, {0.0f}, {1.0f}};
  directional.dcvDiffuse.r = 0.3f, directional.dcvDiffuse.g = 0.9f, directional.dcvDiffuse.b = 0.6f;
  pictures.push_back({"light_directional", directional});
  D3DLIGHT7 spot = point(3, -2, 2, 100, 1, 0, 0);
  spot.dltType = D3DLIGHT_SPOT;
  spot.dvDirection = {{0.0f}, {0.0f}, {1.0f}};
  spot.dvTheta = 0.3f, spot.dvPhi = 0.9f, spot.dvFalloff = 1.0f;
  pictures.push_back({"light_spot", spot});
  return pictures;
}

TEST_P(RenderLights, OneLitSurfacePerLightKind) {
  std::vector<D3DVERTEX> v;
  std::vector<WORD> i;
  for (LightPicture& p : LightPictures()) {
    TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), nullptr);
    IDirect3DDevice7* d = t.device;
    UsePerspective(d);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
    ASSERT_EQ(d->SetLight(0, &p.light), D3D_OK) << p.name;
    d->LightEnable(0, TRUE);
    D3DMATERIAL7 m = Material(1, 1, 1);
    d->SetMaterial(&m);
    d->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x101010);
    Grid(8, 10.0f, 10.0f, v, i);
    ASSERT_EQ(DrawList(d, v, i), D3D_OK) << p.name;
    const Image image = ReadImage(*t.target);
    ExpectMatchesReference(Kind(), p.name, image);
    for (int y = 0; y < 64; ++y)  // the grid fills the view at z = 10 with a 90-degree field
      for (int x = 0; x < 64; ++x) ASSERT_NE(image.At(x, y), BackgroundRgb) << p.name << " at " << x << "," << y;
  }
}

// [SECTION] Culling by winding
TEST_P(RenderCulling, EachModeRemovesItsWinding) {
  struct Case {
    const char* name;
    DWORD mode;
    bool clockwiseDrawn, counterClockwiseDrawn;
  };
  const Case cases[] = {
      {"cull_none", D3DCULL_NONE, true, true},
      {"cull_cw", D3DCULL_CW, false, true},
      {"cull_ccw", D3DCULL_CCW, true, false},  // the default
  };
  for (const Case& c : cases) {
    TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), nullptr);
    IDirect3DDevice7* d = t.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
    d->SetRenderState(D3DRENDERSTATE_CULLMODE, c.mode);
    D3DMATERIAL7 m = Emissive(1.0f, 0.5f, 0.0f);
    d->SetMaterial(&m);
    // Left: clockwise on the screen (y up in clip space). Right: the same shape, counter-clockwise.
    ASSERT_EQ(DrawList(d,
                       {Vertex(-0.9f, 0.8f, 0.5f), Vertex(-0.1f, 0.8f, 0.5f), Vertex(-0.9f, -0.8f, 0.5f),
                        Vertex(0.1f, 0.8f, 0.5f), Vertex(0.1f, -0.8f, 0.5f), Vertex(0.9f, 0.8f, 0.5f)},
                       {0, 1, 2, 3, 4, 5}),
              D3D_OK);
    const Image image = ReadImage(*t.target);
    ExpectMatchesReference(Kind(), c.name, image);
    const Rgb orange = {255, 128, 0};
    EXPECT_EQ(image.At(12, 20), c.clockwiseDrawn ? orange : BackgroundRgb) << c.name;
    EXPECT_EQ(image.At(40, 20), c.counterClockwiseDrawn ? orange : BackgroundRgb) << c.name;
  }
}

// [SECTION] Fill convention on a fan
TEST_P(RenderFill, FanOfFlatTrianglesInTurnColours) {
  TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), nullptr);
  IDirect3DDevice7* d = t.device;
  d->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
  d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  const int spokes = 12;
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  for (int k = 0; k < spokes; ++k) {
    const float a0 = 6.2831853f * k / spokes, a1 = 6.2831853f * (k + 1) / spokes;
    D3DVERTEX v[3] = {Vertex(0.0f, 0.0f, 0.5f), Vertex(0.8f * std::cos(a0), 0.8f * std::sin(a0), 0.5f),
                      Vertex(0.8f * std::cos(a1), 0.8f * std::sin(a1), 0.5f)};
    WORD i[3] = {0, 1, 2};
    D3DMATERIAL7 m = Emissive(k % 3 == 0 ? 1.0f : 0.2f, k % 3 == 1 ? 1.0f : 0.2f, k % 3 == 2 ? 1.0f : 0.2f);
    d->SetMaterial(&m);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 3, i, 3, 0);
  }
  ASSERT_EQ(d->EndScene(), D3D_OK);
  ExpectMatchesReference(Kind(), "fill_fan", ReadImage(*t.target));
}

// Flat shading gives every triangle its first vertex's colour: a fan's
// centre, a strip's vertex i for triangle i. The bright vertices face a
// light, the dark ones are side-on to it.
TEST_P(RenderFill, FlatShadingTakesEachTrianglesFirstVertex) {
  const auto bright = [](float x, float y) { return Vertex(x, y, 0.5f, 0, 0, 0, 0, -1); };
  const auto dark = [](float x, float y) { return Vertex(x, y, 0.5f, 0, 0, 1, 0, 0); };
  struct Case {
    const char* what;
    D3DPRIMITIVETYPE type;
    std::vector<D3DVERTEX> vertices;
    std::vector<std::pair<int, int>> brightPixels, darkPixels;  // inside triangles first lit or not
  };
  const Case cases[] = {
      {"fan", D3DPT_TRIANGLEFAN,
       {bright(0, 0), dark(-0.8f, 0.8f), dark(0.8f, 0.8f), dark(0.8f, -0.8f), dark(-0.8f, -0.8f), dark(-0.8f, 0.8f)},
       {{32, 16}, {48, 32}, {32, 48}, {16, 32}}, {}},
      {"strip", D3DPT_TRIANGLESTRIP, {bright(-0.8f, 0.8f), dark(-0.8f, -0.8f), bright(0.8f, 0.8f), dark(0.8f, -0.8f)},
       {{23, 23}}, {{40, 40}}},
  };
  for (const Case& c : cases) {
    TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), nullptr);
    IDirect3DDevice7* d = t.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
    d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    D3DLIGHT7 light = {};
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dvDirection = {{0.0f}, {0.0f}, {1.0f}};
    light.dcvDiffuse.r = light.dcvDiffuse.g = light.dcvDiffuse.b = 1.0f;
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
    D3DMATERIAL7 m = Material(1, 1, 1);
    d->SetMaterial(&m);
    std::vector<D3DVERTEX> v = c.vertices;
    std::vector<WORD> i;
    for (std::size_t k = 0; k < v.size(); ++k) i.push_back(WORD(k));
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    ASSERT_EQ(d->DrawIndexedPrimitive(c.type, D3DFVF_VERTEX, v.data(), DWORD(v.size()), i.data(), DWORD(i.size()), 0),
              D3D_OK);
    ASSERT_EQ(d->EndScene(), D3D_OK);
    const Image image = ReadImage(*t.target);
    for (const auto& [x, y] : c.brightPixels) EXPECT_EQ(image.At(x, y), (Rgb{255, 255, 255})) << c.what << " " << x << "," << y;
    for (const auto& [x, y] : c.darkPixels) EXPECT_EQ(image.At(x, y), (Rgb{0, 0, 0})) << c.what << " " << x << "," << y;
  }
}

// Pixel centres are the integer points of the viewport mapping
// (screen x = dwX + (1 + x) dwWidth / 2, screen y = dwY + (1 - y) dwHeight / 2).
// A half-pixel square around the point (10, 20) draws pixel (10, 20) alone;
// the same square moved by half a pixel holds no integer point and draws
// nothing.
TEST_P(RenderFill, PixelCentresAreIntegerPointsOfTheViewportMapping) {
  struct Case {
    float left, top;  // screen position of the square's top-left corner
    bool drawn;
  };
  const Case cases[] = {{9.75f, 19.75f, true}, {10.25f, 20.25f, false}};
  for (const Case& c : cases) {
    TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), nullptr);
    IDirect3DDevice7* d = t.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
    D3DMATERIAL7 m = Emissive(1.0f, 1.0f, 1.0f);
    d->SetMaterial(&m);
    const auto clipX = [](float sx) { return sx / 32.0f - 1.0f; };  // the inverse of the mapping, 64 x 64
    const auto clipY = [](float sy) { return 1.0f - sy / 32.0f; };
    const float x0 = clipX(c.left), x1 = clipX(c.left + 0.5f), y0 = clipY(c.top), y1 = clipY(c.top + 0.5f);
    ASSERT_EQ(DrawList(d, {Vertex(x0, y0, 0.5f), Vertex(x1, y0, 0.5f), Vertex(x0, y1, 0.5f), Vertex(x1, y1, 0.5f)},
                       {0, 1, 2, 1, 3, 2}),
              D3D_OK);
    const Image image = ReadImage(*t.target);
    int drawn = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) drawn += image.At(x, y) != BackgroundRgb;
    EXPECT_EQ(drawn, c.drawn ? 1 : 0) << c.left << "," << c.top;
    if (c.drawn) {
      EXPECT_EQ(image.At(10, 20), (Rgb{255, 255, 255}));
    }
  }
}

// [SECTION] Depth
TEST_P(RenderDepth, TestOnKeepsTheNearerSurfaceOffKeepsTheLater) {
  struct Case {
    const char* name;
    DWORD zEnable;
    Rgb overlap;
  };
  const Rgb red = {255, 0, 0}, green = {0, 255, 0};
  const Case cases[] = {{"depth_on", D3DZB_TRUE, red}, {"depth_off", D3DZB_FALSE, green}};
  for (const Case& c : cases) {
    TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), &ZBufferFormats[0]);
    IDirect3DDevice7* d = t.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    d->SetRenderState(D3DRENDERSTATE_ZENABLE, c.zEnable);
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    // A near red square, then a far green one (both tilted in depth) that
    // lies behind the red one where they overlap.
    D3DVERTEX nearQuad[4] = {Vertex(-0.8f, 0.8f, 0.2f), Vertex(0.3f, 0.8f, 0.4f), Vertex(-0.8f, -0.3f, 0.2f),
                             Vertex(0.3f, -0.3f, 0.4f)};
    D3DVERTEX farQuad[4] = {Vertex(-0.3f, 0.3f, 0.5f), Vertex(0.8f, 0.3f, 0.9f), Vertex(-0.3f, -0.8f, 0.5f),
                            Vertex(0.8f, -0.8f, 0.9f)};
    WORD i[6] = {0, 1, 2, 1, 3, 2};
    D3DMATERIAL7 m = Emissive(1, 0, 0);
    d->SetMaterial(&m);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, nearQuad, 4, i, 6, 0);
    m = Emissive(0, 1, 0);
    d->SetMaterial(&m);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, farQuad, 4, i, 6, 0);
    ASSERT_EQ(d->EndScene(), D3D_OK);
    const Image image = ReadImage(*t.target);
    ExpectMatchesReference(Kind(), c.name, image);
    EXPECT_EQ(image.At(32, 32), c.overlap) << c.name;  // inside both squares
    EXPECT_EQ(image.At(10, 10), red) << c.name;
    EXPECT_EQ(image.At(54, 54), green) << c.name;
    // The z-buffer holds the nearer depth where both were drawn, only when z testing.
    const DWORD stored = t.zBuffer->Pixel(32, 32);
    if (c.zEnable)
      EXPECT_LT(stored, 0x8000u);
    else
      EXPECT_EQ(stored, 0xFFFFu);  // no z-buffering: no z writes either
  }
}

// [SECTION] Near-plane clipping
// A floor reaching from behind the eye to far ahead. Nothing of it may
// appear above the horizon: the part behind the eye must be clipped away,
// not projected through w < 0 onto the upper half of the screen.
TEST_P(RenderClipping, FloorThroughTheEyePlaneHasNoWrapAround) {
  TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), nullptr);
  IDirect3DDevice7* d = t.device;
  UsePerspective(d);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
  d->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  ASSERT_EQ(DrawList(d, {Vertex(-40, -1, 60), Vertex(40, -1, 60), Vertex(-40, -1, -60), Vertex(40, -1, -60)},
                     {0, 1, 2, 1, 3, 2}),
            D3D_OK);
  const Image image = ReadImage(*t.target);
  const Rgb white = {255, 255, 255};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The floor at y = -1 meets the far plane at z = 60: its far edge is at row 32 + 32/60.
      if (y <= 32) {
        ASSERT_EQ(image.At(x, y), BackgroundRgb) << "wrap-around at " << x << "," << y;
      } else if (y >= 34) {
        ASSERT_EQ(image.At(x, y), white) << "hole at " << x << "," << y;
      }
    }

  // The same floor textured with a checker board shows the perspective.
  auto* texture = new MemorySurface(8, 8, FormatR5G6B5(), DDSCAPS_TEXTURE);
  for (DWORD y = 0; y < 8; ++y)
    for (DWORD x = 0; x < 8; ++x) reinterpret_cast<WORD*>(texture->Row(y))[x] = ((x + y) & 1) ? 0xFFFF : 0x001F;
  d->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
  d->SetTexture(0, texture);
  ASSERT_EQ(DrawList(d, {Vertex(-40, -1, 60, 0, 0), Vertex(40, -1, 60, 8, 0), Vertex(-40, -1, -60, 0, 12),
                         Vertex(40, -1, -60, 8, 12)},
                     {0, 1, 2, 1, 3, 2}),
            D3D_OK);
  ExpectMatchesReference(Kind(), "clip_near_plane", ReadImage(*t.target));
  d->SetTexture(0, nullptr);
  texture->Release();
}

// [SECTION] Texture stage 0
MemorySurface* Checker(const DDPIXELFORMAT& format) {
  auto* texture = new MemorySurface(4, 4, format, DDSCAPS_TEXTURE);
  const DWORD colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  for (DWORD y = 0; y < 4; ++y)
    for (DWORD x = 0; x < 4; ++x) {
      const DWORD c = colours[(x + 2 * y) % 4];
      if (format.dwRGBBitCount == 32)
        reinterpret_cast<DWORD*>(texture->Row(y))[x] = c;
      else
        reinterpret_cast<WORD*>(texture->Row(y))[x] =
            WORD(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
    }
  return texture;
}

TEST_P(RenderTexture, ModulatedPointAndLinear) {
  struct Case {
    const char* name;
    DWORD filter;
  };
  const Case cases[] = {{"texture_point", D3DTFG_POINT}, {"texture_linear", D3DTFG_LINEAR}};
  for (const Case& c : cases) {
    TestDevice t(Kind(), 64, 64, FormatX8R8G8B8(), nullptr);
    IDirect3DDevice7* d = t.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
    MemorySurface* texture = Checker(FormatR5G6B5());
    d->SetTexture(0, texture);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, c.filter);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, c.filter);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3DMATERIAL7 m = Emissive(1.0f, 0.5f, 1.0f);  // modulate: green halved
    d->SetMaterial(&m);
    // A quad across the whole view, its texture repeated twice (wrap).
    ASSERT_EQ(DrawList(d, {Vertex(-1, 1, 0.5f, 0, 0), Vertex(1, 1, 0.5f, 2, 0), Vertex(-1, -1, 0.5f, 0, 2),
                           Vertex(1, -1, 0.5f, 2, 2)},
                       {0, 1, 2, 1, 3, 2}),
              D3D_OK);
    const Image image = ReadImage(*t.target);
    ExpectMatchesReference(Kind(), c.name, image);
    // Texels are 8 pixels wide. Pixel (4, 4) lies in texel (0, 0), red;
    // (12, 4) in texel (1, 0), green, halved by the diffuse colour.
    EXPECT_EQ(image.At(36, 36), image.At(4, 4)) << c.name;  // wrapped: the second repeat starts over
    if (c.filter == D3DTFG_POINT) {
      EXPECT_EQ(image.At(4, 4), (Rgb{255, 0, 0}));
      EXPECT_EQ(image.At(12, 4), (Rgb{0, 128, 0}));
      EXPECT_EQ(image.At(7, 4), image.At(4, 4));
    } else {
      // Pixel centres are at integer points, so pixel (4, 4) samples
      // texel coordinate (0.5, 0.5), the centre of texel (0, 0): bilinear
      // gives that texel alone. (With centres at x + 0.5 this pixel was
      // 1/16 texel off the centre; the case now looks at (5, 5) for that.)
      EXPECT_EQ(image.At(4, 4), (Rgb{255, 0, 0}));
      // Pixel (5, 5) samples (0.625, 0.625): 1/8 of a texel past the centre
      // toward the next texel on each axis, weights 7/8 and 1/8, over red
      // (0, 0), green (1, 0), blue (0, 1) and white (1, 1).
      const double near = 7.0 / 8, far = 1.0 / 8;
      EXPECT_NEAR(image.At(5, 5).r, 255 * (near * near + far * far), 2);
      EXPECT_NEAR(image.At(5, 5).g, 128 * (far * near + far * far), 2);
      EXPECT_NEAR(image.At(5, 5).b, 255 * (near * far + far * far), 2);
      EXPECT_NE(image.At(7, 4), image.At(4, 4));  // bilinear blends toward the next texel
    }
    d->SetTexture(0, nullptr);
    texture->Release();
  }
}

TEST_P(RenderTexture, FormatsDecodeToTheSameColours) {
  const DDPIXELFORMAT* formats[] = {&FormatR5G6B5(), &TextureFormats[4], &TextureFormats[5]};
  for (const DDPIXELFORMAT* format : formats) {
    TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
    IDirect3DDevice7* d = t.device;
    MemorySurface* texture = Checker(*format);
    d->SetTexture(0, texture);
    d->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    ASSERT_EQ(DrawList(d, {Vertex(-1, 1, 0.5f, 0, 0), Vertex(1, 1, 0.5f, 1, 0), Vertex(-1, -1, 0.5f, 0, 1),
                           Vertex(1, -1, 0.5f, 1, 1)},
                       {0, 1, 2, 1, 3, 2}),
              D3D_OK);
    EXPECT_EQ(t.target->Pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << format->dwRGBBitCount;
    EXPECT_EQ(t.target->Pixel(2, 0) & 0xFFFFFF, 0x00FF00u) << format->dwRGBBitCount;
    EXPECT_EQ(t.target->Pixel(0, 2) & 0xFFFFFF, 0x0000FFu) << format->dwRGBBitCount;
    EXPECT_EQ(t.target->Pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu) << format->dwRGBBitCount;
    d->SetTexture(0, nullptr);
    texture->Release();
  }
  // Palettised: the index picks the palette entry.
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  auto* texture = new MemorySurface(2, 2, TextureFormats[6], DDSCAPS_TEXTURE);
  texture->hasPalette = true;
  texture->palette[7] = {10, 20, 30, 0};
  texture->palette[200] = {200, 100, 50, 0};
  texture->Row(0)[0] = 7, texture->Row(0)[1] = 200, texture->Row(1)[0] = 200, texture->Row(1)[1] = 7;
  t.device->SetTexture(0, texture);
  t.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  ASSERT_EQ(DrawList(t.device, {Vertex(-1, 1, 0.5f, 0, 0), Vertex(1, 1, 0.5f, 1, 0), Vertex(-1, -1, 0.5f, 0, 1),
                                Vertex(1, -1, 0.5f, 1, 1)},
                     {0, 1, 2, 1, 3, 2}),
            D3D_OK);
  EXPECT_EQ(t.target->Pixel(1, 1) & 0xFFFFFF, 0x0A141Eu);
  EXPECT_EQ(t.target->Pixel(6, 1) & 0xFFFFFF, 0xC86432u);
  t.device->SetTexture(0, nullptr);
  texture->Release();
}

// No texture bound: the diffuse colour passes through the modulate stage.
TEST_P(RenderTexture, NoTextureBoundPassesTheDiffuseColour) {
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  D3DMATERIAL7 m = Emissive(0.2f, 0.4f, 0.6f);
  t.device->SetMaterial(&m);
  ASSERT_EQ(DrawList(t.device, {Vertex(-1, 1, 0.5f), Vertex(1, 1, 0.5f), Vertex(-1, -1, 0.5f)}, {0, 1, 2}), D3D_OK);
  EXPECT_EQ(t.target->Pixel(1, 1) & 0xFFFFFF, 0x336699u);
}

// [SECTION] Dithering to 16 bits
TEST_P(RenderDither, OrderedDitherOnSixteenBitTargets) {
  struct Case {
    const char* name;
    BOOL dither;
  };
  const Case cases[] = {{"dither_on_565", TRUE}, {"dither_off_565", FALSE}};
  for (const Case& c : cases) {
    TestDevice t(Kind(), 64, 64, FormatR5G6B5(), nullptr);
    IDirect3DDevice7* d = t.device;
    d->SetRenderState(D3DRENDERSTATE_DITHERENABLE, c.dither);
    // A left-to-right ramp from black to white: a light along +z, normals
    // turning from side-on (left) to facing it (right).
    D3DLIGHT7 light = {};
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dvDirection = {{0.0f}, {0.0f}, {1.0f}};
    light.dcvDiffuse.r = light.dcvDiffuse.g = light.dcvDiffuse.b = 1.0f;
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
    D3DMATERIAL7 m = Material(1, 1, 1);
    d->SetMaterial(&m);
    ASSERT_EQ(DrawList(d, {Vertex(-1, 1, 0.5f, 0, 0, 1, 0, 0), Vertex(1, 1, 0.5f, 0, 0, 0, 0, -1),
                           Vertex(-1, -1, 0.5f, 0, 0, 1, 0, 0), Vertex(1, -1, 0.5f, 0, 0, 0, 0, -1)},
                       {0, 1, 2, 1, 3, 2}),
              D3D_OK);
    ExpectMatchesReference(Kind(), c.name, ReadImage(*t.target));
    bool rowsDiffer = false;
    for (int y = 1; y < 64; ++y)
      for (int x = 0; x < 64; ++x) rowsDiffer |= t.target->Pixel(x, y) != t.target->Pixel(x, 0);
    EXPECT_EQ(rowsDiffer, c.dither != FALSE) << c.name;  // without dithering every column is one colour
  }
}

// A flat colour between two 5-bit steps dithers to the right average.
TEST_P(RenderDither, PatternAveragesToTheColour) {
  TestDevice t(Kind(), 64, 64, FormatR5G6B5(), nullptr);
  t.device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, TRUE);
  const float level = 0.3f;  // 9.3 steps of 31 for red and blue
  D3DMATERIAL7 m = Emissive(level, level, level);
  t.device->SetMaterial(&m);
  ASSERT_EQ(DrawList(t.device, {Vertex(-1, 1, 0.5f), Vertex(1, 1, 0.5f), Vertex(-1, -1, 0.5f), Vertex(1, -1, 0.5f)},
                     {0, 1, 2, 1, 3, 2}),
            D3D_OK);
  for (int by = 0; by < 64; by += 4)
    for (int bx = 0; bx < 64; bx += 4) {
      double red = 0, green = 0;
      for (int y = by; y < by + 4; ++y)
        for (int x = bx; x < bx + 4; ++x) {
          red += t.target->Pixel(x, y) >> 11;
          green += (t.target->Pixel(x, y) >> 5) & 0x3F;
        }
      EXPECT_NEAR(red / 16, level * 31, 1.0 / 16 + 1e-9) << bx << "," << by;
      EXPECT_NEAR(green / 16, level * 63, 1.0 / 16 + 1e-9) << bx << "," << by;
    }
}

}  // namespace
