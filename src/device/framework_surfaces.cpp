// framework_surfaces.cpp: the two ways the framework gets its buffers.
// Full screen: the display mode and a flip chain of primary and one back
// buffer. Windowed: the primary (the whole screen) clipped to the window and
// an off-screen back buffer of the client area's size.
//
// Depends on: DirectDraw 7, GetClientRect and ClientToScreen.
#include "device/render_framework.h"

namespace {

// Lack of video memory reaches the caller as it is, so that it can tell it
// from other failures; everything else becomes the step's own code.
HRESULT CreationFailure(HRESULT result, HRESULT stepCode) {
  return result == DDERR_OUTOFVIDEOMEMORY ? result : stepCode;
}

}  // namespace

HRESULT RenderFramework::BuildFlipChain(const DDSURFACEDESC2* mode) {
  screenRect = RECT{0, 0, LONG(mode->dwWidth), LONG(mode->dwHeight)};
  width = DWORD(screenRect.right - screenRect.left);
  height = DWORD(screenRect.bottom - screenRect.top);
  if (FAILED(directDraw->SetDisplayMode(width, height, mode->ddpfPixelFormat.dwRGBBitCount, mode->dwRefreshRate, 0))) {
    return ErrDisplayMode;
  }

  DDSURFACEDESC2 primary{};
  primary.dwSize = sizeof primary;
  primary.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  primary.dwBackBufferCount = 1;
  primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  const HRESULT result = directDraw->CreateSurface(&primary, &primarySurface, nullptr);
  if (FAILED(result)) return CreationFailure(result, ErrPrimarySurface);

  DDSCAPS2 backCaps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  if (FAILED(primarySurface->GetAttachedSurface(&backCaps, &backBuffer))) return ErrBackBuffer;
  // A second reference besides the one GetAttachedSurface handed out; only
  // one is released at close, and the chain goes with its primary.
  backBuffer->AddRef();
  return S_OK;
}

HRESULT RenderFramework::BuildWindowSurfaces() {
  // The client area in screen coordinates, taken once: the preview window
  // neither moves nor changes size.
  GetClientRect(window, &screenRect);
  POINT topLeft{screenRect.left, screenRect.top};
  ClientToScreen(window, &topLeft);
  POINT bottomRight{screenRect.right, screenRect.bottom};
  ClientToScreen(window, &bottomRight);
  screenRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  width = DWORD(screenRect.right - screenRect.left);
  height = DWORD(screenRect.bottom - screenRect.top);

  DDSURFACEDESC2 primary{};
  primary.dwSize = sizeof primary;
  primary.dwFlags = DDSD_CAPS;
  primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  HRESULT result = directDraw->CreateSurface(&primary, &primarySurface, nullptr);
  if (FAILED(result)) return CreationFailure(result, ErrPrimarySurface);

  IDirectDrawClipper* clipper = nullptr;
  if (FAILED(directDraw->CreateClipper(0, &clipper, nullptr))) return ErrClipper;
  clipper->SetHWnd(0, window);
  primarySurface->SetClipper(clipper);
  clipper->Release();  // the primary keeps its own reference

  DDSURFACEDESC2 back{};
  back.dwSize = sizeof back;
  back.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  back.dwWidth = width;
  back.dwHeight = height;
  back.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  result = directDraw->CreateSurface(&back, &backBuffer, nullptr);
  if (FAILED(result)) return CreationFailure(result, ErrBackBuffer);
  return S_OK;
}
