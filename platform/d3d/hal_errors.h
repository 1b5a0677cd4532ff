// hal_errors.h: how the hardware device learns that OpenGL failed: errors
// of the calls just made, and a reset of the context (a graphics card that
// hung or was taken away), with hal_test_hooks.h's made-up failures in
// front of both.
//
// Depends on: OpenGL 3.3 core (epoxy); GL_KHR_robustness or OpenGL 4.5 for
// resets, without which a reset is never seen.
#pragma once

#include <d3d.h>

// Forgets errors of earlier calls, so that the next HalGlResult is about
// what came between.
void ClearHalGlErrors();

// D3D_OK, DDERR_OUTOFVIDEOMEMORY for GL_OUT_OF_MEMORY (or a made-up one),
// DDERR_GENERIC for any other error since ClearHalGlErrors.
HRESULT HalGlResult();

// True when the context was reset (or a made-up reset is pending); every
// object in it is gone.
bool HalContextWasReset();
