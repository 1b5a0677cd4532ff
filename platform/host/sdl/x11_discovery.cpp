// x11_discovery.cpp: finding our windows from another process, what the
// window manager makes of them (their icon, where it places them), and the
// foreground as the window manager sees it.
//
// Each top-level window of ours carries _QUORVELLAN_WINDOW (UTF8_STRING,
// "className\ncaption") and _NET_WM_PID. FindOtherProcessWindow walks the
// root's tree a few levels down, since window managers put each client
// inside frames of their own, and takes the first tagged window of another
// process whose class and caption match (case-insensitively, as FindWindowA
// compares them; a null caption matches any).
//
// A search for a class and caption also claims the pair for this process
// when no other process holds it, so that of two processes that start
// together (two /s within milliseconds) only one goes on to make the window
// the other looks for: both would otherwise find none and both make one. The
// claim is an X selection named after the pair, tested and taken under a
// server grab; an unmapped window of ours holds it until our window of that
// class and caption is made, which then holds it itself. The server drops a
// claim when its holder goes, so a process that ends, or a saver window
// that closes, frees the pair.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/sdl/sdl_host.h"
#include "host/sdl/x11_trap.h"

#include <X11/Xatom.h>  // last: Xlib's macros (None, Bool, Status) must not reach our headers
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Root -> frame -> (decoration) -> client covers the common window managers.
constexpr int kSearchDepth = 4;
constexpr long kLongestTag = 4096;  // in 32-bit units, as XGetWindowProperty counts

bool SameText(const char* a, std::size_t aLength, const char* b) {
  return aLength == std::strlen(b) && strncasecmp(a, b, aLength) == 0;
}

}  // namespace

