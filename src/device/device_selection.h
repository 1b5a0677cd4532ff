// device_selection.h: the saver's settings turned into a running device: the
// arena is started, the one RenderFramework allocated, the display mode
// chosen, and the fallback ladder walked (hardware in the chosen mode, at 16
// bits, at 640x480x16, then the software device).
#pragma once

#include <windows.h>
#include <ddraw.h>

// 0 on success; E_FAIL when the arena start or every attempt failed;
// E_OUTOFMEMORY when the framework could not be allocated.
HRESULT CreateSaverDevice(HWND window);
// One rung: 0, or the failing step's code.
HRESULT TryDeviceAndMode(HWND window, const GUID* deviceId, DDSURFACEDESC2* mode);
