// offscreen_display_test.cpp: what the offscreen host's screen shows: a mode
// other than the desktop's scaled with its aspect kept (bars where the shapes
// differ), frames of the desktop's size 1:1, and frames converted to the
// desktop's depth.
#include "ddraw_test_support.h"

namespace {

struct ScaledCase {
  DWORD desktopWidth, desktopHeight;
  RECT picture;  // where the 640 x 480 frame must land
};

// The desktop size must reach the base constructor, before this class has any state of its own.
// GetParam is static, so it can be called although the WithParamInterface base is constructed
// after DirectDrawTest.
class ScaledModeTest : public DirectDrawTest, public testing::WithParamInterface<ScaledCase> {
 protected:
  ScaledModeTest() : DirectDrawTest(OffscreenDisplayConfig{GetParam().desktopWidth, GetParam().desktopHeight, 32, 0}) {}
};

TEST_P(ScaledModeTest, ModeIsShownScaledWithItsAspectKept) {
  IDirectDrawSurface7 *front = nullptr, *back = nullptr;
  OpenFullScreen(640, 480, 16, &front, &back);
  // Left half red, right half blue, and a green top-left pixel.
  RECT left{0, 0, 320, 480}, right{320, 0, 640, 480}, corner{0, 0, 1, 1};
  // The order matters: corner lies inside left, so the green pixel has to be filled after the red
  // half. The values are R5G6B5 red, blue and green.
  ASSERT_EQ(Fill(back, 0xF800, &left), DD_OK);
  ASSERT_EQ(Fill(back, 0x001F, &right), DD_OK);
  ASSERT_EQ(Fill(back, 0x07E0, &corner), DD_OK);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);

  // On the 1280 x 720 desktop the scale is 1.5 and middleX is 640. Screen column 639 is 479 into
  // the picture, and 479 / 1.5 falls in source column 319, the last red one; column 640 maps to
  // 320, the first blue one. Two pixels in from the corner is source pixel 1, already past the
  // green.
  const RECT p = GetParam().picture;
  const LONG middleY = (p.top + p.bottom) / 2, middleX = (p.left + p.right) / 2;
  struct Probe {
    LONG x, y;
    DWORD argb;
  } probes[] = {
      {p.left, p.top, 0xFF00FF00},        {p.left + 2, p.top + 2, 0xFFFF0000},  // 1.5 or 1.6 screen pixels each
      {middleX - 1, middleY, 0xFFFF0000}, {middleX, middleY, 0xFF0000FF},      {p.right - 1, p.bottom - 1, 0xFF0000FF},
      {p.left - 1, middleY, 0xFF000000},  {p.right, middleY, 0xFF000000},  // bars, when there are any
  };
  for (const Probe& probe : probes) {
    // Where the picture spans the full width, the two bar probes fall at x -1 and at the desktop
    // width, off the screen. With 1280 x 720 they are columns 159 and 1120.
    if (probe.x < 0 || probe.x >= LONG(GetParam().desktopWidth)) continue;
    EXPECT_EQ(display_.ScreenArgb(DWORD(probe.x), DWORD(probe.y)), probe.argb) << probe.x << "," << probe.y;
  }
  back->Release();
  front->Release();
}

// The scale is the smaller of the two ratios and the rest is split evenly. For 1280 x 720 it is
// 720 / 480 = 1.5, so the picture is 960 wide with (1280 - 960) / 2 = 160 on each side. For 1024 x
// 1024 it is 1.6, so the picture is 768 high with 128 above and below.
INSTANTIATE_TEST_SUITE_P(Desktops, ScaledModeTest,
                         testing::Values(ScaledCase{1024, 768, {0, 0, 1024, 768}},       // same shape: no bars
                                         ScaledCase{1280, 720, {160, 0, 1120, 720}},     // wider: bars left and right
                                         ScaledCase{1024, 1024, {0, 128, 1024, 896}}));  // taller: above and below