void SdlHost::TagWindow(const HostedWindow& w, const char* className, const char* caption) {
  if (!x_ || !w.xWindow) return;
  std::string tag = className ? className : "";
  tag += '\n';
  tag += caption ? caption : "";
  XChangeProperty(x_, w.xWindow, windowTagAtom_, utf8Atom_, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(tag.data()), int(tag.size()));
  const long pid = long(getpid());  // format 32 properties travel as longs in Xlib
  XChangeProperty(x_, w.xWindow, pidAtom_, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  X11RequestsSucceeded(x_);  // so that another process finds it as soon as we return
}

// _NET_WM_ICON: for each image its width, its height and its pixels, each a
// 32-bit ARGB value in a long, as Xlib carries format 32 properties.
void SdlHost::SetWindowIcon(const HostedWindow& w, const HostIconImage* icons, DWORD iconCount) {
  if (!x_ || !w.xWindow || !icons || iconCount == 0) return;
  std::vector<long> data;
  for (DWORD i = 0; i < iconCount; ++i) {
    const HostIconImage& icon = icons[i];
    if (icon.width <= 0 || icon.height <= 0 || !icon.pixels) continue;
    data.push_back(icon.width);
    data.push_back(icon.height);
    for (int p = 0; p < icon.width * icon.height; ++p) data.push_back(long(icon.pixels[p]));
  }
  if (data.empty()) return;
  XChangeProperty(x_, w.xWindow, XInternAtom(x_, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  XFlush(x_);
}

// A window manager places a window by its gravity: the default (north-west)
// puts the frame's corner where the window was asked to be. Our rectangle is
// the client area, the frame outside it, which static gravity says.
void SdlHost::KeepClientWhereAsked(const HostedWindow& w) {
  if (!x_ || !w.xWindow) return;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  if (!XGetWMNormalHints(x_, w.xWindow, hints, &supplied)) hints->flags = 0;
  hints->flags |= PWinGravity;
  hints->win_gravity = StaticGravity;
  XSetWMNormalHints(x_, w.xWindow, hints);
  XFree(hints);
  X11RequestsSucceeded(x_);  // set before the window is first shown
}

// A full-screen window is a borderless window of the primary monitor's size
// that asks the window manager, before it is first shown, to keep it in the
// full-screen state (over panels) on its monitor; with no manager it covers
// the monitor as it is. SDL's own full-screen state is not used: taking a
// window out of it, as SDL does on destroying one, waits for the window
// manager to answer, and without one it waits about 100 ms for nothing.
void SdlHost::AskForFullScreen(const HostedWindow& w) {
  if (!x_ || !w.xWindow) return;
  const Atom state = XInternAtom(x_, "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(x_, "_NET_WM_STATE_FULLSCREEN", False);
  std::vector<long> states;  // what SDL has asked for already (above others, for a topmost window)
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x_, w.xWindow, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    states.assign(atoms, atoms + count);
  }
  if (data) XFree(data);
  if (std::find(states.begin(), states.end(), long(fullScreen)) == states.end()) states.push_back(long(fullScreen));
  XChangeProperty(x_, w.xWindow, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(states.data()),
                  int(states.size()));
  X11RequestsSucceeded(x_);  // set before the window is first shown
}

namespace {

std::string LowerAscii(const char* text) {
  std::string lower = text ? text : "";
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower;
}

}  // namespace

unsigned long SdlHost::ClaimAtom(const char* className, const char* caption) {
  const std::string name = "_QUORVELLAN_CLAIM " + LowerAscii(className) + "\n" + LowerAscii(caption);
  return XInternAtom(x_, name.c_str(), False);
}

DWORD SdlHost::ClaimOrFindHolder(const char* className, const char* caption) {
  const Atom claim = ClaimAtom(className, caption);
  if (!claimWindow_) {
    XSetWindowAttributes attributes{};
    claimWindow_ = XCreateWindow(x_, DefaultRootWindow(x_), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                                 &attributes);
  }
  XGrabServer(x_);
  const ::Window holder = XGetSelectionOwner(x_, claim);
  if (holder == 0) XSetSelectionOwner(x_, claim, claimWindow_, CurrentTime);
  XUngrabServer(x_);
  X11RequestsSucceeded(x_);
  if (holder == 0 || holder == claimWindow_ || FindX(holder)) return 0;  // ours, or nobody's until now
  return DWORD(holder);
}

void SdlHost::HoldClaim(const HostedWindow& w, const char* className, const char* caption) {
  if (!x_ || !w.xWindow || !caption) return;
  const Atom claim = ClaimAtom(className, caption);
  if (!claimWindow_ || XGetSelectionOwner(x_, claim) != claimWindow_) return;  // not ours to pass on
  XSetSelectionOwner(x_, claim, w.xWindow, CurrentTime);
  X11RequestsSucceeded(x_);
}

DWORD SdlHost::FindOtherProcessWindow(const char* className, const char* caption) {
  if (!x_ || !className) return 0;
  if (caption) {
    if (const DWORD holder = ClaimOrFindHolder(className, caption)) return holder;
  }
  const long ourPid = long(getpid());
  // Depth-first over an explicit stack of (window, depth).
  std::vector<std::pair<::Window, int>> pending{{DefaultRootWindow(x_), 0}};
  while (!pending.empty()) {
    const auto [window, depth] = pending.back();
    pending.pop_back();
    if (depth > 0 && !FindX(window)) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(x_, window, windowTagAtom_, 0, kLongestTag, False, utf8Atom_, &type, &format, &count,
                             &after, &data) == Success &&
          data && format == 8) {
        const char* text = reinterpret_cast<const char*>(data);
        const char* newline = static_cast<const char*>(std::memchr(text, '\n', count));
        const bool match = newline && SameText(text, std::size_t(newline - text), className) &&
                           (!caption || SameText(newline + 1, count - std::size_t(newline + 1 - text), caption));
        XFree(data);
        data = nullptr;
        if (match) {
          long pid = 0;
          if (XGetWindowProperty(x_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                 &data) == Success &&
              data && format == 32 && count == 1) {
            pid = *reinterpret_cast<const long*>(data);
          }
          if (data) XFree(data);
          if (pid != ourPid) {
            X11RequestsSucceeded(x_);  // windows that vanished during the walk leave errors behind
            return DWORD(window);
          }
          continue;
        }
      } else if (data) {
        XFree(data);
      }
    }
    if (depth >= kSearchDepth) continue;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int childCount = 0;
    if (!XQueryTree(x_, window, &root, &parent, &children, &childCount)) continue;
    for (unsigned int i = childCount; i-- > 0;) pending.emplace_back(children[i], depth + 1);  // top of the stack first
    if (children) XFree(children);
  }
  X11RequestsSucceeded(x_);
  return 0;
}

// _NET_ACTIVE_WINDOW asks the window manager, which may refuse; XRaiseWindow
// covers a display without one (and is harmless under one).
bool SdlHost::ActivateForeign(unsigned long xWindow) {
  if (!x_ || xWindow == 0) return false;
  const ::Window root = DefaultRootWindow(x_);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = xWindow;
  message.xclient.message_type = activeAtom_;
  message.xclient.format = 32;
  message.xclient.data.l[0] = 2;  // the request comes from a pager: the user's own wish, not an application's
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(x_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XRaiseWindow(x_, xWindow);
  return X11RequestsSucceeded(x_);
}

unsigned long SdlHost::ActiveX11Window() {
  if (!x_) return 0;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long active = 0;
  if (XGetWindowProperty(x_, DefaultRootWindow(x_), activeAtom_, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32 && count == 1) {
    active = *reinterpret_cast<const unsigned long*>(data);
  }
  if (data) XFree(data);
  return active;
}
