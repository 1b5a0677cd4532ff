// x11_foreign.cpp: our own Xlib connection and the windows of other programs
// on it. A window handle named on the command line (the preview parent) is an
// X11 window id. A child inside it is an X window we make on our connection
// and hand to SDL (SDL_CreateWindowFrom) so that its window surface shows there,
// moved into the parent only once SDL has set it up (CreateForeignChild);
// SDL selects no input on a window it did not make, so the child's input,
// exposes and the parent's end are read here, from our connection. The child
// follows nothing: no resize tracking, no move with the parent's contents.
#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/sdl/sdl_host.h"
#include "host/sdl/x11_trap.h"
#include "win32/window_system.h"

#include <X11/Xlib.h>  // last: its macros (None, Bool, Status) must not reach our headers
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

// The one record the handlers need: Xlib passes handlers no context.
struct X11ErrorTrap {
  Display* own;                        // our connection: errors on it are noted, never fatal
  XErrorHandler previous;              // the handler before ours (Xlib's, or GDK's once claimed), for the rest
  XIOErrorHandler previousLost;        // the same for a lost connection, given back by RemoveX11Trap
  unsigned char lastError;             // error_code of the last error on `own`, 0 when none
  std::vector<unsigned long> fragile;  // windows that vanish without our say
};
X11ErrorTrap theX11ErrorTrap{};
std::vector<Display*> theQuietX11Connections;  // AddQuietX11Connection's; outlive the trap

int NoteX11Error(Display* display, XErrorEvent* error) {
  X11ErrorTrap& trap = theX11ErrorTrap;
  if (display == trap.own) {
    trap.lastError = error->error_code;
    return 0;
  }
  if (std::find(trap.fragile.begin(), trap.fragile.end(), error->resourceid) != trap.fragile.end()) return 0;
  if (std::find(theQuietX11Connections.begin(), theQuietX11Connections.end(), display) !=
      theQuietX11Connections.end())
    return 0;
  return trap.previous ? trap.previous(display, error) : 0;
}

// Whichever connection broke (ours, SDL's, GDK's), the process cannot go on:
// every backend it has stands on the X server. Xlib ends the process itself
// if this returns; nothing that talks to the server can run any more, so
// neither can the exit handlers: the one line, and out.
[[noreturn]] int EndOnLostX11Connection(Display*) {
  static constexpr char kLine[] = "quorvellan: the connection to the X server was lost\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  _exit(255);
}

// VK_* codes of the keys a child window may get; 0 for others.
int VirtualKeyOfKeysym(KeySym key) {
  if (key >= XK_a && key <= XK_z) return 'A' + int(key - XK_a);
  if (key >= XK_A && key <= XK_Z) return 'A' + int(key - XK_A);
  if (key >= XK_0 && key <= XK_9) return '0' + int(key - XK_0);
  if (key >= XK_F1 && key <= XK_F24) return VK_F1 + int(key - XK_F1);
  switch (key) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: return VK_TAB;
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return VK_MENU;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    default: return 0;
  }
}

WPARAM KeysOfState(unsigned int state) {
  return ((state & Button1Mask) ? MK_LBUTTON : 0) | ((state & Button3Mask) ? MK_RBUTTON : 0) |
         ((state & Button2Mask) ? MK_MBUTTON : 0) | ((state & ShiftMask) ? MK_SHIFT : 0) |
         ((state & ControlMask) ? MK_CONTROL : 0);
}

}  // namespace

void InstallX11Trap(Display* own) {
  theX11ErrorTrap.own = own;
  theX11ErrorTrap.lastError = 0;
  theX11ErrorTrap.previous = XSetErrorHandler(NoteX11Error);
  theX11ErrorTrap.previousLost = XSetIOErrorHandler(EndOnLostX11Connection);
}

void ClaimX11Trap() {
  X11ErrorTrap& trap = theX11ErrorTrap;
  if (!trap.own) return;
  // Twice in a row must not make ours its own predecessor.
  if (const XErrorHandler before = XSetErrorHandler(NoteX11Error); before != NoteX11Error) trap.previous = before;
  XSetIOErrorHandler(EndOnLostX11Connection);  // GDK's would end the process with 1
}

