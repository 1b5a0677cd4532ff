// frame_driver.cpp: the body of the saver's main loop, run six times per frame
// timer message. A frame is skipped whole while the display cannot be drawn
// to, so the arena stands still until it comes back; a present that found the
// surfaces lost restores them, and the next frame draws as usual.
//
// Depends on: theFramework (device/render_framework.h), the arena step, the
// frame drawing and the scene's recovery hook.
// Not here: timing. The arena moves one step per frame, whatever time passed.
#include "saver/frame_driver.h"

#include "arena/arena.h"
#include "device/render_framework.h"
#include "scene/frame_drawing.h"
#include "scene/scene_device.h"

HRESULT RunFrame() {
  RenderFramework& framework = *theFramework;  // the window procedure runs frames only while it exists
  if (FAILED(framework.directDraw->TestCooperativeLevel())) return S_OK;  // display taken: no step, no drawing
  if (FAILED(StepArena(framework.device))) return E_FAIL;
  if (FAILED(DrawFrame(framework.device))) return E_FAIL;  // nothing to present
  if (framework.PresentFrame() == DDERR_SURFACELOST) {  // every other present result, failures too, is let go
    framework.RecoverSurfaces();
    AfterSurfaceRecovery();
  }
  return S_OK;
}
