// png_file.h: 8-bit RGB PNG files (libpng, no interlace, no alpha): the
// offscreen screen or a plain RGB buffer written, and any PNG read back as
// 8-bit RGB (palette, grey and 16-bit images expanded, alpha dropped).
//
// Depends on: libpng, common/pixel_formats.h (the screen's pixel view).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/offscreen/offscreen_display.h"

// Three bytes per pixel, red first, rows top to bottom without padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// The screen as an RgbImage.
RgbImage CaptureScreen(const OffscreenDisplay& display);

// True when the file was written; false with `error` set (one line).
bool WriteScreenPng(const OffscreenDisplay& display, const std::string& path, std::string& error);
bool WriteRgbPng(const RgbImage& image, const std::string& path, std::string& error);
// True when the file was read; false with `error` set (one line).
bool ReadRgbPng(const std::string& path, RgbImage& image, std::string& error);
