// rect_helpers.h: RECT arithmetic the platform's parts share: the copy paths
// (pixel_formats.h), DirectDraw's blits and locks, GDI, and the host backends'
// presents and monitor lists. Rectangles are half-open, as Win32's are: right
// and bottom lie just outside.
//
// Depends on: <windows.h> (RECT). Not here: the Win32 functions of the same
// concern (IntersectRect, EqualRect, ...), which src/ does not call.
#pragma once

#include <windows.h>

// The intersection of a and b; all zero when they do not overlap.
RECT IntersectRects(const RECT& a, const RECT& b);
inline bool RectIsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The largest rectangle of the frame's aspect that fits `screen`, centred:
// where a backend shows a frame of another size than its screen, with black
// bars around it. Sizes are rounded down, the bars' split towards left and top.
RECT FitKeepingAspect(DWORD frameWidth, DWORD frameHeight, const RECT& screen);
