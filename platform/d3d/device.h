// device.h: the software IDirect3DDevice7 (IID_IDirect3DRGBDevice), for the
// Direct3D object that creates it and for tests and tools that need its
// extras.
#pragma once

#include <d3d.h>

#include "d3d/surface_access.h"

// A new device (one reference) drawing into `target` and its attached
// z-buffer. `parent` (may be null) is kept referenced for the device's life.
// Fails like CreateDevice: DDERR_INVALIDPARAMS (no target, or a surface the
// device cannot read), DDERR_INVALIDCAPS (not a 3D-device surface),
// DDERR_INVALIDPIXELFORMAT (a target or z-buffer format it cannot draw).
// `pool` (may be null: the device then starts threads of its own) is the
// DirectDraw object's, which outlives the device through `parent`.
HRESULT CreateSoftwareDevice(IDirect3D7* parent, const SurfaceAccess& access, WorkerPool* pool,
                             IDirectDrawSurface7* target, IDirect3DDevice7** device);

// How many threads the device draws with (the caller's own included); the
// image does not depend on it. 0, as a new device starts: as many of the
// hardware threads as each flush's measured work needs to take at most a
// quarter of the display's frame interval (one while it is small enough).
// Any other count: exactly that many, whatever the work. A device on a
// DirectDraw object's pool resizes that pool, and its copies follow the
// device's choice. E_INVALIDARG for a device that is not ours.
HRESULT SetSoftwareDeviceThreads(IDirect3DDevice7* device, unsigned threads);
