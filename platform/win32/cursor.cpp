// cursor.cpp: GetCursorPos, SetCursor, ShowCursor. The cursor is shown over
// our windows while the ShowCursor counter is not negative and the last
// SetCursor did not pass null; the host is told whenever that changes.
#include "host/host_windows.h"
#include "win32/window_table.h"

void ApplyCursorVisibility() {
  const bool visible = !theWindows.cursor.hidden && theWindows.cursor.showCount >= 0;
  for (HWND window : WindowsInCreationOrder()) {
    if (const WindowRecord* w = LookUpWindow(window); w && w->host) w->host->SetCursorVisible(window, visible);
  }
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  if (theHost.windows && theHost.windows->CursorPosition(*point)) return TRUE;
  *point = theWindows.cursor.position;
  return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  const HCURSOR previous = theWindows.cursor.current;
  const bool wasHidden = theWindows.cursor.hidden;
  theWindows.cursor.current = cursor;
  theWindows.cursor.hidden = cursor == nullptr;
  if (wasHidden != theWindows.cursor.hidden) ApplyCursorVisibility();
  return previous;
}

int WINAPI ShowCursor(BOOL show) {
  const int before = theWindows.cursor.showCount;
  theWindows.cursor.showCount += show ? 1 : -1;
  if ((before >= 0) != (theWindows.cursor.showCount >= 0)) ApplyCursorVisibility();
  return theWindows.cursor.showCount;
}
