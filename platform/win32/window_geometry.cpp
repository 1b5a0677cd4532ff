// window_geometry.cpp: where windows are. Our windows have no frame of their
// own (a host's decorations are outside them), so the client area is the
// whole window. Children of own windows are placed in their parent's client
// area; children of a foreign window in that window's client area, which the
// host locates on the screen.
#include "host/host_windows.h"
#include "win32/window_table.h"

bool ClientOriginOnScreen(HWND window, POINT& origin) {
  origin = POINT{0, 0};
  for (const WindowRecord* w = LookUpWindow(window); w;) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
    if (!(w->style & WS_CHILD)) return true;
    if (w->foreignParent) {
      RECT client{};
      POINT foreignOrigin{};
      if (!theHost.windows || !theHost.windows->ForeignClientRect(WindowHandleValue(w->parent), client, foreignOrigin)) {
        return true;  // the parent is gone and the child about to go: count from the screen's corner
      }
      origin.x += foreignOrigin.x;
      origin.y += foreignOrigin.y;
      return true;
    }
    w = LookUpWindow(w->parent);
  }
  return LookUpWindow(window) != nullptr;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  if (const WindowRecord* w = LookUpWindow(window)) {
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
  }
  POINT origin{};
  if (IsForeignWindow(window) && theHost.windows->ForeignClientRect(WindowHandleValue(window), *rect, origin)) {
    return TRUE;  // the preview parent's size
  }
  return FALSE;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  POINT origin{};
  if (!rect) return FALSE;
  if (const WindowRecord* w = LookUpWindow(window); w && ClientOriginOnScreen(window, origin)) {
    *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left), origin.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
  }
  RECT client{};
  if (IsForeignWindow(window) && theHost.windows->ForeignClientRect(WindowHandleValue(window), client, origin)) {
    *rect = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};  // its frame is not ours to know
    return TRUE;
  }
  return FALSE;
}

namespace {

bool OriginOfAnyWindow(HWND window, POINT& origin) {
  if (LookUpWindow(window)) return ClientOriginOnScreen(window, origin);
  RECT client{};
  return IsForeignWindow(window) && theHost.windows->ForeignClientRect(WindowHandleValue(window), client, origin);
}

}  // namespace

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  POINT origin{};
  if (!point || !OriginOfAnyWindow(window, origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  POINT origin{};
  if (!point || !OriginOfAnyWindow(window, origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}
