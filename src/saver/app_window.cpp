// app_window.cpp: the application's side of the saver window. Creation loads
// the options and sets up the arena and the device; on success a timer of
// interval 0 drives six frames per tick. The first five mouse moves of the
// process are swallowed (a window that has just appeared gets a few without
// the user touching the mouse). Destruction kills the timer before anything
// is released, so no frame can reach a released object. Everything not
// consumed here goes on to the shell's dismissal rules.
//
// Depends on: the options store, device selection, the frame driver, the
// scene's device hooks and meshes, theFramework, DefaultSaverProc
// (shell/dismissal_rules.h).
// Not here: the shell's own handling before this procedure (SaverWindowProc).
#include "saver/app_window.h"

#include "device/device_selection.h"
#include "device/render_framework.h"
#include "saver/frame_driver.h"
#include "saver/options_store.h"
#include "saver/saver_options.h"
#include "scene/scene_device.h"
#include "scene/scene_meshes.h"
#include "shell/dismissal_rules.h"

DWORD saverRunning = 0;
LONG mouseMovesToIgnore = 5;

namespace {

constexpr int FramesPerTick = 6;

// Creation goes on whatever happens here: a failed set-up leaves a dark
// window with no timer, which the user dismisses as usual.
void SetUpSaver(HWND window) {
  LoadSaverOptions(theOptions);
  if (FAILED(CreateSaverDevice(window))) return;
  saverRunning = 1;
  SetTimer(window, FrameTimer, 0, nullptr);  // a failure goes unnoticed: no ticks, no frames
}

}  // namespace

LRESULT CALLBACK AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetUpSaver(window);
      return 0;
    case WM_DESTROY:
      KillTimer(window, FrameTimer);
      ReleaseSaverResources(window);
      break;
    case WM_TIMER:  // whichever timer it is
      if (saverRunning == 1) {
        for (int frame = 0; frame < FramesPerTick; ++frame) RunFrame();  // a failed frame is simply skipped
      }
      return 0;
    case WM_MOUSEMOVE:
      if (mouseMovesToIgnore != 0) {
        --mouseMovesToIgnore;
        return 0;
      }
      break;
    default:
      break;
  }
  return DefaultSaverProc(window, message, wParam, lParam);
}

void ReleaseSaverResources(HWND window) {
  if (theFramework) {  // after a failed set-up too: whatever it left behind
    ReleaseSceneSurfaces(window, theFramework->device);
    FreeSceneMeshes();
    delete theFramework;  // its destructor closes the display
    theFramework = nullptr;
  }
  saverRunning = 0;
}
