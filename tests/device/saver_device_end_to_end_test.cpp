// saver_device_end_to_end_test.cpp: CreateSaverDevice on the real platform:
// an offscreen 640 x 480 x 32 desktop, real windows, the platform's DirectDraw
// and its software device. The platform has no hardware device, so the
// hardware rungs are refused and the software device must carry the saver,
// full screen and in the preview; presenting reaches the screen and closing
// gives everything back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "device/device_selection.h"
#include "device/render_framework.h"
#include "host/offscreen/offscreen_display.h"
#include "host/offscreen/offscreen_windows.h"
#include "saver/saver_options.h"
#include "scene/scene_device.h"
#include "scene/scene_meshes.h"

namespace {

class SaverDeviceTest : public testing::Test {
 protected:
  static constexpr const char* kClass = "SaverDeviceTestWindow";

  explicit SaverDeviceTest(DWORD desktopBits = 32) : display_(OffscreenDisplayConfig{640, 480, desktopBits, 0}) {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = kClass;
    RegisterClassA(&c);
  }
  ~SaverDeviceTest() override {
    delete theFramework;
    theFramework = nullptr;
    FreeSceneMeshes();
    theOptions = saved_;
    if (IsWindow(window_)) DestroyWindow(window_);
    UnregisterClassA(kClass, nullptr);
  }

  HWND Make(DWORD style, HWND parent, int width, int height) {
    window_ = CreateWindowExA(0, kClass, "Screen Saver", style, 0, 0, width, height, parent, nullptr, nullptr, nullptr);
    return window_;
  }

  static DWORD BackBufferBits() {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(theFramework->backBuffer->GetSurfaceDesc(&d), DD_OK);
    return d.ddpfPixelFormat.dwRGBBitCount;
  }

  // The scene's surfaces first, then the framework, as the saver window's
  // destruction does. A zero result means the last releases of the device and
  // of the DirectDraw object found no other holder; every surface and the
  // Direct3D object keep their DirectDraw object alive, so none is left.
  void CloseAll() {
    ReleaseSceneSurfaces(window_, theFramework->device);
    EXPECT_EQ(theFramework->CloseDisplay(), S_OK);
    EXPECT_EQ(theFramework->directDraw, nullptr);
    EXPECT_EQ(theFramework->device, nullptr);
    EXPECT_EQ(theFramework->backBuffer, nullptr);
  }

  OffscreenDisplay display_;
  OffscreenWindows windows_{RECT{0, 0, 640, 480}};
  const SaverOptions saved_ = theOptions;
  HWND window_ = nullptr;
};

TEST_F(SaverDeviceTest, FullScreenFallsBackToTheSoftwareDeviceAt640x480x16) {
  const HWND window = Make(WS_POPUP, nullptr, 640, 480);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(CreateSaverDevice(window), S_OK);
  ASSERT_NE(theFramework, nullptr);
  EXPECT_EQ(theFramework->fullscreen, 1u);
  EXPECT_EQ(theFramework->width, 640u);
  EXPECT_EQ(theFramework->height, 480u);
  EXPECT_EQ(BackBufferBits(), 16u);  // the last hardware rung's mode stayed for the software one
  EXPECT_NE(theFramework->zBuffer, nullptr);
  EXPECT_EQ(theFramework->zBufferMemory, DDSCAPS_SYSTEMMEMORY);

  const DWORD before = display_.PresentCount();
  EXPECT_EQ(theFramework->PresentFrame(), DD_OK);
  EXPECT_EQ(display_.PresentCount(), before + 1);
  CloseAll();
}

TEST_F(SaverDeviceTest, ThePreviewRunsWindowedInItsParentsClientArea) {
  const DWORD parent = windows_.AddForeignWindow(RECT{0, 0, 160, 120}, POINT{200, 100});
  const HWND window = Make(WS_CHILD | WS_VISIBLE, reinterpret_cast<HWND>(std::uintptr_t{parent}), 160, 120);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(CreateSaverDevice(window), S_OK);
  EXPECT_EQ(theFramework->fullscreen, 0u);
  EXPECT_EQ(theFramework->width, 160u);
  EXPECT_EQ(theFramework->height, 120u);
  EXPECT_EQ(theFramework->screenRect.left, 200);
  EXPECT_EQ(theFramework->screenRect.top, 100);
  EXPECT_EQ(theFramework->screenRect.right, 360);
  EXPECT_EQ(theFramework->screenRect.bottom, 220);
  EXPECT_EQ(BackBufferBits(), 32u);  // windowed: the desktop's depth
  EXPECT_NE(theFramework->zBuffer, nullptr);

  const DWORD before = display_.PresentCount();
  EXPECT_EQ(theFramework->PresentFrame(), DD_OK);
  EXPECT_EQ(display_.PresentCount(), before + 1);
  CloseAll();
}

class PalettisedDesktopTest : public SaverDeviceTest {
 protected:
  PalettisedDesktopTest() : SaverDeviceTest(8) {}
};

TEST_F(PalettisedDesktopTest, EveryAttemptFailsAndLeavesAnEmptyFramework) {
  const HWND window = Make(WS_POPUP, nullptr, 640, 480);
  EXPECT_EQ(CreateSaverDevice(window), E_FAIL);
  ASSERT_NE(theFramework, nullptr);
  EXPECT_EQ(theFramework->directDraw, nullptr);
  EXPECT_EQ(theFramework->primarySurface, nullptr);
  delete theFramework;
  theFramework = nullptr;
}

}  // namespace
