// surface_test_hooks.h: what tests may do to a surface that the COM interface
// cannot: make it busy. The host never is busy itself (drawing is finished when
// a call returns), so DDERR_WASSTILLDRAWING appears only through this hook.
#pragma once

#include <ddraw.h>

// The next `refusals` calls of Lock, Blt or Flip on `surface` that do not wait
// (no DDLOCK_WAIT, DDBLT_WAIT, DDFLIP_WAIT) answer DDERR_WASSTILLDRAWING; a call
// that waits clears them and goes ahead. DDERR_INVALIDPARAMS for a surface that
// is not one of ours.
HRESULT SetSurfaceBusy(IDirectDrawSurface7* surface, DWORD refusals);
