// frame_scaler_test.cpp: a frame scaled onto a window's pixels (FrameScaler):
// which source pixel each window pixel shows, the conversion on the way, the
// clip, and refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/sdl/frame_scaler.h"

namespace {

struct Image {
  std::vector<BYTE> bytes;
  PixelView view;
  Image(DWORD width, DWORD height, PixelFormatId format, const DWORD* palette = nullptr) {
    const PixelLayout layout = LayoutOfSurfaceFormat(PixelFormatOf(format));
    const LONG pitch = LONG(width * layout.bytesPerPixel + 12);  // rows wider than their pixels, as X images may be
    bytes.assign(std::size_t(pitch) * height, 0xA5);
    view = PixelView{bytes.data(), pitch, width, height, layout, palette};
  }
  DWORD At(DWORD x, DWORD y) const { return ReadPixelRaw(view, x, y); }
};

// Every pixel names itself: its column in the top 12 bits of its 24, its row in the low 12.
Image NumberedFrame(DWORD width, DWORD height) {
  Image frame(width, height, PixelFormatId::X8R8G8B8);
  for (DWORD y = 0; y < height; ++y)
    for (DWORD x = 0; x < width; ++x) WritePixelRaw(frame.view, x, y, (x << 12) | y);
  return frame;
}

// The source index a destination index shows must be the one under the
// destination pixel's centre, mapped back into the source: centre c (in
// source pixels) lies in [s, s + 1]; the closed end allows either pixel when
// the centre falls exactly on their boundary.
void ExpectUnderCentre(DWORD shown, LONG destinationIndex, LONG placedStart, LONG placedSize, DWORD sourceSize,
                       const char* what) {
  const double centre = (double(destinationIndex - placedStart) + 0.5) * sourceSize / placedSize;
  EXPECT_LE(double(shown), centre) << what << " at " << destinationIndex;
  EXPECT_GE(double(shown) + 1, centre) << what << " at " << destinationIndex;
}

TEST(FrameScaler, EachWindowPixelShowsTheSourcePixelUnderItsCentre) {
  struct Row {
    const char* what;
    DWORD sourceWidth, sourceHeight;
    RECT placed;  // on a destination of placed.right x placed.bottom
  } rows[] = {
      {"640x480 on 1920x1080, aspect kept (2.25)", 640, 480, {240, 0, 1680, 1080}},
      {"640x480 on 1024x768 (1.6)", 640, 480, {0, 0, 1024, 768}},
      {"320x200 doubled", 320, 200, {0, 0, 640, 400}},
      {"the same size", 300, 100, {5, 7, 305, 107}},
      {"smaller: 1920x1080 on 400x300", 1920, 1080, {0, 38, 400, 263}},
  };
  for (const Row& r : rows) {
    const Image frame = NumberedFrame(r.sourceWidth, r.sourceHeight);
    Image window(DWORD(r.placed.right), DWORD(r.placed.bottom), PixelFormatId::X8R8G8B8);
    FrameScaler scaler;
    ASSERT_TRUE(scaler.Scale(frame.view, window.view, r.placed, r.placed)) << r.what;
    const LONG width = r.placed.right - r.placed.left, height = r.placed.bottom - r.placed.top;
    for (LONG y = r.placed.top; y < r.placed.bottom; ++y) {
      DWORD previousColumn = 0;
      for (LONG x = r.placed.left; x < r.placed.right; ++x) {
        const DWORD value = window.At(DWORD(x), DWORD(y));
        const DWORD column = value >> 12, row = value & 0xFFF;
        ExpectUnderCentre(column, x, r.placed.left, width, r.sourceWidth, r.what);
        ExpectUnderCentre(row, y, r.placed.top, height, r.sourceHeight, r.what);
        if (x > r.placed.left) {
          EXPECT_LE(previousColumn, column) << r.what << ": columns go backwards at " << x;
        }
        previousColumn = column;
      }
    }
    // Upwards, every source column and row shows somewhere (none is skipped).
    if (width >= LONG(r.sourceWidth) && r.sourceWidth <= 1024) {
      std::vector<bool> seen(r.sourceWidth, false);
      for (LONG x = r.placed.left; x < r.placed.right; ++x) seen[window.At(DWORD(x), DWORD(r.placed.top)) >> 12] = true;
      for (DWORD sx = 0; sx < r.sourceWidth; ++sx) EXPECT_TRUE(seen[sx]) << r.what << ": column " << sx << " never shows";
    }
  }
}

TEST(FrameScaler, IntegerRatiosMakeSquareBlocksAsTheConverterDoes) {
  // CopyPixels (tested on its own) stretches the same way where the ratio is whole.
  const Image frame = NumberedFrame(160, 120);
  for (LONG factor : {1, 2, 3}) {
    const RECT placed{0, 0, 160 * factor, 120 * factor};
    Image window(DWORD(placed.right), DWORD(placed.bottom), PixelFormatId::X8R8G8B8);
    Image reference(DWORD(placed.right), DWORD(placed.bottom), PixelFormatId::X8R8G8B8);
    FrameScaler scaler;
    ASSERT_TRUE(scaler.Scale(frame.view, window.view, placed, placed));
    ASSERT_TRUE(CopyPixels(frame.view, RECT{0, 0, 160, 120}, reference.view, placed, placed));
    for (LONG y = 0; y < placed.bottom; ++y)
      for (LONG x = 0; x < placed.right; ++x) {
        ASSERT_EQ(window.At(DWORD(x), DWORD(y)), reference.At(DWORD(x), DWORD(y))) << factor << "x at " << x << "," << y;
        ASSERT_EQ(window.At(DWORD(x), DWORD(y)), DWORD(x / factor) << 12 | DWORD(y / factor)) << factor << "x";
      }
  }
}

TEST(FrameScaler, ConvertsIntoTheWindowsFormat) {
  const DWORD palette[256] = {0xFF000000, 0xFFFF8242, 0xFF20C060};
  struct Row {
    const char* what;
    PixelFormatId source, window;
    DWORD sourceRaw;
    DWORD shownArgb;
  } rows[] = {
      // Widening repeats a channel's top bits: 5-bit 31 is 255, 6-bit 32 is 130, 5-bit 8 is 66.
      {"R5G6B5 on a 32-bit window", PixelFormatId::R5G6B5, PixelFormatId::X8R8G8B8, 0xFC08, 0xFFFF8242},
      {"X1R5G5B5 on a 32-bit window", PixelFormatId::X1R5G5B5, PixelFormatId::X8R8G8B8, 0x7C1F, 0xFFFF00FF},
      {"X8R8G8B8 on a 16-bit window", PixelFormatId::X8R8G8B8, PixelFormatId::R5G6B5, 0x20C060, 0xFF21C363},
      {"palettised on a 32-bit window", PixelFormatId::Palette8, PixelFormatId::X8R8G8B8, 1, 0xFFFF8242},
      {"palettised on a palettised window", PixelFormatId::Palette8, PixelFormatId::Palette8, 2, 0xFF20C060},
  };
  for (const Row& r : rows) {
    Image frame(64, 48, r.source, palette);
    FillPixels(frame.view, RECT{0, 0, 64, 48}, r.sourceRaw);
    Image window(144, 108, r.window, palette);
    const RECT placed{0, 0, 144, 108};
    FrameScaler scaler;
    ASSERT_TRUE(scaler.Scale(frame.view, window.view, placed, placed)) << r.what;
    for (DWORD y = 0; y < 108; y += 7)
      for (DWORD x = 0; x < 144; x += 5)
        ASSERT_EQ(RawToArgb(window.view.layout, window.At(x, y), palette), r.shownArgb) << r.what << " at " << x << "," << y;
  }
}

TEST(FrameScaler, WritesOnlyTheClipOfAPictureReachingPastTheWindow) {
  // The part of the primary monitor's picture that a window beside it shows:
  // the picture starts left of the window and ends inside it.
  const Image frame = NumberedFrame(640, 480);
  const RECT whole{0, 0, 1440, 1080};
  Image picture(1440, 1080, PixelFormatId::X8R8G8B8);
  ASSERT_TRUE(FrameScaler().Scale(frame.view, picture.view, whole, whole));

  struct Row {
    const char* what;
    LONG windowLeft, windowTop;  // where the window is on the picture
    DWORD width, height;
  } rows[] = {
      {"a window over the picture's right half, and past it", 700, 0, 1000, 1080},
      {"the same place, a narrower window", 700, 0, 300, 500},
      {"a window inside the picture", 300, 200, 400, 300},
      {"a window over the picture's top left corner", -50, -20, 200, 100},
  };
  FrameScaler scaler;  // one for all: a new geometry must not reuse the last one's columns
  for (const Row& r : rows) {
    Image window(r.width, r.height, PixelFormatId::X8R8G8B8);
    FillPixels(window.view, RECT{0, 0, LONG(r.width), LONG(r.height)}, 0x123456);
    const RECT placed{-r.windowLeft, -r.windowTop, 1440 - r.windowLeft, 1080 - r.windowTop};
    const RECT clip = IntersectRects(placed, RECT{0, 0, LONG(r.width), LONG(r.height)});
    ASSERT_TRUE(scaler.Scale(frame.view, window.view, placed, clip)) << r.what;
    for (LONG y = 0; y < LONG(r.height); ++y)
      for (LONG x = 0; x < LONG(r.width); ++x) {
        const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        const DWORD expected = inside ? picture.At(DWORD(x + r.windowLeft), DWORD(y + r.windowTop)) : 0x123456;
        ASSERT_EQ(window.At(DWORD(x), DWORD(y)), expected) << r.what << " at " << x << "," << y;
      }
    // The bytes past each row's pixels (the pitch's padding) are not the window's either.
    for (DWORD y = 0; y < r.height; ++y)
      EXPECT_EQ(window.bytes[std::size_t(y) * window.view.pitch + r.width * 4], 0xA5) << r.what << ", row " << y;
  }
}

TEST(FrameScaler, RefusesWhatItCannotConvertAndWritesNothing) {
  Image palettised(64, 48, PixelFormatId::Palette8);  // no palette
  Image rgb(64, 48, PixelFormatId::R5G6B5);
  const RECT placed{0, 0, 128, 96};
  struct Row {
    const char* what;
    const PixelView& source;
    PixelFormatId window;
  } rows[] = {
      {"a palettised frame without its palette", palettised.view, PixelFormatId::X8R8G8B8},
      {"an RGB frame on a palettised window", rgb.view, PixelFormatId::Palette8},
      {"a frame on a depth buffer", rgb.view, PixelFormatId::Z16},
  };
  for (const Row& r : rows) {
    Image window(128, 96, r.window);
    const std::vector<BYTE> before = window.bytes;
    EXPECT_FALSE(FrameScaler().Scale(r.source, window.view, placed, placed)) << r.what;
    EXPECT_EQ(window.bytes, before) << r.what;
  }
}

}  // namespace
