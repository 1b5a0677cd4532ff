// x11_monitors.cpp: the desktop's monitors, and the black windows that cover
// the other monitors while a full-screen window of ours covers the primary.
//
// The monitors are read once at start-up on our own connection: RandR 1.5's
// monitors and Xinerama's screens, of which monitor_layout.cpp chooses (SDL's
// display list misses the monitors of a Xinerama-only server).
//
// A cover is an override-redirect window of our connection: the window
// manager neither frames nor focuses it, so the saver window keeps the focus
// (whose loss would end the saver) and nothing of the desktop shows above it.
// Input on a cover is its owner's, by the owner's rules: keys and buttons as
// they come, pointer positions in the owner's client coordinates.
#include <algorithm>

#include "host/sdl/monitor_layout.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/x11_trap.h"

#include <X11/Xlib.h>  // last: its macros (None, Bool, Status) must not reach our headers
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace {

bool HasRandrMonitors(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

void SdlHost::ReadMonitors() {
  const int screen = DefaultScreen(x_);
  const RECT root{0, 0, DisplayWidth(x_, screen), DisplayHeight(x_, screen)};
  std::vector<ReportedMonitor> randr;
  if (HasRandrMonitors(x_)) {
    int count = 0;
    if (XRRMonitorInfo* list = XRRGetMonitors(x_, RootWindow(x_, screen), True, &count)) {
      for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = list[i];
        randr.push_back(ReportedMonitor{RECT{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
      }
      XRRFreeMonitors(list);
    }
  }
  std::vector<RECT> xinerama;
  int event = 0, error = 0;
  if (XineramaQueryExtension(x_, &event, &error) && XineramaIsActive(x_)) {
    int count = 0;
    if (XineramaScreenInfo* list = XineramaQueryScreens(x_, &count)) {
      for (int i = 0; i < count; ++i) {
        const XineramaScreenInfo& s = list[i];
        xinerama.push_back(RECT{s.x_org, s.y_org, s.x_org + s.width, s.y_org + s.height});
      }
      XFree(list);
    }
  }
  X11RequestsSucceeded(x_);  // a server that lies about its extensions answers with errors: no monitors then
  layout_ = ChooseMonitorLayout(randr, xinerama, root);
}

// The depth a desktop of this X depth is offered at: 24-bit colour comes in
// 32-bit pixels in the usual X visual; an 8-bit desktop stays 8 bits, which
// the device set-up refuses as it would on Windows.
DWORD SdlHost::DesktopDepth() const {
  const int depth = x_ ? DefaultDepth(x_, DefaultScreen(x_)) : 24;
  return depth <= 8 ? 8 : depth <= 16 ? 16 : 32;
}

void SdlHost::CoverOtherMonitors(const HostedWindow& owner) {
  const int screen = DefaultScreen(x_);
  for (std::size_t i = 0; i < layout_.monitors.size(); ++i) {
    if (i == layout_.primary) continue;
    const RECT& r = layout_.monitors[i];
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(x_, screen);
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const ::Window cover = XCreateWindow(x_, RootWindow(x_, screen), r.left, r.top, unsigned(r.right - r.left),
                                         unsigned(r.bottom - r.top), 0, CopyFromParent, InputOutput, CopyFromParent,
                                         CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    if (cursorHidden_) XDefineCursor(x_, cover, BlankCursor());
    if (owner.visible) XMapRaised(x_, cover);
    covers_.push_back(Cover{cover, owner.handle});
  }
  XFlush(x_);
}

void SdlHost::ShowCovers(HWND owner, bool visible) {
  for (const Cover& c : covers_) {
    if (c.owner != owner) continue;
    if (visible) {
      XMapRaised(x_, c.xWindow);
    } else {
      XUnmapWindow(x_, c.xWindow);
    }
  }
  XFlush(x_);
}

void SdlHost::RemoveCovers(HWND owner) {
  const auto mine = [owner](const Cover& c) { return c.owner == owner; };
  for (const Cover& c : covers_)
    if (mine(c)) XDestroyWindow(x_, c.xWindow);
  std::erase_if(covers_, mine);
  XFlush(x_);
}

const SdlHost::Cover* SdlHost::FindCover(unsigned long xWindow) const {
  for (const Cover& c : covers_)
    if (c.xWindow == xWindow) return &c;
  return nullptr;
}

void SdlHost::SetCoversCursor(bool visible) {
  if (!x_) return;
  for (const Cover& c : covers_) {
    if (visible) {
      XUndefineCursor(x_, c.xWindow);
    } else {
      XDefineCursor(x_, c.xWindow, BlankCursor());
    }
  }
  XFlush(x_);
}

unsigned long SdlHost::BlankCursor() {
  if (blankCursor_) return blankCursor_;
  const ::Window root = DefaultRootWindow(x_);
  const char nothing = 0;
  const Pixmap pixmap = XCreateBitmapFromData(x_, root, &nothing, 1, 1);
  XColor black{};
  blankCursor_ = XCreatePixmapCursor(x_, pixmap, pixmap, &black, &black, 0, 0);
  XFreePixmap(x_, pixmap);
  return blankCursor_;
}
