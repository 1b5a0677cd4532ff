// sdl_host.cpp: start-up and shut-down of the SDL host, and the wait for
// events. SDL and our own Xlib connection both read from the X server; the
// wait polls both connections' sockets and a self-pipe that WakeUp writes
// into, so an idle loop sleeps in poll() with no periodic wake-ups, and a
// signal handler can end the wait (write() is async-signal-safe, SDL calls
// are not).
#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "host/no_display/no_display_windows.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/x11_trap.h"
#include "win32/window_system.h"

#include <X11/Xlib.h>  // last: its macros (None, Bool, Status) must not reach our headers

namespace {

SdlHost theSdlHost;  // static storage: constant-initialised, started by InstallSdlHost

}  // namespace

bool InstallSdlHost() {
  if (theHost.windows == &theSdlHost) return true;
  if (!theSdlHost.Start()) {
    InstallNoDisplayWindows();
    return false;
  }
  theHost.windows = &theSdlHost;
  theHost.display = &theSdlHost;
  return true;
}

void ClaimX11Handlers() { ClaimX11Trap(); }

void RemoveSdlHost() {
  RemoveNoDisplayWindows();
  if (theHost.windows == &theSdlHost) theHost.windows = nullptr;
  if (theHost.display == &theSdlHost) theHost.display = nullptr;
  theSdlHost.Stop();
}

bool SdlHost::Start() {
  if (started_) return true;
  // Foreign parents and children inside them are X11 windows: another
  // driver (Wayland) could show our own windows but not those.
  if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // SIGINT and SIGTERM belong to the saver's shell, not to SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A preview or a configuration dialog must not keep the desktop's own
  // screen saver from starting, which SDL does by default.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Presents draw into the windows' surfaces (sdl_present.cpp). By default
  // SDL would keep such a surface as a texture of an OpenGL renderer, which
  // on a machine without a graphics processor is Mesa's software OpenGL and
  // its threads, and which, presenting into a window that just went with its
  // foreign parent, reads past its own buffers. The native surface is an X
  // image (shared memory on a local server) whose requests about a window
  // that went only earn errors, which the trap drops.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "quorvellan: cannot open the display: %s\n", SDL_GetError());
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return false;
  }
  if (!OpenX11()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  ReadMonitors();
  if (pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::perror("quorvellan: cannot make the wake-up pipe");
    CloseX11();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  BuildModes();
  buttons_ = 0;
  taken_ = false;
  lastPresent_ = {};
  started_ = true;
  return true;
}

void SdlHost::Stop() {
  if (!started_) return;
  while (!windows_.empty()) DestroyHostWindow(windows_.back().handle);
  CloseX11();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL's D-Bus connection (screen saver and input method services) ends
  // only with SDL itself; nothing else here uses SDL.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  sdlX_ = nullptr;
  for (int& end : wakePipe_) {
    close(end);
    end = -1;
  }
  scaler_ = FrameScaler{};
  modes_.clear();
  started_ = false;
}

SdlHost::HostedWindow* SdlHost::Find(HWND window) {
  for (HostedWindow& w : windows_)
    if (w.handle == window) return &w;
  return nullptr;
}

SdlHost::HostedWindow* SdlHost::FindSdl(std::uint32_t sdlId) {
  for (HostedWindow& w : windows_)
    if (w.sdlId == sdlId) return &w;
  return nullptr;
}

SdlHost::HostedWindow* SdlHost::FindX(unsigned long xWindow) {
  for (HostedWindow& w : windows_)
    if (w.xWindow == xWindow) return &w;
  return nullptr;
}

void SdlHost::WakeUp() {
  const char byte = 1;
  if (wakePipe_[1] >= 0 && write(wakePipe_[1], &byte, 1) < 0) {
    // Full pipe: a wake-up is pending already.
  }
}

void SdlHost::WaitForEvents(DWORD milliseconds) {
  if (!started_) return;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (DeliverPending()) return;
    int timeout = -1;
    if (milliseconds != kHostWaitForever) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      if (spent >= milliseconds) return;
      timeout = int(std::min<long long>(milliseconds - spent, INT_MAX));
    }
    pollfd sources[3] = {{wakePipe_[0], POLLIN, 0}, {ConnectionNumber(x_), POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 2;
    if (sdlX_) sources[count++].fd = ConnectionNumber(sdlX_);
    poll(sources, count, timeout);  // EINTR: a signal came; its handler calls WakeUp if it matters
  }
}

// Both connections were read dry just before the wait's poll(), so nothing can
// sit unread in Xlib's queues while poll() sleeps. Events that reach no
// window of ours (a move, a clipboard change) do not end the wait.
bool SdlHost::DeliverPending() {
  bool reported = false;
  char drain[64];
  while (read(wakePipe_[0], drain, sizeof drain) > 0) reported = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) reported |= DeliverSdl(event);
  while (XPending(x_) > 0) {
    XEvent xEvent;
    XNextEvent(x_, &xEvent);
    reported |= DeliverX11(xEvent);
  }
  return reported;
}