void RemoveX11Trap() {
  XSetErrorHandler(theX11ErrorTrap.previous);
  XSetIOErrorHandler(theX11ErrorTrap.previousLost);
  theX11ErrorTrap = X11ErrorTrap{};
}

void AddQuietX11Connection(Display* connection) {
  if (std::find(theQuietX11Connections.begin(), theQuietX11Connections.end(), connection) ==
      theQuietX11Connections.end())
    theQuietX11Connections.push_back(connection);
}

void AddFragileX11Window(unsigned long window) { theX11ErrorTrap.fragile.push_back(window); }

void RemoveFragileX11Window(unsigned long window) {
  auto& fragile = theX11ErrorTrap.fragile;
  auto it = std::find(fragile.begin(), fragile.end(), window);
  if (it != fragile.end()) fragile.erase(it);  // one entry per use: a parent may hold several children
}

bool X11RequestsSucceeded(Display* own) {
  XSync(own, False);
  const bool ok = theX11ErrorTrap.lastError == 0;
  theX11ErrorTrap.lastError = 0;
  return ok;
}

bool SdlHost::OpenX11() {
  x_ = XOpenDisplay(nullptr);
  if (!x_) {
    std::fprintf(stderr, "quorvellan: cannot open the display: Xlib cannot connect to %s\n", XDisplayName(nullptr));
    return false;
  }
  InstallX11Trap(x_);
  windowTagAtom_ = XInternAtom(x_, "_QUORVELLAN_WINDOW", False);
  utf8Atom_ = XInternAtom(x_, "UTF8_STRING", False);
  pidAtom_ = XInternAtom(x_, "_NET_WM_PID", False);
  activeAtom_ = XInternAtom(x_, "_NET_ACTIVE_WINDOW", False);
  return true;
}

void SdlHost::CloseX11() {
  if (!x_) return;
  if (blankCursor_) XFreeCursor(x_, blankCursor_);
  blankCursor_ = 0;
  if (claimWindow_) XDestroyWindow(x_, claimWindow_);  // its claims go with it
  claimWindow_ = 0;
  RemoveX11Trap();
  XCloseDisplay(x_);
  x_ = nullptr;
}

bool SdlHost::ForeignWindowExists(DWORD foreignWindow) {
  if (!x_ || foreignWindow == 0) return false;
  XWindowAttributes attributes;
  X11RequestsSucceeded(x_);  // start from a clean slate
  const Status got = XGetWindowAttributes(x_, foreignWindow, &attributes);
  return X11RequestsSucceeded(x_) && got != 0;
}

bool SdlHost::ForeignClientRect(DWORD foreignWindow, RECT& clientRect, POINT& screenOrigin) {
  if (!x_ || foreignWindow == 0) return false;
  XWindowAttributes attributes;
  X11RequestsSucceeded(x_);
  if (!XGetWindowAttributes(x_, foreignWindow, &attributes) || !X11RequestsSucceeded(x_)) return false;
  int x = 0, y = 0;
  ::Window child = 0;
  if (!XTranslateCoordinates(x_, foreignWindow, attributes.root, 0, 0, &x, &y, &child) || !X11RequestsSucceeded(x_))
    return false;
  clientRect = RECT{0, 0, attributes.width, attributes.height};
  screenOrigin = POINT{x, y};
  return true;
}

