// frame_rendering_test.cpp: the saver's frames on the software device, drawn
// into a DirectDraw back buffer of the offscreen host the way the saver opens
// it (a 32-bit off-screen 3D surface, the RGB device on it, a viewport of its
// size). Whole frames are compared with reference/*.ppm; the pixel facts
// below must hold whatever the references say.
//
// To rewrite the references after a deliberate change in the picture, run the
// binary with QUORVELLAN_REGENERATE_REFERENCES=1. A mismatch writes
// <name>.actual.ppm into the current directory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "arena/arena.h"
#include "arena_fixture.h"
#include "reference_image.h"
#include "host/offscreen/offscreen_display.h"
#include "scene/frame_drawing.h"
#include "scene/scene_device.h"
#include "scene/scene_meshes.h"
#include "surface_description.h"

namespace {

// The references' size; the pixel facts look closer (paddles are 2 units
// high and stand 60 to 100 units from the static eye).
constexpr DWORD ReferenceWidth = 96;
constexpr DWORD ReferenceHeight = 72;

// [SECTION] Images

std::string ReferencePath(const std::string& name) {
  return std::string(QUORVELLAN_SCENE_REFERENCE_DIR) + "/" + name + ".ppm";
}

void ExpectMatchesReference(const std::string& name, const Image& image) {
  ExpectMatchesReferenceFile(ReferencePath(name), name, image);
}

// [SECTION] The saver's target on the offscreen host

struct ScreenPoint {
  float x, y;  // pixels from the top left corner
  float w;     // distance along the view direction; > 0 in front of the eye
};

class FrameRendering : public FreshArena {
 protected:
  FrameRendering() : display_(OffscreenDisplayConfig{320, 240, 32, 0}) {}

  // The back buffer and the device on it, width x height.
  void Open(DWORD width, DWORD height) {
    width_ = width, height_ = height;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&directDraw_), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(directDraw_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 d =
        Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, width, height);
    ASSERT_EQ(directDraw_->CreateSurface(&d, &backBuffer_, nullptr), DD_OK);
    ASSERT_EQ(directDraw_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D_)), S_OK);
    ASSERT_EQ(direct3D_->CreateDevice(IID_IDirect3DRGBDevice, backBuffer_, &device_), D3D_OK);
    D3DVIEWPORT7 viewport = {0, 0, width, height, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  }
  void Close() {
    if (device_) device_->Release();
    if (direct3D_) direct3D_->Release();
    if (backBuffer_) backBuffer_->Release();
    if (directDraw_) {
      EXPECT_EQ(directDraw_->Release(), 0u) << "references left on the DirectDraw object";
    }
    device_ = nullptr, direct3D_ = nullptr, backBuffer_ = nullptr, directDraw_ = nullptr;
  }
  void TearDown() override {
    Close();
    FreshArena::TearDown();
  }

  // The saver's start on a new device of the given size.
  void Start(std::int32_t ballCount, std::int32_t staticView, DWORD width = ReferenceWidth,
             DWORD height = ReferenceHeight) {
    Open(width, height);
    if (HasFatalFailure()) return;
    ASSERT_EQ(StartArena(ballCount, staticView), S_OK);
    ASSERT_EQ(PrepareDeviceState(window_, device_), S_OK);
  }
  // One frame as the frame driver runs it, without the present.
  void Frame() {
    ASSERT_EQ(StepArena(device_), S_OK);
    ASSERT_EQ(DrawFrame(device_), S_OK);
  }

  Image Read() {
    DDSURFACEDESC2 d = Description(0, 0, 0, 0);
    Image image;
    if (FAILED(backBuffer_->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return image;
    image.width = static_cast<int>(d.dwWidth);
    image.height = static_cast<int>(d.dwHeight);
    for (DWORD y = 0; y < d.dwHeight; ++y)
      for (DWORD x = 0; x < d.dwWidth; ++x) {
        const DWORD p = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch)[x];
        image.rgb.insert(image.rgb.end(), {BYTE(p >> 16), BYTE(p >> 8), BYTE(p)});
      }
    backBuffer_->Unlock(nullptr);
    return image;
  }

  void Fill(DWORD colour) {
    DDBLTFX effects = {};
    effects.dwSize = sizeof effects;
    effects.dwFillColor = colour;
    ASSERT_EQ(backBuffer_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects), DD_OK);
  }

  // A world point through the device's current view and projection (the
  // ones the next frame draws with) onto the viewport.
  ScreenPoint Project(float x, float y, float z) {
    D3DMATRIX v, p;
    device_->GetTransform(D3DTRANSFORMSTATE_VIEW, &v);
    device_->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &p);
    const float vx = x * v._11 + y * v._21 + z * v._31 + v._41;
    const float vy = x * v._12 + y * v._22 + z * v._32 + v._42;
    const float vz = x * v._13 + y * v._23 + z * v._33 + v._43;
    const float cx = vx * p._11 + vy * p._21 + vz * p._31 + p._41;
    const float cy = vx * p._12 + vy * p._22 + vz * p._32 + p._42;
    const float cw = vx * p._14 + vy * p._24 + vz * p._34 + p._44;
    return {(cx / cw + 1.0f) * 0.5f * static_cast<float>(width_), (1.0f - cy / cw) * 0.5f * static_cast<float>(height_), cw};
  }

  OffscreenDisplay display_;
  DWORD width_ = 0, height_ = 0;
  HWND window_ = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5C00));
  IDirectDraw7* directDraw_ = nullptr;
  IDirectDrawSurface7* backBuffer_ = nullptr;
  IDirect3D7* direct3D_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
};

