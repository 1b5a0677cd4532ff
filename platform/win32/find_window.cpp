// find_window.cpp: FindWindowA over our own top-level windows first, then
// over those another process of ours shows on the same display, so a second
// saver finds the first. Names are compared without regard to case.
#include <cstdint>

#include "host/host_windows.h"
#include "win32/window_table.h"

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
  const char* name = className;
  if (className && IS_INTRESOURCE(className)) {
    name = NameOfAtom(UINT(reinterpret_cast<std::uintptr_t>(className)));
    if (!name) return nullptr;
  }
  for (HWND window : WindowsInCreationOrder()) {
    const WindowRecord* w = LookUpWindow(window);
    if (w->style & WS_CHILD) continue;  // only top-level windows are searched
    if (name && !SameNameIgnoringCase(w->windowClass->name.c_str(), name)) continue;
    if (windowName && !SameNameIgnoringCase(w->text.c_str(), windowName)) continue;
    return window;
  }
  if (!theHost.windows) return nullptr;
  return WindowFromValue(theHost.windows->FindOtherProcessWindow(name, windowName));
}
