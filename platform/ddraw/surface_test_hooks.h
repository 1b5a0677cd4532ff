// surface_test_hooks.h: what tests and benchmarks may do that the COM
// interface cannot: make a surface busy, and choose how many threads a
// DirectDraw object copies with. The host never is busy itself (drawing is
// finished when a call returns), so DDERR_WASSTILLDRAWING appears only through
// this hook.
#pragma once

#include <ddraw.h>

// The next `refusals` calls of Lock, Blt or Flip on `surface` that do not wait
// (no DDLOCK_WAIT, DDBLT_WAIT, DDFLIP_WAIT) answer DDERR_WASSTILLDRAWING; a call
// that waits clears them and goes ahead. DDERR_INVALIDPARAMS for a surface that
// is not one of ours.
HRESULT SetSurfaceBusy(IDirectDrawSurface7* surface, DWORD refusals);

// Resizes the worker pool `directDraw` splits its copies over to `threads`
// (1: everything on the calling thread). DDERR_INVALIDPARAMS for an object
// that is not one of ours or a count of 0.
HRESULT SetDirectDrawCopyThreads(IDirectDraw7* directDraw, unsigned threads);