bool Has(const Image& image, Rgb colour) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) == colour) return true;
  return false;
}

// [SECTION] Whole frames

TEST_F(FrameRendering, FirstFrameIsAllItsOwnAndUsesTheInitialView) {
  // The first frame of a device, whatever the target held and whichever the
  // camera: the camera chosen in a frame takes effect in the next.
  struct Case {
    std::int32_t staticView;
    DWORD fill;  // what the back buffer holds before the frame
    Rgb fillRgb;
  };
  const Case cases[] = {{1, 0x00FF00FF, {255, 0, 255}}, {0, 0x00FFFFFF, {255, 255, 255}}, {1, 0x0000FF00, {0, 255, 0}}};
  std::vector<Image> firsts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    FreshArena::SetUp();
    Start(50, c.staticView);
    if (HasFatalFailure()) return;
    Fill(c.fill);
    Frame();
    firsts.push_back(Read());
    EXPECT_FALSE(Has(firsts.back(), c.fillRgb)) << "a pixel of the earlier content survived the frame";
    Close();
    FreeSceneMeshes();
  }
  EXPECT_TRUE(firsts[1] == firsts[0]);
  EXPECT_TRUE(firsts[2] == firsts[0]);
  // Eye at the origin looking along +z: the floor below the middle, nothing
  // but the clear colour in the top rows.
  for (int x = 0; x < firsts[0].width; ++x) EXPECT_EQ(firsts[0].At(x, 0), (Rgb{0, 0, 0})) << x;
  ExpectMatchesReference("first_frame", firsts[0]);
}

TEST_F(FrameRendering, ThreeFramesOfEachCameraMatchTheirReferences) {
  struct Case {
    std::int32_t staticView;
    const char* reference;
  };
  const Case cases[] = {{1, "static_view"}, {0, "panning_view"}};
  std::vector<Image> thirds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    FreshArena::SetUp();
    Start(50, c.staticView);
    if (HasFatalFailure()) return;
    for (int frame = 0; frame < 3; ++frame) Frame();
    thirds.push_back(Read());
    ExpectMatchesReference(c.reference, thirds.back());
    Close();
    FreeSceneMeshes();
  }
  EXPECT_FALSE(thirds[0] == thirds[1]);  // the cameras differ from the second frame on
}

// [SECTION] Pixel facts

