// window_attributes.cpp: what a window is: IsWindow, GetParent,
// GetWindowLongA / SetWindowLongA, ShowWindow, and its text.
//
// Pointers are wider than LONG on the host, so GWL_WNDPROC and GWL_HINSTANCE
// read 0 for values that do not fit and cannot be set at all: the saver never
// subclasses windows.
#include <cstdint>
#include <cstring>

#include "host/host_windows.h"
#include "win32/window_table.h"

namespace {

LONG AsLong(const void* pointer) {
  const auto value = reinterpret_cast<std::uintptr_t>(pointer);
  return value > 0x7FFFFFFFu ? 0 : LONG(value);
}

LONG* ExtraLong(WindowRecord& w, int offset, LONG& scratch) {
  if (offset < 0 || std::size_t(offset) + sizeof(LONG) > w.extraBytes.size()) return nullptr;
  std::memcpy(&scratch, w.extraBytes.data() + offset, sizeof scratch);
  return &scratch;
}

}  // namespace

BOOL WINAPI IsWindow(HWND window) { return LookUpWindow(window) || IsForeignWindow(window); }

HWND WINAPI GetParent(HWND window) {
  const WindowRecord* w = LookUpWindow(window);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;  // a pop-up answers with its owner, as on Windows
}

LONG WINAPI GetWindowLongA(HWND window, int index) {
  WindowRecord* w = LookUpWindow(window);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->exStyle);
    case GWL_ID: return w->id;
    case GWL_USERDATA: return w->userData;
    case GWL_WNDPROC: return AsLong(reinterpret_cast<const void*>(w->procedure));
    case GWL_HINSTANCE: return AsLong(w->instance);
    case GWL_HWNDPARENT: return LONG(WindowHandleValue((w->style & WS_CHILD) ? w->parent : w->owner));
    default: {
      LONG value = 0;
      return ExtraLong(*w, index, value) ? value : 0;
    }
  }
}

LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) {
  WindowRecord* w = LookUpWindow(window);
  if (!w) return 0;
  LONG previous = 0;
  switch (index) {
    case GWL_STYLE:
      // As on Windows, the bits change but nothing is shown, hidden or redrawn.
      previous = LONG(w->style);
      w->style = DWORD(value);
      return previous;
    case GWL_EXSTYLE:
      previous = LONG(w->exStyle);
      w->exStyle = DWORD(value);
      return previous;
    case GWL_ID:
      previous = w->id;
      w->id = value;
      return previous;
    case GWL_USERDATA:
      previous = w->userData;
      w->userData = value;
      return previous;
    default:
      if (!ExtraLong(*w, index, previous)) return 0;  // GWL_WNDPROC and friends included: see above
      std::memcpy(w->extraBytes.data() + index, &value, sizeof value);
      return previous;
  }
}

BOOL WINAPI ShowWindow(HWND window, int command) {
  WindowRecord* w = LookUpWindow(window);
  if (!w) return FALSE;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (show == wasVisible) return wasVisible;
  SendMessageA(window, WM_SHOWWINDOW, show, 0);
  w = LookUpWindow(window);
  if (!w) return wasVisible;
  if (show) {
    w->style |= WS_VISIBLE;
    w->needsPaint = w->needsErase = true;
  } else {
    w->style &= ~WS_VISIBLE;
  }
  if (w->host) w->host->ShowHostWindow(window, show);
  return wasVisible;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  if (!LookUpWindow(window)) return FALSE;
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  text[0] = '\0';
  if (!LookUpWindow(window)) return 0;  // another program's caption is not ours to read
  return int(SendMessageA(window, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(text)));
}
