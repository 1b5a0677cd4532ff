// monitor_layout.cpp: the monitors of the desktop from the server's two lists
// (see monitor_layout.h).
#include "host/sdl/monitor_layout.h"

#include <algorithm>

#include "common/rect_helpers.h"

namespace {

// The monitors of one list that show something of the root, each area once.
std::vector<ReportedMonitor> Usable(const std::vector<ReportedMonitor>& reported, const RECT& root) {
  std::vector<ReportedMonitor> usable;
  for (const ReportedMonitor& m : reported) {
    const RECT r = IntersectRects(m.rect, root);
    if (RectIsEmpty(r)) continue;
    auto same = std::find_if(usable.begin(), usable.end(), [&](const ReportedMonitor& u) { return SameRect(u.rect, r); });
    if (same == usable.end()) {
      usable.push_back(ReportedMonitor{r, m.primary});
    } else {
      same->primary |= m.primary;  // a clone of the primary is the primary
    }
  }
  return usable;
}

}  // namespace

MonitorLayout ChooseMonitorLayout(const std::vector<ReportedMonitor>& randr, const std::vector<RECT>& xinerama,
                                  const RECT& root) {
  std::vector<ReportedMonitor> screens;
  for (const RECT& r : xinerama) screens.push_back(ReportedMonitor{r, false});
  const std::vector<ReportedMonitor> fromRandr = Usable(randr, root), fromXinerama = Usable(screens, root);
  const std::vector<ReportedMonitor>& chosen = fromXinerama.size() > fromRandr.size() ? fromXinerama : fromRandr;

  MonitorLayout layout{{}, 0, root};
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    layout.monitors.push_back(chosen[i].rect);
    if (chosen[i].primary && !chosen[layout.primary].primary) layout.primary = i;
  }
  if (layout.monitors.empty()) layout.monitors.push_back(root);
  return layout;
}
