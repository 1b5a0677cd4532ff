// x11_test_helper.cpp: the other X client of the end-to-end test.
//
//   x11_test_helper parent [X Y [W H]]
//                               maps a plain white window (400x300 at 50, 50 unless told), prints
//                               its id (0x...) and keeps it until killed: the server then destroys it
//   x11_test_helper close XID   asks window XID to close, as a window manager's close box does
//                               (WM_PROTOCOLS / WM_DELETE_WINDOW)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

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
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {  // mapped before the id is told, so that children show at once
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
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
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) return AskToClose(display, std::strtoul(argv[2], nullptr, 0));
  std::fprintf(stderr, "usage: x11_test_helper parent [X Y [W H]] | close XID\n");
  return 2;
}
