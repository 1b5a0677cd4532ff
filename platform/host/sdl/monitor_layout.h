// monitor_layout.h: which monitors the desktop has, from what the X server
// reports. RandR 1.5 lists monitors with a primary one; Xinerama lists screens
// (Xephyr +xinerama reports its monitors there alone, while its RandR knows
// only the first). The longer list wins, RandR on a tie; clones (two outputs
// showing the same area) count once; with neither, the root window is the
// one monitor.
//
// Depends on: <windows.h> (RECT) only, so it is tested without a display.
// Not here: asking the server (x11_monitors.cpp), monitors that come and go
// while the saver runs (the layout is read once at start-up).
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

struct ReportedMonitor {
  RECT rect;     // root pixels
  bool primary;  // RandR's primary flag (Xinerama has none: its first screen is taken)
};

struct MonitorLayout {
  std::vector<RECT> monitors;  // never empty; clipped to the root
  std::size_t primary;         // index into monitors
  RECT desktop;                // the root window: every monitor together, from (0, 0)
};

MonitorLayout ChooseMonitorLayout(const std::vector<ReportedMonitor>& randr, const std::vector<RECT>& xinerama,
                                  const RECT& root);
