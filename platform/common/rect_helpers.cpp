// rect_helpers.cpp: see rect_helpers.h.
#include "common/rect_helpers.h"

#include <algorithm>
#include <cstdint>

// Computes rectangle overlaps and centred fits in pure integer arithmetic, with no shared state.
RECT IntersectRects(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that merely touch give zero width or height, so they become all zero too.
  if (RectIsEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

RECT FitKeepingAspect(DWORD frameWidth, DWORD frameHeight, const RECT& screen) {
  const std::uint64_t screenWidth = std::uint64_t(screen.right - screen.left);
  const std::uint64_t screenHeight = std::uint64_t(screen.bottom - screen.top);
  std::uint64_t w = screenWidth, h = screenHeight;
  // Cross-multiplying in 64 bits compares aspects without rounding: a 640x480 frame on 1920x1080
  // gives 921600 > 691200, so w = 1440 and left is offset by 240.
  if (screenWidth * frameHeight > screenHeight * frameWidth) {
    w = screenHeight * frameWidth / frameHeight;  // screen wider than the frame: bars left and right
  } else {
    h = screenWidth * frameHeight / frameWidth;  // taller: bars above and below
  }
  const LONG left = screen.left + LONG((screenWidth - w) / 2), top = screen.top + LONG((screenHeight - h) / 2);
  return RECT{left, top, left + LONG(w), top + LONG(h)};
}
