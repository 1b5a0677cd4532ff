// foreground.cpp: SetForegroundWindow and GetForegroundWindow, for our
// windows and foreign ones alike. The host moves the real focus; the
// activation messages follow when it reports the change (HostFocus).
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
    if (HWND window = theHost.windows->ForegroundWindow()) return window;
  }
  return theWindows.activation.foreground;
}