// Paddle k, where it stands, shows exactly the channels of its colour: the
// device adds nothing of the others to a material that has none of them, and
// the ambient light alone gives a quarter of each channel it has.
TEST_F(FrameRendering, PaddlesShowTheirColoursWhereTheyStand) {
  Start(10, 1, 320, 240);
  if (HasFatalFailure()) return;
  Frame();  // places the lights and sets the static camera for the frames below
  struct Signature {
    bool r, g, b;
  };
  const Signature colours[4] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, false}};
  const float placings[2][4] = {{30, 70, 40, 60}, {62, 35, 66, 28}};
  for (int i = 0; i < theArena.ballCount; ++i) theArena.ballX[i] = 500;  // out of the way
  Image images[2];
  ScreenPoint points[2][4];
  for (int p = 0; p < 2; ++p) {
    SetPaddles(placings[p][0], placings[p][1], placings[p][2], placings[p][3]);
    // Centres of the boxes in world coordinates; the far one (paddle 2, on
    // the far plane's edge) on its near face.
    const float centres[4][3] = {{-50, 0, placings[p][0] - 50},
                                 {50, 0, placings[p][1] - 50},
                                 {placings[p][2] - 50, 0.5f, 49},
                                 {placings[p][3] - 50, 0, -50}};
    for (int k = 0; k < 4; ++k) points[p][k] = Project(centres[k][0], centres[k][1], centres[k][2]);
    ASSERT_EQ(DrawFrame(device_), S_OK);  // no step: the lights stay where they are
    images[p] = Read();
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(testing::Message() << "placing " << p << " paddle " << k);
      const ScreenPoint& at = points[p][k];
      ASSERT_GT(at.w, 0.0f);
      const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
      ASSERT_TRUE(x >= 0 && x < images[p].width && y >= 0 && y < images[p].height) << at.x << "," << at.y;
      const Rgb pixel = images[p].At(x, y);
      const Signature& s = colours[k];
      EXPECT_TRUE(s.r ? pixel.r >= 0x3F : pixel.r == 0) << int(pixel.r) << " " << int(pixel.g) << " " << int(pixel.b);
      EXPECT_TRUE(s.g ? pixel.g >= 0x3F : pixel.g == 0) << int(pixel.r) << " " << int(pixel.g) << " " << int(pixel.b);
      EXPECT_TRUE(s.b ? pixel.b >= 0x3F : pixel.b == 0) << int(pixel.r) << " " << int(pixel.g) << " " << int(pixel.b);
    }
  }
  // Where a paddle stood, the picture changed when it moved away.
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 4; ++k) {
      const int x = static_cast<int>(points[p][k].x), y = static_cast<int>(points[p][k].y);
      EXPECT_FALSE(images[0].At(x, y) == images[1].At(x, y)) << "paddle " << k << " placing " << p;
    }
}

// Each light's channels fall off along the floor from below the light toward
// the centre of the square; below the light the floor is nearly saturated.
TEST_F(FrameRendering, FloorIsLitMostNearTheLights) {
  Start(0, 1, 320, 240);  // no balls to hide the floor
  if (HasFatalFailure()) return;
  Frame();
  Frame();
  const Image image = Read();
  struct Channels {
    bool r, g, b;
  };
  const Channels channels[4] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, false}};
  for (DWORD k = 0; k < 4; ++k) {
    SCOPED_TRACE(testing::Message() << "light " << k);
    D3DLIGHT7 light = {};
    ASSERT_EQ(device_->GetLight(k, &light), D3D_OK);
    // From the floor below the light (kept 2 units inside the square) toward the centre.
    float fx = light.dvPosition.x, fz = light.dvPosition.z;
    fz = fz < -48.0f ? -48.0f : fz;
    const float length = std::sqrt(fx * fx + fz * fz);
    const bool lit[3] = {channels[k].r, channels[k].g, channels[k].b};
    int below[3] = {}, previous[3] = {};
    for (int step = 0; step <= 3; ++step) {  // 0, 10, 20, 30 units on
      const float d = 10.0f * static_cast<float>(step);
      const ScreenPoint at = Project(fx - fx / length * d, -2.0f, fz - fz / length * d);
      const Rgb pixel = image.At(static_cast<int>(at.x), static_cast<int>(at.y));
      const int values[3] = {pixel.r, pixel.g, pixel.b};
      for (int c = 0; c < 3; ++c) {
        if (!lit[c]) continue;
        SCOPED_TRACE(testing::Message() << "channel " << c << ", " << d << " units on");
        if (step == 0) {
          below[c] = values[c];
          EXPECT_GE(values[c], 200);
        } else {
          EXPECT_LE(values[c], previous[c]);  // saturation may hold it for a while, never raise it
        }
        if (step == 3) {
          EXPECT_LT(values[c], below[c] / 2);
        }
        previous[c] = values[c];
      }
    }
  }
}

}  // namespace
