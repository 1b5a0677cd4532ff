// scene_device.h: the scene's hooks around a device: the state set once on a
// fresh device, the release of its texture surfaces, and the turn after lost
// surfaces were restored. FreeSceneMeshes is in scene_meshes.h.
#pragma once

#include <windows.h>
#include <d3d.h>

HRESULT PrepareDeviceState(HWND window, IDirect3DDevice7* device);    // always S_OK
HRESULT ReleaseSceneSurfaces(HWND window, IDirect3DDevice7* device);  // always S_OK
HRESULT AfterSurfaceRecovery();                                       // always S_OK, nothing to do
