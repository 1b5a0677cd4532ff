// screen.cpp: the screen as the saver measures it: GetDC / ReleaseDC,
// GetClipBox, EnumDisplaySettingsA and GetSystemMetrics. The desktop is what
// the window host says, else the display host's desktop mode, else
// 1024 x 768 at 32 bits when neither is installed.
#include <cstring>
#include <new>

#include "host/host_display.h"
#include "host/host_windows.h"
#include "win32/gdi_objects.h"
#include "win32/window_table.h"

namespace {

constexpr HostMode kFallbackDesktop{1024, 768, 32, 60};

RECT DesktopRect() {
  if (theHost.windows) return theHost.windows->ScreenRect();
  const HostMode mode = theHost.display ? theHost.display->DesktopMode() : kFallbackDesktop;
  return RECT{0, 0, LONG(mode.width), LONG(mode.height)};
}

HostMode DesktopMode() {
  if (theHost.display) return theHost.display->DesktopMode();
  const RECT r = DesktopRect();
  return HostMode{DWORD(r.right - r.left), DWORD(r.bottom - r.top), kFallbackDesktop.bitsPerPixel,
                  kFallbackDesktop.refreshRate};
}

}  // namespace

HDC WINAPI GetDC(HWND window) {
  if (window && !LookUpWindow(window)) return nullptr;
  auto* dc = new (std::nothrow) GdiDC{GdiKind::ScreenDC, nullptr, PixelView{}, window};
  if (!dc) return nullptr;
  const DWORD value = AllocateGdiHandle(GdiKind::ScreenDC, dc);
  if (!value) {
    delete dc;
    return nullptr;
  }
  return reinterpret_cast<HDC>(std::uintptr_t(value));
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
  GdiDC* screen = LookUpDC(dc);
  if (!screen || screen->kind != GdiKind::ScreenDC || screen->window != window) return 0;
  delete screen;
  FreeGdiHandle(HandleValue(dc));
  return 1;
}

int WINAPI GetClipBox(HDC dc, LPRECT rect) {
  const GdiDC* context = LookUpDC(dc);
  if (!context || !rect) return 0;
  if (context->kind == GdiKind::ScreenDC) {
    if (!context->window) {
      *rect = DesktopRect();
      return SIMPLEREGION;
    }
    return GetClientRect(context->window, rect) ? SIMPLEREGION : 0;
  }
  // A memory or surface context clips to what it draws into.
  const PixelView* target = TargetOf(*context);
  const LONG width = target ? LONG(target->width) : 1, height = target ? LONG(target->height) : 1;
  *rect = RECT{0, 0, width, height};
  return SIMPLEREGION;
}

BOOL WINAPI EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, LPDEVMODEA mode) {
  if (deviceName || !mode) return FALSE;  // only the one display, by its default name
  HostMode m{};
  if (modeNumber == ENUM_CURRENT_SETTINGS || modeNumber == ENUM_REGISTRY_SETTINGS) {
    m = DesktopMode();
  } else if (theHost.display && modeNumber < theHost.display->ModeCount()) {
    m = theHost.display->ModeAt(modeNumber);
  } else if (!theHost.display && modeNumber == 0) {
    m = DesktopMode();
  } else {
    return FALSE;  // past the last mode
  }
  const WORD size = mode->dmSize;
  std::memset(mode, 0, sizeof *mode);
  mode->dmSize = size;
  std::memcpy(mode->dmDeviceName, "DISPLAY", sizeof "DISPLAY");
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = m.bitsPerPixel;
  mode->dmPelsWidth = m.width;
  mode->dmPelsHeight = m.height;
  mode->dmDisplayFrequency = m.refreshRate;
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  const RECT desktop = DesktopRect();
  switch (index) {
    case SM_CXSCREEN: return desktop.right - desktop.left;
    case SM_CYSCREEN: return desktop.bottom - desktop.top;
    default: return 0;  // no other metric is asked for
  }
}