// The foreign parent can go at any moment, and its children with it; SDL
// reads the window it is handed (its attributes, its visual) and takes the
// answers on trust, so a window that vanished under it in SDL_CreateWindowFrom
// was a crash (making its window surface later asks the server nothing: its
// requests about a window that went only earn errors, which the trap drops). So SDL gets a child of the root
// that only we destroy, unmapped and left alone by window managers
// (override-redirect), and it goes into the parent only once SDL has done
// with it (PlaceForeignChild). The parent's end before that fails the
// creation; after it, the child goes with the parent, which is reported as
// the parent's end.
bool SdlHost::CreateForeignChild(const HostWindowRequest& request, HostedWindow& made) {
  const ::Window parent = request.foreignParent;
  XWindowAttributes attributes;
  X11RequestsSucceeded(x_);
  if (!XGetWindowAttributes(x_, parent, &attributes) || !X11RequestsSucceeded(x_)) {
    std::fprintf(stderr, "quorvellan: the parent window 0x%lx does not exist\n", parent);
    return false;
  }
  const RECT& r = request.rect;
  XSetWindowAttributes own{};
  own.background_pixel = BlackPixel(x_, DefaultScreen(x_));
  own.border_pixel = 0;
  own.override_redirect = True;  // also inside the root window (/p of the root), where a manager would frame it
  own.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   PointerMotionMask | FocusChangeMask | StructureNotifyMask;
  const ::Window child = XCreateWindow(
      x_, DefaultRootWindow(x_), r.left, r.top, unsigned(std::max<LONG>(r.right - r.left, 1)),
      unsigned(std::max<LONG>(r.bottom - r.top, 1)), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixel | CWBorderPixel | CWOverrideRedirect | CWEventMask, &own);
  made.xWindow = child;
  made.foreignParent = parent;
  if (!X11RequestsSucceeded(x_)) {
    std::fprintf(stderr, "quorvellan: cannot make the window to put inside the parent window 0x%lx\n", parent);
    XDestroyWindow(x_, child);
    X11RequestsSucceeded(x_);
    return false;
  }
  // Fragile from here to DestroyForeignChild, though only the parent can take it away.
  AddFragileX11Window(parent);
  AddFragileX11Window(child);
  made.sdl = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(child)));
  if (!made.sdl) {
    std::fprintf(stderr, "quorvellan: cannot draw into the parent window 0x%lx: %s\n", parent, SDL_GetError());
    HostedWindow undone = made;
    DestroyForeignChild(undone);
    return false;
  }
  made.sdlId = SDL_GetWindowID(made.sdl);
  return true;
}

// SDL has had the answers to all it asked about the child while the child
// was ours alone (SyncSdlConnection waited for them); what it sends later
// about a child that went with its parent only earns errors, which the trap
// drops.
bool SdlHost::PlaceForeignChild(const HostWindowRequest& request, HostedWindow& made) {
  const ::Window parent = made.foreignParent, child = made.xWindow;
  // The parent's end (DestroyNotify) comes by its StructureNotifyMask; its
  // children's ends by SubstructureNotifyMask. Other clients' selections on
  // it are not disturbed: each client has its own mask.
  XSelectInput(x_, parent, StructureNotifyMask | SubstructureNotifyMask);
  XReparentWindow(x_, child, parent, request.rect.left, request.rect.top);
  if (request.visible) XMapWindow(x_, child);
  if (X11RequestsSucceeded(x_)) return true;
  std::fprintf(stderr, "quorvellan: the parent window 0x%lx is gone\n", parent);
  return false;  // the caller undoes the child (DestroyForeignChild)
}

// Also undoes a half-made child (CreateHostWindow's failure paths), which
// windows_ does not hold.
void SdlHost::DestroyForeignChild(HostedWindow& w) {
  const ::Window child = w.xWindow, parent = w.foreignParent;
  if (Find(w.handle) == &w) {
    Forget(w.handle);  // `w` ends here
  } else {
    if (w.sdl) SDL_DestroyWindow(w.sdl);
  }
  XDestroyWindow(x_, child);
  bool parentWatched = false;
  for (const HostedWindow& other : windows_) parentWatched |= other.foreignParent == parent;
  if (!parentWatched) XSelectInput(x_, parent, NoEventMask);
  X11RequestsSucceeded(x_);          // errors about a parent that is gone are expected here
  if (sdlX_) XSync(sdlX_, False);  // SDL's last requests about the child have had their answers
  RemoveFragileX11Window(child);
  RemoveFragileX11Window(parent);
}

void SdlHost::ShowForeignChild(HostedWindow& w, bool visible) {
  if (visible) {
    XMapWindow(x_, w.xWindow);
  } else {
    XUnmapWindow(x_, w.xWindow);
  }
  XFlush(x_);
}

// The window system destroys the child when told, which changes windows_:
// the children are gathered first and told of one by one.
bool SdlHost::ReportParentGone(unsigned long xWindow) {
  std::vector<HWND> orphans;
  for (HostedWindow& w : windows_) {
    if (w.foreignParent && !w.parentGone && (w.foreignParent == xWindow || w.xWindow == xWindow)) {
      w.parentGone = true;
      orphans.push_back(w.handle);
    }
  }
  for (HWND orphan : orphans) HostForeignParentGone(orphan);
  return !orphans.empty();
}

