// monitor_layout_test.cpp: which monitors the SDL host sees in what the X
// server reports (RandR 1.5 monitors with a primary flag, Xinerama screens).
#include <gtest/gtest.h>

#include <vector>

#include "host/sdl/monitor_layout.h"

namespace {

// Right and bottom are exclusive, so kLeft and kRight meet at x = 1920 without overlapping and
// together fill kRoot exactly.
constexpr RECT kRoot{0, 0, 3840, 1080};
constexpr RECT kLeft{0, 0, 1920, 1080};
constexpr RECT kRight{1920, 0, 3840, 1080};

// RECT has no operator==; as vectors, two rectangles can be compared by EXPECT_EQ, which also
// prints all four numbers on a mismatch.
std::vector<LONG> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(MonitorLayout, TakesTheLongerListAndItsPrimary) {
  struct Row {
    const char* what;
    std::vector<ReportedMonitor> randr;
    std::vector<RECT> xinerama;
    // Order counts, since the loop compares index by index: the Xinerama-only row expects kRight
    // before kLeft, as reported.
    std::vector<RECT> monitors;
    // An index into `monitors`, not `randr`: in the clone row the flag is on entry 2, but the
    // merged list has it at 1.
    std::size_t primary;
  } rows[] = {
      {"two outputs, the right one primary", {{kLeft, false}, {kRight, true}}, {kLeft, kRight}, {kLeft, kRight}, 1},
      {"Xephyr +xinerama: RandR knows the first screen alone", {{kLeft, false}}, {kLeft, kRight}, {kLeft, kRight}, 0},
      {"Xinerama only: its first screen is the primary", {}, {kRight, kLeft}, {kRight, kLeft}, 0},
      {"a clone of the primary counts once, as the primary",
       {{kLeft, false}, {kRight, false}, {kRight, true}},
       {},
       {kLeft, kRight},
       1},
      {"neither list: the root is the one monitor", {}, {}, {kRoot}, 0},
      {"RandR with no primary flag: its first", {{kRight, false}, {kLeft, false}}, {}, {kRight, kLeft}, 0},
      {"parts off the root are cut, monitors off it dropped",
       {{RECT{3000, 0, 4000, 1080}, true}, {RECT{4000, 0, 5000, 1080}, false}, {kLeft, false}},
       {},
       {RECT{3000, 0, 3840, 1080}, kLeft},
       0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const MonitorLayout layout = ChooseMonitorLayout(r.randr, r.xinerama, kRoot);
    // ASSERT, because the loop below indexes layout.monitors by the expected size; a mismatch also
    // ends the test before later rows.
    ASSERT_EQ(layout.monitors.size(), r.monitors.size());
    for (std::size_t i = 0; i < r.monitors.size(); ++i) EXPECT_EQ(Corners(layout.monitors[i]), Corners(r.monitors[i]));
    EXPECT_EQ(layout.primary, r.primary);
    EXPECT_EQ(Corners(layout.desktop), Corners(kRoot));
  }
}

}  // namespace
