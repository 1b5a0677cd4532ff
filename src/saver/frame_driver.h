// frame_driver.h: one frame of the running saver: the cooperative-level test,
// the arena step, the drawing, the present, and recovery from lost surfaces.
#pragma once

#include <windows.h>

HRESULT RunFrame();  // S_OK, or E_FAIL when the step or the drawing failed
