// x11_test_helper.cpp: the other X client of the end-to-end test.
//
//   x11_test_helper parent [X Y [W H]]
//                               maps a plain white window (400x300 at 50, 50 unless told), prints
//                               its id (0x...) and keeps it until killed: the server then destroys it
//   x11_test_helper close XID   asks window XID to close, as a window manager's close box does
//                               (WM_PROTOCOLS / WM_DELETE_WINDOW)
//   x11_test_helper panel       maps a desktop panel: a dock (_NET_WM_WINDOW_TYPE_DOCK) along the
//                               screen's bottom edge, kPanelHeight pixels high, in kPanelColour,
//                               that reserves its strip (_NET_WM_STRUT_PARTIAL); prints its id and
//                               keeps it until killed. A full-screen window must cover it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPanelHeight = 24;
// 254, 1, 253: no pixel of a 16-bit frame widened to 24 bits has it (5- and
// 6-bit channels widen to 255 or 247 and to 0 or 4), so the saver's picture
// never shows it by chance.
constexpr unsigned long kPanelColour = 0xFE01FD;

// Waits until the window manager (or, without one, the server) has mapped it.
void MapAndWait(Display* display, Window window) {
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.window == window) break;
  }
}

int MakePanel(Display* display) {
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, height - kPanelHeight,
                                            unsigned(width), kPanelHeight, 0, kPanelColour, kPanelColour);
  XStoreName(display, window, "quorvellan test panel");
  const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
  // left, right, top, bottom, then the start and end of each edge's strip
  const long strut[12] = {0, 0, 0, kPanelHeight, 0, 0, 0, 0, 0, 0, 0, width - 1};
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
  // A panel sits where it asks to, whoever places other windows.
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = 0, hints.y = height - kPanelHeight, hints.width = width, hints.height = kPanelHeight;
  XSetWMNormalHints(display, window, &hints);
  MapAndWait(display, window);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  for (XEvent event;;) XNextEvent(display, &event);
}

int MakeParent(Display* display, int x, int y, unsigned width, unsigned height) {
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 0,
                                            BlackPixel(display, screen), WhitePixel(display, screen));
  // Where it was asked to be, also under a window manager that places windows itself.
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = x, hints.y = y, hints.width = int(width), hints.height = int(height);
  XSetWMNormalHints(display, window, &hints);
  XStoreName(display, window, "quorvellan test parent");
  MapAndWait(display, window);  // mapped before the id is told, so that children show at once
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  for (XEvent event;;) XNextEvent(display, &event);
}

int AskToClose(Display* display, Window window) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &message);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_test_helper: cannot open the display\n");
    return 2;
  }
  if ((argc == 2 || argc == 4 || argc == 6) && std::strcmp(argv[1], "parent") == 0) {
    const int x = argc > 2 ? std::atoi(argv[2]) : 50, y = argc > 2 ? std::atoi(argv[3]) : 50;
    const int width = argc > 4 ? std::atoi(argv[4]) : 400, height = argc > 4 ? std::atoi(argv[5]) : 300;
    if (width > 0 && height > 0) return MakeParent(display, x, y, unsigned(width), unsigned(height));
  }
  if (argc == 2 && std::strcmp(argv[1], "panel") == 0) return MakePanel(display);
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) return AskToClose(display, std::strtoul(argv[2], nullptr, 0));
  std::fprintf(stderr, "usage: x11_test_helper parent [X Y [W H]] | panel | close XID\n");
  return 2;
}