WPARAM SdlHost::KeysState() const {
  const SDL_Keymod mods = SDL_GetModState();
  return buttons_ | ((mods & KMOD_SHIFT) ? MK_SHIFT : 0) | ((mods & KMOD_CTRL) ? MK_CONTROL : 0);
}

// Handles are looked up again for every event: a report can run window
// procedures that destroy windows, and with them entries of windows_.
bool SdlHost::DeliverSdl(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const HostedWindow* w = FindSdl(event.key.windowID);
      const int key = VirtualKeyOf(event.key.keysym);
      if (!w || key == 0) return false;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0 || key == VK_MENU;
      HostKey(w->handle, key, event.type == SDL_KEYDOWN, alt, event.key.repeat != 0);
      return true;
    }
    case SDL_TEXTINPUT: {
      const HostedWindow* w = FindSdl(event.text.windowID);
      if (!w) return false;
      HostText(w->handle, event.text.text);
      return true;
    }
    case SDL_MOUSEMOTION: {
      const HostedWindow* w = FindSdl(event.motion.windowID);
      if (!w) return false;
      HostMouseMove(w->handle, POINT{event.motion.x, event.motion.y}, KeysState());
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const HostedWindow* w = FindSdl(event.button.windowID);
      if (!w) return false;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      UINT message = 0;
      WPARAM bit = 0;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP, bit = MK_LBUTTON; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP, bit = MK_RBUTTON; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP, bit = MK_MBUTTON; break;
        default: return false;  // side buttons have no message in the subset
      }
      // As on Windows, a button's own bit is in wParam while it is down.
      buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
      HostMouseButton(w->handle, message, POINT{event.button.x, event.button.y}, KeysState());
      return true;
    }
    case SDL_MOUSEWHEEL: {
      const HostedWindow* w = FindSdl(event.wheel.windowID);
      int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (!w || notches == 0) return false;
      int x = 0, y = 0;
      SDL_GetGlobalMouseState(&x, &y);
      HostMouseWheel(w->handle, notches, POINT{x, y}, KeysState());
      return true;
    }
    case SDL_WINDOWEVENT:
      return DeliverWindowEvent(event);
    // SDL sends these on mobile systems only; its X11 driver has no suspend
    // or resume events, which on this host come from logind (host/logind/).
    // The cases stay for drivers that do report them.
    case SDL_APP_WILLENTERBACKGROUND:
      HostPower(true);
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      HostPower(false);
      return true;
    default:
      return false;
  }
}

bool SdlHost::DeliverWindowEvent(const SDL_Event& event) {
  HostedWindow* w = FindSdl(event.window.windowID);
  if (!w) return false;
  const HWND handle = w->handle;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      HostFocus(handle, true);
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      HostFocus(handle, false);
      return true;
    case SDL_WINDOWEVENT_CLOSE:
      HostCloseRequest(handle);
      return true;
    case SDL_WINDOWEVENT_MOVED:
      // Where the client area really is (SDL reads it from the server): a
      // window manager puts its frame where the window asked to be and the
      // client inside it, or the user drags the window.
      if (w->foreignParent) return false;  // inside another program's window; it moves with it
      HostMoved(handle, POINT{event.window.data1, event.window.data2});
      return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // SDL has dropped the window's surface; the next present fetches the
      // new one, of the new size, and may draw into it again.
      w->surface = nullptr;
      w->refused = false;
      return false;
    case SDL_WINDOWEVENT_EXPOSED:
      ShowAgain(*w);  // the last frame at once; the window procedure paints when it gets to it
      HostExposed(handle);
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      // Our own ShowHostWindow(false) hides it too; only someone else's hiding
      // takes the display away.
      if (w->fullScreen && w->visible && !taken_) {
        taken_ = true;
        ++lossCount_;
      }
      return false;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      if (w->fullScreen) taken_ = false;
      return false;
    default:
      return false;
  }
}
