// headless_saver.cpp: the offscreen session of headless_saver.h.
#include "headless_saver.h"

#include <cstdio>

#include "arena/random_source.h"
#include "device/device_selection.h"
#include "device/render_framework.h"
#include "saver/frame_driver.h"
#include "saver/saver_options.h"
#include "scene/scene_device.h"
#include "scene/scene_meshes.h"

namespace {

constexpr const char* kWindowClass = "QuorvellanHeadless";

// The saver window's procedure stands in for the app's: nothing to answer
// here, so every message takes the default path.
LRESULT CALLBACK HeadlessWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HeadlessSaver::HeadlessSaver(const HeadlessSaverConfig& config)
    : config_(config),
      display_(OffscreenDisplayConfig{config.width, config.height, 32, 0}),
      windows_(RECT{0, 0, static_cast<LONG>(config.width), static_cast<LONG>(config.height)}) {}

HeadlessSaver::~HeadlessSaver() { Stop(); }

bool HeadlessSaver::Start(std::string& error) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = HeadlessWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassA(&windowClass)) {
    error = "cannot register the window class";
    return false;
  }
  classRegistered_ = true;

  window_ = CreateWindowExA(WS_EX_TOPMOST, kWindowClass, "Quorvellan", WS_POPUP | WS_VISIBLE, 0, 0,
                            static_cast<int>(config_.width), static_cast<int>(config_.height), nullptr, nullptr,
                            windowClass.hInstance, nullptr);
  if (!window_) {
    error = "cannot create the saver window";
    return false;
  }
  DispatchPending();

  // The saver's defaults (the desktop's mode, hardware first unless the
  // software device alone was asked for), with the requested balls and view.
  // The random source as a fresh process has it, so every session in one
  // process opens on the same balls.
  theOptions.useFixedMode = 0;
  theOptions.useHardware = config_.softwareOnly ? 0 : 1;
  theOptions.ballCount = config_.ballCount;
  theOptions.staticView = config_.staticView ? 1 : 0;
  theRandomSource.state = RandomSourceInitialState;

  saverStarted_ = true;  // from here on the arena's meshes and the framework may exist
  const HRESULT created = CreateSaverDevice(window_);
  if (FAILED(created) || !theFramework || !theFramework->device) {
    char text[96];
    std::snprintf(text, sizeof text, "CreateSaverDevice failed (0x%08lX)",
                  static_cast<unsigned long>(static_cast<DWORD>(created)));
    error = text;
    return false;
  }
  return true;
}

HRESULT HeadlessSaver::Frame() {
  DispatchPending();
  return RunFrame();
}

void HeadlessSaver::Stop() {
  if (saverStarted_) {
    if (theFramework && theFramework->device) ReleaseSceneSurfaces(theFramework->window, theFramework->device);
    FreeSceneMeshes();
    delete theFramework;  // its destructor closes the display objects
    theFramework = nullptr;
    saverStarted_ = false;
  }
  if (window_) {
    DestroyWindow(window_);
    window_ = nullptr;
    DispatchPending();
  }
  if (classRegistered_) {
    UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
    classRegistered_ = false;
  }
}

void HeadlessSaver::DispatchPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
