// png_file.h: the offscreen screen written as an 8-bit RGB PNG (libpng, no
// interlace, no alpha).
//
// Depends on: libpng, ddraw/pixel_formats.h (the screen's pixel view).
// Not here: reading PNGs (the tests decode them with Python's zlib).
#pragma once

#include <string>

#include "host/offscreen/offscreen_display.h"

// True when the file was written; false with `error` set (one line).
bool WriteScreenPng(const OffscreenDisplay& display, const std::string& path, std::string& error);
