// device_selection.cpp: from the options to a running device. The arena is
// started, the one framework allocated, the mode chosen (the desktop's or
// 640 x 480 x 16), and the ladder walked: the hardware device in that mode,
// at 16 bits, at 640 x 480 x 16, then the software device. The first rung
// that opens the display and prepares the scene's device state wins.
//
// Depends on: the arena start-up, the render framework, the scene's device
// hooks, theOptions, EnumDisplaySettingsA and GetWindowLongA.
#include "device/device_selection.h"

#include <new>

#include "arena/arena.h"
#include "device/render_framework.h"
#include "saver/saver_options.h"
#include "scene/scene_device.h"

namespace {

// The record as Windows 95 and NT 4 define it; later systems accept it.
constexpr WORD DevModeSize = 148;

// The mode every display offers: the fixed choice of the options, the last
// hardware rung, and our choice when the desktop's mode cannot be read.
constexpr DWORD SafeWidth = 640;
constexpr DWORD SafeHeight = 480;
constexpr DWORD SafeBits = 16;

void ChooseMode(DDSURFACEDESC2& mode) {
  DWORD width = SafeWidth, height = SafeHeight, bits = SafeBits;
  if (theOptions.useFixedMode == 0) {
    DEVMODEA desktop{};
    desktop.dmSize = DevModeSize;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop)) {
      width = desktop.dmPelsWidth;
      height = desktop.dmPelsHeight;
      bits = desktop.dmBitsPerPel;
    }
    // else the desktop's size and depth are unknown: the safe mode it is.
  }
  mode.dwWidth = width;
  mode.dwHeight = height;
  mode.ddpfPixelFormat.dwRGBBitCount = bits;
}

}  // namespace

HRESULT TryDeviceAndMode(HWND window, const GUID* deviceId, DDSURFACEDESC2* mode) {
  // The saver's own window is a top-level pop-up and runs full screen; the
  // preview is a child of the window the system names and runs windowed.
  DWORD flags = OpenWithDepth;
  if (!(DWORD(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD)) flags |= OpenFullScreen;

  HRESULT result = theFramework->OpenDisplay(window, nullptr, deviceId, mode, flags);
  if (FAILED(result)) return result;  // the framework has emptied itself
  result = PrepareDeviceState(window, theFramework->device);
  if (SUCCEEDED(result)) return S_OK;
  ReleaseSceneSurfaces(window, theFramework->device);
  theFramework->CloseDisplay();
  return result;
}

HRESULT CreateSaverDevice(HWND window) {
  DDSURFACEDESC2 mode{};  // only the size and the bit count are ever set; refresh rate 0 is the default
  if (FAILED(StartArena(theOptions.ballCount, theOptions.staticView))) return E_FAIL;
  theFramework = new (std::nothrow) RenderFramework;
  if (!theFramework) return E_OUTOFMEMORY;
  ChooseMode(mode);

  // Each rung changes the same description; a failed rung leaves the
  // framework empty for the next.
  if (theOptions.useHardware == 1) {
    if (SUCCEEDED(TryDeviceAndMode(window, &IID_IDirect3DHALDevice, &mode))) return S_OK;
    mode.ddpfPixelFormat.dwRGBBitCount = SafeBits;
    if (SUCCEEDED(TryDeviceAndMode(window, &IID_IDirect3DHALDevice, &mode))) return S_OK;
    mode.dwWidth = SafeWidth;
    mode.dwHeight = SafeHeight;
    if (SUCCEEDED(TryDeviceAndMode(window, &IID_IDirect3DHALDevice, &mode))) return S_OK;
  }
  // The transform-and-lighting hardware device is never asked for.
  if (SUCCEEDED(TryDeviceAndMode(window, &IID_IDirect3DRGBDevice, &mode))) return S_OK;
  return E_FAIL;
}