class SixteenBitDesktopTest : public DirectDrawTest {
 protected:
  SixteenBitDesktopTest() : DirectDrawTest(OffscreenDisplayConfig{640, 480, 16, 0}) {}
};

TEST_F(SixteenBitDesktopTest, FramesAreConvertedToTheDesktopDepth) {
  IDirectDrawSurface7 *front = nullptr, *back = nullptr;
  OpenFullScreen(640, 480, 32, &front, &back);
  ASSERT_EQ(Fill(back, 0x008040C0), DD_OK);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // Red 0x80 and green 0x40 both reduce to 16, and blue 0xC0 to 24, which packs to 0x8218.
  EXPECT_EQ(display_.ScreenPixel(0, 0), 0x8218u);
  EXPECT_EQ(display_.ScreenPixel(639, 479), 0x8218u);
  back->Release();
  front->Release();
}

TEST_F(SixteenBitDesktopTest, WritesToTheWindowedPrimaryShowOneToOne) {
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface7* primary = Create(Describe(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE));
  // The right and bottom edges are exclusive: columns 100 and 101 of row 50 are painted and column
  // 102 is not.
  RECT spot{100, 50, 102, 51};
  ASSERT_EQ(Fill(primary, 0xFFFF, &spot), DD_OK);
  EXPECT_EQ(display_.ScreenPixel(100, 50), 0xFFFFu);
  EXPECT_EQ(display_.ScreenPixel(101, 50), 0xFFFFu);
  EXPECT_EQ(display_.ScreenPixel(102, 50), 0u);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  // Locking a rectangle makes lpSurface point at its first pixel, so the write below lands at (5,
  // 6).
  RECT pixel{5, 6, 6, 7};
  ASSERT_EQ(primary->Lock(&pixel, &d, DDLOCK_WAIT, nullptr), DD_OK);
  *static_cast<WORD*>(d.lpSurface) = 0x1234;
  EXPECT_EQ(display_.ScreenPixel(5, 6), 0u) << "shown at Unlock";
  ASSERT_EQ(primary->Unlock(nullptr), DD_OK);
  EXPECT_EQ(display_.ScreenPixel(5, 6), 0x1234u);
  primary->Release();
}

TEST(OffscreenDisplayTest, OffersTheDesktopAndCommonModesAndInstallsItself) {
  // The constructor installs the display in theHost and the destructor removes it, hence the inner
  // scope. This check also needs earlier tests to have destroyed their displays.
  EXPECT_EQ(theHost.display, nullptr);
  {
    OffscreenDisplay display(OffscreenDisplayConfig{1000, 700, 8, 0});
    EXPECT_EQ(theHost.display, &display);
    const HostMode desktop = display.DesktopMode();
    EXPECT_EQ(desktop.width, 1000u);
    EXPECT_EQ(desktop.bitsPerPixel, 8u);
    bool desktopOffered = false, vga16 = false;
    for (DWORD i = 0; i < display.ModeCount(); ++i) {
      const HostMode m = display.ModeAt(i);
      desktopOffered |= m.width == 1000 && m.height == 700 && m.bitsPerPixel == 8;
      vga16 |= m.width == 640 && m.height == 480 && m.bitsPerPixel == 16;
    }
    EXPECT_TRUE(desktopOffered);
    EXPECT_TRUE(vga16);
    // An index one past the end yields a mode of width 0 instead of failing, so callers can detect
    // the end of the list.
    EXPECT_EQ(display.ModeAt(display.ModeCount()).width, 0u);
    EXPECT_EQ(display.DisplayState().lossCount, 0u);
    // lossCount counts changes from held to taken, not calls, so two calls in a row leave it at 1.
    display.TakeDisplay();
    display.TakeDisplay();  // still the same loss
    EXPECT_TRUE(display.DisplayState().taken);
    EXPECT_EQ(display.DisplayState().lossCount, 1u);
    display.GiveBackDisplay();
    EXPECT_FALSE(display.DisplayState().taken);
  }
  EXPECT_EQ(theHost.display, nullptr);
}

}  // namespace
