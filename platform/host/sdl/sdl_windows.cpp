// sdl_windows.cpp: our windows as SDL windows, the cursor, the screen, and
// the foreground among our own windows.
//
// A top-level window is an SDL window at the requested screen rectangle,
// which SDL takes as its client area; the window manager's frame, if there
// is one, lies outside it. The full-screen pop-up is a borderless window of
// the primary monitor's size in the window manager's full-screen state (the
// real mode never changes; x11_discovery.cpp), kept above the others when it
// is topmost. Windows are not resizable: the window system is not told of
// size changes.
#include <SDL.h>

#include <cstdio>

#include "host/sdl/sdl_host.h"

#include <SDL_syswm.h>  // last: it brings Xlib and its macros

namespace {

LONG Width(const RECT& r) { return r.right > r.left ? r.right - r.left : 1; }
LONG Height(const RECT& r) { return r.bottom > r.top ? r.bottom - r.top : 1; }

}  // namespace

bool SdlHost::CreateHostWindow(const HostWindowRequest& request) {
  if (!started_) {
    std::fprintf(stderr, "quorvellan: cannot make a window: the SDL host is not running\n");
    return false;
  }
  if (Find(request.window)) return true;  // shown already
  HostedWindow made{};
  made.handle = request.window;
  made.fullScreen = request.fullScreen;
  made.visible = request.visible;
  made.className = request.className ? request.className : "";
  const bool ok = request.foreignParent ? CreateForeignChild(request, made) : CreateSdlWindow(request, made);
  if (!ok) return false;

  // Presents draw into SDL's window surface (sdl_present.cpp): no renderer,
  // and so no OpenGL context. A display whose surface SDL cannot make
  // or we cannot convert into (8 bits per pixel) still gets the window,
  // dark, as the window of a device set-up that failed stays on Windows:
  // the user dismisses it as usual, and presents skip it.
  const unsigned long xWindow = SyncSdlConnection(made.sdl);
  if (!request.foreignParent) made.xWindow = xWindow;
  // Black until the first frame, and wherever the server paints the window
  // itself, rather than whatever the server had there.
  if (sdlX_ && xWindow) {
    XSetWindowBackground(sdlX_, xWindow, BlackPixel(sdlX_, DefaultScreen(sdlX_)));
    XClearWindow(sdlX_, xWindow);
    XFlush(sdlX_);
  }
  if (request.foreignParent && !PlaceForeignChild(request, made)) {
    DestroyForeignChild(made);
    return false;
  }
  windows_.push_back(made);
  if (!request.foreignParent) {
    TagWindow(windows_.back(), request.className, request.caption);
    HoldClaim(windows_.back(), request.className, request.caption);
    SetWindowIcon(windows_.back(), request.icons, request.iconCount);
    if (request.fullScreen) {
      AskForFullScreen(windows_.back());
    } else {
      KeepClientWhereAsked(windows_.back());
    }
  }
  if (request.fullScreen && request.topmost) CoverOtherMonitors(windows_.back());  // the saver hides every monitor
  return true;
}

bool SdlHost::CreateSdlWindow(const HostWindowRequest& request, HostedWindow& made) {
  Uint32 flags = request.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  RECT rect = request.rect;
  if (request.fullScreen) {
    flags |= SDL_WINDOW_BORDERLESS;
    rect = ScreenRect();
  }
  if (request.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  made.sdl = SDL_CreateWindow(request.caption ? request.caption : "", rect.left, rect.top, Width(rect), Height(rect),
                              flags);
  if (!made.sdl) {
    std::fprintf(stderr, "quorvellan: cannot make a window: %s\n", SDL_GetError());
    return false;
  }
  made.sdlId = SDL_GetWindowID(made.sdl);
  return true;
}

// Our connection can name SDL's window only once SDL's connection has sent
// its creation to the server.
unsigned long SdlHost::SyncSdlConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  sdlX_ = info.info.x11.display;
  XSync(sdlX_, False);
  return info.info.x11.window;
}

void SdlHost::DestroyHostWindow(HWND window) {
  HostedWindow* w = Find(window);
  if (!w) return;
  RemoveCovers(window);
  if (w->foreignParent) {
    DestroyForeignChild(*w);
  } else {
    Forget(window);
  }
}

void SdlHost::Forget(HWND window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->handle != window) continue;
    if (it->sdl) SDL_DestroyWindow(it->sdl);  // a window made from a foreign one stays; the caller ends it
    windows_.erase(it);
    return;
  }
}

void SdlHost::ShowHostWindow(HWND window, bool visible) {
  HostedWindow* w = Find(window);
  if (!w || w->visible == visible) return;
  w->visible = visible;
  if (w->foreignParent) {
    ShowForeignChild(*w, visible);
  } else if (visible) {
    SDL_ShowWindow(w->sdl);
  } else {
    SDL_HideWindow(w->sdl);
  }
  ShowCovers(window, visible);
  if (visible && w->fullScreen) taken_ = false;
}

void SdlHost::SetHostWindowCaption(HWND window, const char* caption) {
  HostedWindow* w = Find(window);
  if (!w) return;
  if (!w->foreignParent) {
    SDL_SetWindowTitle(w->sdl, caption ? caption : "");
    TagWindow(*w, w->className.c_str(), caption);
  }
}

bool SdlHost::CursorPosition(POINT& screenPoint) {
  if (!started_) return false;
  // Asked of the server: SDL's global position is refreshed only by device
  // events, so after a pointer warp it would still report the old place and
  // the saver's movement test would never see the move.
  if (QueryPointer(screenPoint)) return true;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  screenPoint = POINT{x, y};
  return true;
}

// SDL hides the cursor over all of its windows at once, so the window named
// does not narrow it down; the saver hides it only while it owns the screen.
void SdlHost::SetCursorVisible(HWND, bool visible) {
  if (!started_) return;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  cursorHidden_ = !visible;
  SetCoversCursor(visible);
}

// The primary monitor: where full-screen windows go and what the desktop mode describes.
RECT SdlHost::ScreenRect() {
  if (!started_ || layout_.monitors.empty()) return RECT{0, 0, LONG(desktop_.width), LONG(desktop_.height)};
  return layout_.monitors[layout_.primary];
}

bool SdlHost::SetForeground(HWND window) {
  if (!started_) return false;
  HostedWindow* w = Find(window);
  if (!w) return ActivateForeign(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)));
  if (w->foreignParent) return ActivateForeign(w->xWindow);
  SDL_RaiseWindow(w->sdl);
  // With no window manager to hand it the focus, nobody else will.
  if (ActiveX11Window() == 0) SDL_SetWindowInputFocus(w->sdl);
  return true;
}

HWND SdlHost::ForegroundWindow() {
  if (!started_) return nullptr;
  if (const unsigned long active = ActiveX11Window()) {
    if (const HostedWindow* w = FindX(active)) return w->handle;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(active));
  }
  if (SDL_Window* focused = SDL_GetKeyboardFocus()) {
    if (const HostedWindow* w = FindSdl(SDL_GetWindowID(focused))) return w->handle;
  }
  return nullptr;
}
