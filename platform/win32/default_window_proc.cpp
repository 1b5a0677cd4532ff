// default_window_proc.cpp: DefWindowProcA, what Windows does with a message
// the procedure passes on. Only the messages with a default effect are
// handled; every other one answers 0.
#include <algorithm>
#include <cstring>

#include "host/host_windows.h"
#include "win32/window_table.h"

namespace {

constexpr WORD kHitClient = 1;  // HTCLIENT

void StoreText(HWND window, LPCSTR text) {
  WindowRecord* w = LookUpWindow(window);
  if (!w) return;
  w->text = text ? text : "";
  if (w->host) w->host->SetHostWindowCaption(window, w->text.c_str());
}

LRESULT SetClassCursor(HWND window, LPARAM lParam) {
  const WindowRecord* w = LookUpWindow(window);
  if (!w) return FALSE;
  // A child asks its parent first; a parent that sets the cursor settles it.
  if ((w->style & WS_CHILD) && !w->foreignParent) {
    if (SendMessageA(w->parent, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), lParam)) return TRUE;
    w = LookUpWindow(window);
    if (!w) return FALSE;
  }
  if (LOWORD(lParam) != kHitClient || !w->windowClass->cursor) return FALSE;
  SetCursor(w->windowClass->cursor);
  return TRUE;
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = LookUpWindow(window);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      if (lParam) StoreText(window, reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpszName);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;  // moving, sizing and the rest belong to a window manager we do not have
    case WM_SETCURSOR:
      return SetClassCursor(window, lParam);
    case WM_PAINT:
      if (w->needsErase) {
        w->needsErase = false;
        HDC dc = GetDC(window);
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(window, dc);
      }
      ValidateRect(window, nullptr);
      return 0;
    case WM_ERASEBKGND:
      // There is nothing to fill on the host; the answer says whether a brush would have.
      return w->windowClass->background ? 1 : 0;
    case WM_SETTEXT:
      StoreText(window, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      const std::size_t copied = std::min<std::size_t>(w->text.size(), wParam - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), copied);
      reinterpret_cast<char*>(lParam)[copied] = '\0';
      return LRESULT(copied);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    default:
      return 0;
  }
}
