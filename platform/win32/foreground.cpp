// foreground.cpp: SetForegroundWindow and GetForegroundWindow, for our
// windows and foreign ones alike. The host moves the real focus; the
// activation messages follow when it reports the change (HostFocus).
//
// GetForegroundWindow never names a window that does not exist, as on
// Windows: a window manager may leave the id of an active window behind
// after it went (openbox does), and a caller that makes that window an owner
// would have its own window refused.
#include "host/host_windows.h"
#include "win32/window_table.h"

BOOL WINAPI SetForegroundWindow(HWND window) {
  if (const WindowRecord* w = LookUpWindow(window)) {
    // Only a window the host shows can come to the front on the display;
    // the rest (display-less, children) are foreground as far as we know.
    if (w->host && !w->host->SetForeground(window)) return FALSE;
    theWindows.activation.foreground = theWindows.activation.focus = window;
    return TRUE;
  }
  return IsForeignWindow(window) && theHost.windows->SetForeground(window);
}

HWND WINAPI GetForegroundWindow() {
  if (theHost.windows) {
    if (HWND window = theHost.windows->ForegroundWindow()) return IsWindow(window) ? window : nullptr;
  }
  return theWindows.activation.foreground;  // cleared when its window goes
}
