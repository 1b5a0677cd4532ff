// render_framework.h: the one owner of the saver's DirectDraw and Direct3D
// objects. It opens them for one window, full screen (a display mode and a
// flip chain) or windowed (a clipped primary and an off-screen back buffer),
// presents each frame, restores lost surfaces and releases everything in a
// fixed order. Device selection (device_selection.h) allocates the single
// instance and keeps it in theFramework.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

// Flags of OpenDisplay.
inline constexpr DWORD OpenFullScreen = 0x1;  // exclusive full screen in the given mode; else windowed
inline constexpr DWORD OpenWithDepth = 0x4;   // create and attach a z-buffer

// The framework's own failures.
inline constexpr HRESULT ErrDirectDrawCreate = static_cast<HRESULT>(0x82000001u);
inline constexpr HRESULT ErrCooperativeLevel = static_cast<HRESULT>(0x82000002u);
inline constexpr HRESULT ErrDirect3DQuery = static_cast<HRESULT>(0x82000003u);
inline constexpr HRESULT ErrCreateDevice = static_cast<HRESULT>(0x82000004u);
inline constexpr HRESULT ErrZBuffer = static_cast<HRESULT>(0x82000005u);
inline constexpr HRESULT ErrViewport = static_cast<HRESULT>(0x82000007u);
inline constexpr HRESULT ErrPrimarySurface = static_cast<HRESULT>(0x82000008u);
inline constexpr HRESULT ErrClipper = static_cast<HRESULT>(0x82000009u);
inline constexpr HRESULT ErrDisplayMode = static_cast<HRESULT>(0x8200000Au);
inline constexpr HRESULT ErrBackBuffer = static_cast<HRESULT>(0x8200000Bu);
inline constexpr HRESULT ErrStillReferenced = static_cast<HRESULT>(0x8200000Cu);
inline constexpr HRESULT ErrColourDepth = static_cast<HRESULT>(0x8200000Eu);
inline constexpr HRESULT ErrNothingToPresent = static_cast<HRESULT>(0x8200000Fu);

class RenderFramework {
 public:
  RenderFramework();
  ~RenderFramework();  // runs CloseDisplay
  RenderFramework(const RenderFramework&) = delete;
  RenderFramework& operator=(const RenderFramework&) = delete;

  // driver: null for the primary display driver. mode: read only full screen
  // (dwWidth, dwHeight, ddpfPixelFormat.dwRGBBitCount, dwRefreshRate).
  HRESULT OpenDisplay(HWND window, const GUID* driver, const GUID* deviceId, const DDSURFACEDESC2* mode,
                      DWORD flags);
  HRESULT CloseDisplay();   // 0 or ErrStillReferenced; harmless on an empty object
  HRESULT PresentFrame();   // the platform's result of Flip or Blt, or ErrNothingToPresent
  HRESULT RecoverSurfaces();  // always 0

  HWND window;
  DWORD fullscreen;  // 0 or 1
  DWORD width;
  DWORD height;
  RECT screenRect;   // full screen: 0, 0, width, height; windowed: the client area on the screen
  IDirectDraw7* directDraw;
  IDirect3D7* direct3D;
  IDirect3DDevice7* device;
  IDirectDrawSurface7* primarySurface;
  IDirectDrawSurface7* backBuffer;
  IDirectDrawSurface7* zBuffer;
  DWORD zBufferMemory;  // DDSCAPS_VIDEOMEMORY for hardware devices, else DDSCAPS_SYSTEMMEMORY

 private:
  HRESULT BuildDisplayObjects(const GUID* driver, const GUID* deviceId, const DDSURFACEDESC2* mode, DWORD flags);
  HRESULT OpenDirectDraw(const GUID* driver, DWORD flags);
  HRESULT BuildFlipChain(const DDSURFACEDESC2* mode);
  HRESULT BuildWindowSurfaces();
  HRESULT OpenRenderDevice(const GUID* deviceId);
  HRESULT AttachDepthBuffer(const GUID* deviceId);
};

// The z-buffer format callback of AttachDepthBuffer: the first enumerated
// format whose depth equals the request's is copied over the request.
HRESULT CALLBACK MatchZBufferFormat(DDPIXELFORMAT* format, void* request);

extern RenderFramework* theFramework;  // null until device selection allocates it
