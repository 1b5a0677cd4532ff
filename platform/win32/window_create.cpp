// window_create.cpp: CreateWindowExA and DestroyWindow, with the messages
// Windows sends on the way.
//
// Creation: WM_NCCREATE (FALSE: the window goes again with WM_NCDESTROY
// only), WM_CREATE (-1: destroyed as by DestroyWindow), then for WS_VISIBLE
// windows ShowWindow: WM_SHOWWINDOW(TRUE) and a pending paint. A window with
// no own parent gets its host window before WM_NCCREATE, hidden until it is
// shown, so the procedure can already set up a display for it in WM_CREATE.
//
// Destruction: owned windows first, each wholly; then WM_DESTROY to the
// window and down through its children (a parent hears it before its
// children, which still exist meanwhile), then WM_NCDESTROY from the
// innermost children up to the window. Siblings go in creation order. The
// window's timers and queued messages go with it. No hiding or activation
// messages are sent: we have no window manager that would.
#include <cstdint>

#include "host/host_windows.h"
#include "win32/dialog_manager.h"  // IconImage
#include "win32/message_queue.h"
#include "win32/window_table.h"

namespace {

constexpr int kDefaultWidth = 640;  // CW_USEDEFAULT sizes of a top-level window
constexpr int kDefaultHeight = 480;

bool CoversScreen(const RECT& rect, const RECT& screen) {
  return rect.left <= screen.left && rect.top <= screen.top && rect.right >= screen.right &&
         rect.bottom >= screen.bottom;
}

// The last step of destruction, after WM_NCDESTROY: nothing of it remains.
void ReleaseWindow(HWND window) {
  WindowRecord* w = LookUpWindow(window);
  if (!w) return;
  KillTimersOf(window);
  DropMessagesFor(window);
  if (w->host) w->host->DestroyHostWindow(window);
  --w->windowClass->liveWindows;
  FreeWindow(window);
}

void SendDestroyDownwards(HWND window) {
  WindowRecord* w = LookUpWindow(window);
  if (!w) return;
  w->destroying = true;
  SendMessageA(window, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(window)) {
    WindowRecord* c = LookUpWindow(child);
    if (c && !c->destroying) SendDestroyDownwards(child);
  }
}

void SendNcDestroyUpwards(HWND window) {
  for (HWND child : ChildrenOf(window)) SendNcDestroyUpwards(child);
  if (!LookUpWindow(window)) return;
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  ReleaseWindow(window);
}

}  // namespace

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
  WindowClass* windowClass = FindClass(className, instance);
  if (!windowClass) return nullptr;
  const bool child = (style & WS_CHILD) != 0;
  bool foreignParent = false;
  if (parent) {
    const WindowRecord* p = LookUpWindow(parent);
    if (p && p->destroying) return nullptr;
    if (!p) {
      if (!IsForeignWindow(parent)) return nullptr;
      foreignParent = child;
    }
  } else if (child) {
    return nullptr;  // a child needs a parent
  }
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : kDefaultWidth;
    height = child ? 0 : kDefaultHeight;
  }

  WindowRecord* w = AllocateWindow();
  if (!w) return nullptr;
  const HWND window = w->handle;
  w->windowClass = windowClass;
  w->procedure = windowClass->procedure;
  w->instance = instance;
  w->style = style & ~WS_VISIBLE;  // set by ShowWindow once WM_CREATE has passed
  w->exStyle = exStyle;
  w->id = child ? LONG(reinterpret_cast<std::intptr_t>(menu)) : 0;
  w->parent = child ? parent : nullptr;
  w->owner = child ? nullptr : parent;
  w->foreignParent = foreignParent;
  w->rect = RECT{x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
  w->extraBytes.assign(std::size_t(windowClass->windowExtraBytes), 0);
  ++windowClass->liveWindows;
  InstallTerminationHandlers();

  if (!child || foreignParent) {
    HostWindowSystem* host = theHost.windows;
    ChosenClassHost(windowClass->name, host);
    if (host) {
      // What the window manager shows for it: the class icon (the saver's
      // is icon 100, as its taskbar button on Windows).
      const HostIconImage* icon = child ? nullptr : IconImage(windowClass->icon);
      const HostWindowRequest request{window,
                                      windowClass->name.c_str(),
                                      windowName ? windowName : "",
                                      w->rect,
                                      !child && (style & WS_POPUP) && CoversScreen(w->rect, host->ScreenRect()),
                                      (exStyle & WS_EX_TOPMOST) != 0,
                                      false,
                                      foreignParent ? WindowHandleValue(parent) : 0,
                                      icon,
                                      icon ? 1u : 0u};
      if (!host->CreateHostWindow(request)) {
        --windowClass->liveWindows;
        FreeWindow(window);
        return nullptr;
      }
      w->host = host;
      if (theWindows.cursor.hidden || theWindows.cursor.showCount < 0) host->SetCursorVisible(window, false);
    }
  }

  CREATESTRUCTA create{parameter, instance, menu,      parent,     height, width,
                       y,         x,        LONG(style), windowName, className, exStyle};
  if (!SendMessageA(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    if (LookUpWindow(window)) {
      SendMessageA(window, WM_NCDESTROY, 0, 0);
      ReleaseWindow(window);
    }
    return nullptr;
  }
  if (!LookUpWindow(window)) return nullptr;  // the procedure destroyed it
  if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if (!LookUpWindow(window)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return LookUpWindow(window) ? window : nullptr;
}

BOOL WINAPI DestroyWindow(HWND window) {
  WindowRecord* w = LookUpWindow(window);
  if (!w || w->destroying) return FALSE;
  for (HWND other : WindowsInCreationOrder()) {
    const WindowRecord* o = LookUpWindow(other);
    if (o && o->owner == window && !o->destroying) DestroyWindow(other);
  }
  w = LookUpWindow(window);
  if (!w || w->destroying) return TRUE;  // an owned window's procedure took it down already
  SendDestroyDownwards(window);
  SendNcDestroyUpwards(window);
  return TRUE;
}
