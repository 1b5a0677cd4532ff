// framework_fixture.h: what the framework and device-selection tests stand
// on: an offscreen display and window host, a recording DirectDraw behind
// DirectDrawCreateEx, a full-screen pop-up ("popup") and a preview child
// ("preview") of a foreign window at (100, 50) with a 320 x 240 client area.
// Everything is taken down again, including the options, the framework
// pointer and the ball mesh the arena start-up builds.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>

#include "device/render_framework.h"
#include "host/offscreen/offscreen_display.h"
#include "host/offscreen/offscreen_windows.h"
#include "recording_directdraw.h"
#include "saver/saver_options.h"
#include "scene/scene_meshes.h"

inline constexpr RECT PreviewScreenRect{100, 50, 420, 290};

class FrameworkTest : public testing::Test {
 protected:
  static constexpr const char* kClass = "FrameworkTestWindow";

  explicit FrameworkTest(OffscreenDisplayConfig desktop = {}) : display_(desktop) {
    theRecordingDirectDraw = &fake;
    fake.desktopWidth = desktop.width;
    fake.desktopHeight = desktop.height;
    fake.desktopBits = desktop.bitsPerPixel;
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = kClass;
    RegisterClassA(&c);
    popup = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, LONG(desktop.width), LONG(desktop.height), nullptr,
                            nullptr, nullptr, nullptr);
    const DWORD parent = windows_.AddForeignWindow(RECT{0, 0, 320, 240}, POINT{100, 50});
    preview = CreateWindowExA(0, kClass, "", WS_CHILD, 0, 0, 320, 240,
                              reinterpret_cast<HWND>(std::uintptr_t{parent}), nullptr, nullptr, nullptr);
    fake.NameWindow(popup, "popup");
    fake.NameWindow(preview, "preview");
  }

  ~FrameworkTest() override {
    delete theFramework;  // closes whatever a test left open, while the fake still exists
    theFramework = nullptr;
    FreeSceneMeshes();
    theOptions = savedOptions_;
    if (IsWindow(preview)) DestroyWindow(preview);
    if (IsWindow(popup)) DestroyWindow(popup);
    UnregisterClassA(kClass, nullptr);
    theRecordingDirectDraw = nullptr;
  }

  // The mode description device selection would pass: size and depth only.
  static DDSURFACEDESC2 Mode(DWORD width, DWORD height, DWORD bits, DWORD refreshRate = 0) {
    DDSURFACEDESC2 mode{};
    mode.dwWidth = width;
    mode.dwHeight = height;
    mode.ddpfPixelFormat.dwRGBBitCount = bits;
    mode.dwRefreshRate = refreshRate;
    return mode;
  }

  // Every reference field null: the framework is empty.
  static bool Empty(const RenderFramework& f) {
    return !f.directDraw && !f.direct3D && !f.device && !f.primarySurface && !f.backBuffer && !f.zBuffer;
  }

  // The colour depth the framework's back buffer reports.
  static DWORD BackBufferBits(const RenderFramework& f) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    f.backBuffer->GetSurfaceDesc(&d);
    return d.ddpfPixelFormat.dwRGBBitCount;
  }

  OffscreenDisplay display_;  // EnumDisplaySettingsA's desktop
  OffscreenWindows windows_;
  const SaverOptions savedOptions_ = theOptions;

 public:
  RecordingDirectDraw fake;
  HWND popup = nullptr;
  HWND preview = nullptr;
};
