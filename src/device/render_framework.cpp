// render_framework.cpp: the framework's life: construction, OpenDisplay and
// the order of its steps, the DirectDraw object and its cooperative level,
// presenting, surface recovery and the release of everything.
//
// Depends on: DirectDraw 7 and Direct3D 7 (ddraw.h, d3d.h).
// Not here: the two ways of building the buffers (framework_surfaces.cpp),
// the device and its z-buffer (framework_device.cpp).
#include "device/render_framework.h"

#include <cstring>

namespace {

// Hardware devices want their z-buffer in video memory; the software device
// reads it from system memory.
bool IsHardwareDevice(const GUID* deviceId) {
  return std::memcmp(deviceId, &IID_IDirect3DHALDevice, sizeof(GUID)) == 0 ||
         std::memcmp(deviceId, &IID_IDirect3DTnLHalDevice, sizeof(GUID)) == 0;
}

}  // namespace

RenderFramework::RenderFramework()
    : window(nullptr),
      fullscreen(0),
      width(0),
      height(0),
      screenRect{0, 0, 0, 0},
      directDraw(nullptr),
      direct3D(nullptr),
      device(nullptr),
      primarySurface(nullptr),
      backBuffer(nullptr),
      zBuffer(nullptr),
      zBufferMemory(0) {}

RenderFramework::~RenderFramework() { CloseDisplay(); }

HRESULT RenderFramework::OpenDisplay(HWND windowHandle, const GUID* driver, const GUID* deviceId,
                                     const DDSURFACEDESC2* mode, DWORD flags) {
  if (!windowHandle || !deviceId || (!mode && (flags & OpenFullScreen))) return E_INVALIDARG;
  window = windowHandle;
  fullscreen = (flags & OpenFullScreen) ? 1 : 0;
  const HRESULT result = BuildDisplayObjects(driver, deviceId, mode, flags);
  if (FAILED(result)) {
    CloseDisplay();  // empty again, so that the caller may try another device or mode
    return result;
  }
  return S_OK;
}

HRESULT RenderFramework::BuildDisplayObjects(const GUID* driver, const GUID* deviceId, const DDSURFACEDESC2* mode,
                                             DWORD flags) {
  zBufferMemory = IsHardwareDevice(deviceId) ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
  HRESULT result = OpenDirectDraw(driver, flags);
  if (FAILED(result)) return result;
  result = (flags & OpenFullScreen) ? BuildFlipChain(mode) : BuildWindowSurfaces();
  if (FAILED(result)) return result;
  result = OpenRenderDevice(deviceId);
  if (FAILED(result)) return result;
  if (flags & OpenWithDepth) return AttachDepthBuffer(deviceId);
  return S_OK;
}

HRESULT RenderFramework::OpenDirectDraw(const GUID* driver, DWORD flags) {
  // DirectDrawCreateEx takes the driver identifier through a non-const pointer
  // but only reads it.
  if (FAILED(DirectDrawCreateEx(const_cast<GUID*>(driver), reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7,
                                nullptr))) {
    return ErrDirectDrawCreate;
  }
  const DWORD level = (flags & OpenFullScreen) ? DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE : DDSCL_NORMAL;
  if (FAILED(directDraw->SetCooperativeLevel(window, level | DDSCL_FPUSETUP))) return ErrCooperativeLevel;

  // A palettised desktop cannot be drawn on, not even after a switch to 16
  // bits: the test looks at the desktop's mode, before any mode change.
  DDSURFACEDESC2 current{};
  current.dwSize = sizeof current;
  directDraw->GetDisplayMode(&current);  // not tested: a description left empty reads as 0 bits and is refused
  if (current.ddpfPixelFormat.dwRGBBitCount <= 8) return ErrColourDepth;
  return S_OK;
}

HRESULT RenderFramework::CloseDisplay() {
  if (directDraw) directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);  // leaves exclusive mode; nothing to do if it fails
  ULONG deviceCount = 0, directDrawCount = 0;
  if (device) {
    deviceCount = device->Release();
    device = nullptr;
  }
  if (backBuffer) {
    backBuffer->Release();
    backBuffer = nullptr;
  }
  if (zBuffer) {
    zBuffer->Release();
    zBuffer = nullptr;
  }
  if (primarySurface) {
    primarySurface->Release();
    primarySurface = nullptr;
  }
  if (direct3D) {
    direct3D->Release();
    direct3D = nullptr;
  }
  if (directDraw) {
    directDrawCount = directDraw->Release();
    directDraw = nullptr;
  }
  // The desktop's mode comes back with the normal level and the release of
  // the DirectDraw object; RestoreDisplayMode is never needed.
  return (deviceCount != 0 || directDrawCount != 0) ? ErrStillReferenced : S_OK;
}

HRESULT RenderFramework::PresentFrame() {
  if (!primarySurface) return ErrNothingToPresent;
  if (fullscreen) return primarySurface->Flip(nullptr, DDFLIP_WAIT);
  // The whole back buffer into the client area as it was at OpenDisplay; the
  // clipper keeps the copy to the window's visible parts.
  return primarySurface->Blt(&screenRect, backBuffer, nullptr, DDBLT_WAIT, nullptr);
}

HRESULT RenderFramework::RecoverSurfaces() {
  // Gives every surface of the object its memory back, not its contents: the
  // next frame redraws them. If the display is still taken this fails, the
  // next PresentFrame reports the loss again and the caller comes back here.
  if (directDraw) directDraw->RestoreAllSurfaces();
  return S_OK;
}
