// rect_helpers_test.cpp: the RECT arithmetic both backends and DirectDraw
// share: intersections that touch or miss come back all zero, and a frame fit
// into a screen keeps its aspect, rounds down and is centred on the screen
// wherever the screen lies on the desktop (a monitor right of the primary).
#include <gtest/gtest.h>

#include "common/rect_helpers.h"

namespace {

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST(IntersectRects, IsTheCommonPartAndAllZeroWhenThereIsNone) {
  struct Case {
    RECT a, b, expected;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 2, 20, 8}, {5, 2, 10, 8}},       // overlap
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},         // one inside the other
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}},      // sharing an edge only: half-open
      {{0, 0, 10, 10}, {-5, 20, 5, 30}, {0, 0, 0, 0}},      // apart
      {{-8, -8, -2, -2}, {-4, -10, 4, -3}, {-4, -8, -2, -3}},  // negative coordinates
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.left << "," << c.b.top << "," << c.b.right << "," << c.b.bottom);
    ExpectRect(IntersectRects(c.a, c.b), c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    EXPECT_TRUE(SameRect(IntersectRects(c.b, c.a), IntersectRects(c.a, c.b)));
  }
}

TEST(FitKeepingAspect, KeepsTheFramesAspectCentredOnTheScreen) {
  struct Case {
    DWORD frameWidth, frameHeight;
    RECT screen, expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 1920, 1080}, {240, 0, 1680, 1080}},        // wider screen: bars left and right
      {640, 480, {0, 0, 1280, 1024}, {0, 32, 1280, 992}},          // taller screen: bars above and below
      {640, 480, {0, 0, 1024, 768}, {0, 0, 1024, 768}},            // same aspect: no bars
      {640, 480, {1920, 0, 3840, 1080}, {2160, 0, 3600, 1080}},    // a screen right of the desktop's origin
      {640, 480, {0, 100, 1000, 1100}, {0, 225, 1000, 975}},       // one below it
      {3, 2, {0, 0, 101, 100}, {0, 16, 101, 83}},                  // 67.3 rows round down, the odd bar row goes below
      {2, 3, {0, 0, 100, 101}, {16, 0, 83, 101}},                  // the same sideways
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << " on " << c.screen.left << ","
                                    << c.screen.top << "," << c.screen.right << "," << c.screen.bottom);
    ExpectRect(FitKeepingAspect(c.frameWidth, c.frameHeight, c.screen), c.expected.left, c.expected.top,
               c.expected.right, c.expected.bottom);
  }
}

}  // namespace
