// host_icon.h: an icon's picture as the host backends take it, for a dialog's
// icon control and for what window managers show of our windows.
#pragma once

#include <windows.h>

// An image as 0xAARRGGBB pixels, row 0 at the top, no premultiplication.
struct HostIconImage {
  int width;
  int height;
  const DWORD* pixels;  // width * height
};
