// paint.cpp: the pending paint of a window: InvalidateRect, ValidateRect,
// UpdateWindow. Nothing here draws, so a window keeps one flag rather than a
// region: invalidating any part asks for a whole paint, and validating any
// part settles it.
#include "win32/window_table.h"

namespace {

bool IsEmpty(const RECT* rect) { return rect && (rect->right <= rect->left || rect->bottom <= rect->top); }

void Invalidate(WindowRecord& w, bool erase) {
  w.needsPaint = true;
  w.needsErase = w.needsErase || erase;
}

}  // namespace

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!window) {  // every window, as Windows repaints the whole desktop
    for (HWND each : WindowsInCreationOrder()) Invalidate(*LookUpWindow(each), erase);
    return TRUE;
  }
  WindowRecord* w = LookUpWindow(window);
  if (!w) return FALSE;
  if (!IsEmpty(rect)) Invalidate(*w, erase);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
  WindowRecord* w = LookUpWindow(window);
  if (!w) return FALSE;
  if (!IsEmpty(rect)) w->needsPaint = w->needsErase = false;
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window) {
  const WindowRecord* w = LookUpWindow(window);
  if (!w) return FALSE;
  // A pending paint is sent at once, past the queue.
  if (w->needsPaint && IsShownOnScreen(*w)) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}