bool SdlHost::DeliverX11(XEvent& event) {
  if (event.type == DestroyNotify) return ReportParentGone(event.xdestroywindow.window);
  // A cover's input is its owner's (x11_monitors.cpp); its pointer positions
  // are turned into the owner's client coordinates.
  const Cover* cover = FindCover(event.xany.window);
  const HostedWindow* w = cover ? nullptr : FindX(event.xany.window);
  if (!cover && (!w || w->parentGone)) return false;
  const HWND handle = cover ? cover->owner : w->handle;
  const auto client = [&](int x, int y, int rootX, int rootY) {
    if (!cover) return POINT{x, y};
    POINT p{rootX, rootY};
    ScreenToClient(handle, &p);
    return p;
  };
  switch (event.type) {
    case Expose:
      if (cover || event.xexpose.count != 0) return false;  // a cover is the server's black; more exposes follow
      ShowAgain(*Find(handle));
      HostExposed(handle);
      return true;
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = event.xbutton;
      const bool down = event.type == ButtonPress;
      const POINT at = client(b.x, b.y, b.x_root, b.y_root);
      // X's state is from before the event; the button's own bit follows it.
      WPARAM keys = KeysOfState(b.state);
      switch (b.button) {
        case Button1: keys = down ? keys | MK_LBUTTON : keys & ~MK_LBUTTON; break;
        case Button2: keys = down ? keys | MK_MBUTTON : keys & ~MK_MBUTTON; break;
        case Button3: keys = down ? keys | MK_RBUTTON : keys & ~MK_RBUTTON; break;
        default: break;
      }
      switch (b.button) {
        case Button1: HostMouseButton(handle, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, at, keys); return true;
        case Button2: HostMouseButton(handle, down ? WM_MBUTTONDOWN : WM_MBUTTONUP, at, keys); return true;
        case Button3: HostMouseButton(handle, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, at, keys); return true;
        case Button4:
        case Button5:
          if (!down) return false;  // a wheel notch is a press and its release
          HostMouseWheel(handle, b.button == Button4 ? 1 : -1, POINT{b.x_root, b.y_root}, keys);
          return true;
        default: return false;
      }
    }
    case MotionNotify: {
      const XMotionEvent& m = event.xmotion;
      HostMouseMove(handle, client(m.x, m.y, m.x_root, m.y_root), KeysOfState(m.state));
      return true;
    }
    case KeyPress:
    case KeyRelease: {
      XKeyEvent& k = event.xkey;
      const int key = VirtualKeyOfKeysym(XLookupKeysym(&k, 0));
      if (key == 0) return false;
      // FIXME: auto-repeat is not told apart here (X sends it as release and
      // press pairs); a child inside a foreign window rarely has the focus.
      HostKey(handle, key, event.type == KeyPress, (k.state & Mod1Mask) != 0 || key == VK_MENU, false);
      // The core protocol's text is Latin-1; only its ASCII part is UTF-8 as it stands.
      char text[8] = {};
      if (event.type == KeyPress && XLookupString(&k, text, sizeof text - 1, nullptr, nullptr) == 1 &&
          text[0] >= 0x20 && text[0] < 0x7F) {
        HostText(handle, text);
      }
      return true;
    }
    case FocusIn:
    case FocusOut:
      if (cover || event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
          event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
        return false;  // the focus did not really move to or from this window
      HostFocus(handle, event.type == FocusIn);
      return true;
    default:
      return false;
  }
}

bool SdlHost::QueryPointer(POINT& screenPoint) {
  if (!x_) return false;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  if (!XQueryPointer(x_, DefaultRootWindow(x_), &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons))
    return false;  // the pointer is on another screen
  screenPoint = POINT{rootX, rootY};
  return true;
}

// The name our own connection was opened with, so that OpenGL's connection
// reaches the same server and screen.
const char* SdlHost::X11DisplayName() { return x_ ? DisplayString(x_) : nullptr; }

void SdlHost::KeepX11ErrorsQuiet(_XDisplay* connection) {
  if (connection) AddQuietX11Connection(connection);
}
