// saver_options.h: the user's settings, one 20-byte record stored whole as a
// binary registry value, and its one process-wide instance. Device selection
// reads it; the options store and the configuration dialog fill it.
#pragma once

#include <windows.h>

struct SaverOptions {
  LONG useFixedMode;  // non-zero: full screen at 640 x 480 x 16; 0: the desktop's own mode
  LONG useHardware;   // exactly 1: 3D hardware first, then the fallbacks; other values: software only
  FLOAT reserved;     // carried along as stored, never interpreted
  LONG ballCount;     // handed to the arena start-up, which caps it
  LONG staticView;    // non-zero: fixed camera; 0: the camera follows the first ball
};
static_assert(sizeof(SaverOptions) == 20, "the stored registry value is exactly these 20 bytes");

extern SaverOptions theOptions;  // built-in defaults until the store loads the user's
