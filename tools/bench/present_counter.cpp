// present_counter.cpp: quorvellan-present-counter WINDOW SECONDS [--verbose],
// the presents another client makes into the X window WINDOW, counted from
// outside that client with the DAMAGE extension, so that nothing is added to
// the process measured. One present can reach the server as several requests
// (an image larger than a request is sent in strips), each damaging part of
// the window: damage within kSameFrameMs of the previous damage, by the
// server's clock, belongs to the same present. Prints "presents P seconds S
// area A" (S as counted), A being the damaged area over the window's area
// (about P when every present covers the window), after SECONDS; --verbose
// also prints every event. Exit 1, with the reason on stderr, without a
// display, the extension or the window.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned long kSameFrameMs = 4;  // strips of one image come back to back; presents 1/60 s apart

bool windowGone = false;

int IgnoreError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) windowGone = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--verbose") != 0)) {
    std::fprintf(stderr, "usage: %s WINDOW SECONDS [--verbose]\n", argv[0]);
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const double seconds = std::atof(argv[2]);
  const bool verbose = argc == 4;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "%s: the X server has no DAMAGE extension\n", argv[0]);
    return 1;
  }
  XSetErrorHandler(IgnoreError);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 || attributes.height <= 0) {
    std::fprintf(stderr, "%s: no window 0x%lx\n", argv[0], window);
    return 1;
  }
  const double windowArea = static_cast<double>(attributes.width) * attributes.height;
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  if (windowGone) {
    std::fprintf(stderr, "%s: window 0x%lx went away\n", argv[0], window);
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const Clock::time_point end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  long presents = 0;
  double area = 0;
  bool any = false;
  unsigned long lastTime = 0;
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != eventBase + XDamageNotify) continue;
      const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (!any || notify.timestamp - lastTime > kSameFrameMs) ++presents;
      any = true;
      lastTime = notify.timestamp;
      area += static_cast<double>(notify.area.width) * notify.area.height;
      if (verbose)
        std::printf("%lu %dx%d+%d+%d\n", notify.timestamp, notify.area.width, notify.area.height, notify.area.x,
                    notify.area.y);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(left > 0 ? left : 0) + 1);
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  std::printf("presents %ld seconds %.3f area %.1f\n", presents, elapsed, area / windowArea);
  return 0;
}
