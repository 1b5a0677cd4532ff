// screen_test.cpp: the screen as the saver measures it (clip box, metrics,
// display settings) under each host setup, stock objects, the cursor,
// finding windows of this and another process, and the foreground.
#include <memory>

#include "host/offscreen/offscreen_display.h"
#include "window_test_support.h"

namespace {

// [SECTION] The desktop
struct DesktopCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  bool display;       // an offscreen display of 800 x 600 at 16 bits is installed
  bool windows;       // an offscreen window host of 1280 x 1024 is installed
  RECT clipBox;
  // Kept apart from clipBox because the two can differ: with both hosts installed the box is 1280
  // x 1024 while the settings say 800 x 600.
  DWORD width, height, bits, frequency;  // EnumDisplaySettingsA
};

class DesktopTest : public testing::TestWithParam<DesktopCase> {};

// Asks the same questions under each setup: the screen's clip box, the metrics and the current
// display mode.
TEST_P(DesktopTest, ScreenContextAndSettingsReportTheDesktop) {
  const DesktopCase& c = GetParam();
  // Declared outside the conditions so that a host, once made, lives until the end of the test.
  // Constructing one is all it takes; nothing below refers to these variables.
  std::unique_ptr<OffscreenDisplay> display;
  std::unique_ptr<OffscreenWindows> windows;
  if (c.display) display = std::make_unique<OffscreenDisplay>(OffscreenDisplayConfig{800, 600, 16, 0});
  if (c.windows) windows = std::make_unique<OffscreenWindows>(RECT{0, 0, 1280, 1024});

  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  RECT box{};
  EXPECT_EQ(GetClipBox(screen, &box), SIMPLEREGION);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);  // released already
  // RECT has no comparison operator, and vectors also print all four sides when they differ.
  EXPECT_EQ(std::vector<LONG>({box.left, box.top, box.right, box.bottom}),
            std::vector<LONG>({c.clipBox.left, c.clipBox.top, c.clipBox.right, c.clipBox.bottom}));
  // The box starts at 0, 0 in every case, so its right and bottom edges are also the width and
  // height.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.clipBox.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.clipBox.bottom);

  DEVMODEA mode{};
  // The caller states the size of the structure before the call, and the same size must still be
  // there afterwards.
  mode.dmSize = sizeof mode;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  // The fields are valid only where dmFields says so. The mask lets further flags be set without
  // failing the test.
  EXPECT_EQ(mode.dmFields & (DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY),
            DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY);
  EXPECT_EQ(mode.dmSize, sizeof mode);
  EXPECT_EQ(mode.dmPelsWidth, c.width);
  EXPECT_EQ(mode.dmPelsHeight, c.height);
  EXPECT_EQ(mode.dmBitsPerPel, c.bits);
  EXPECT_EQ(mode.dmDisplayFrequency, c.frequency);
  EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY9", ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 100000, &mode));  // past the last mode
}

INSTANTIATE_TEST_SUITE_P(
    WindowHosts, DesktopTest,
    testing::Values(DesktopCase{"NoHost", false, false, {0, 0, 1024, 768}, 1024, 768, 32, 60},
                    DesktopCase{"DisplayOnly", true, false, {0, 0, 800, 600}, 800, 600, 16, 60},
                    DesktopCase{"WindowHost", false, true, {0, 0, 1280, 1024}, 1280, 1024, 32, 60},
                    // The window host knows the screen; the display host knows its mode.
                    DesktopCase{"Both", true, true, {0, 0, 1280, 1024}, 800, 600, 16, 60}),
    [](const testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, WindowContextClipsToTheClientArea) {
  HWND w = Make(WS_POPUP, nullptr, RECT{50, 60, 250, 160});
  HDC dc = GetDC(w);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // The box is in client coordinates: 250 - 50 gives 200 and 160 - 60 gives 100, wherever the
  // window stands on the screen.
  EXPECT_EQ(box.right, 200);
  EXPECT_EQ(box.bottom, 100);
  // The refused release has to leave the context alive, or the proper release on the next line
  // would fail.
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);  // not the window it was got for
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  // 0 is the error answer, as the context is gone by now.
  EXPECT_EQ(GetClipBox(dc, &box), 0);
  HDC memory = CreateCompatibleDC(GetDC(nullptr));  // the screen's context serves as a reference
  EXPECT_NE(memory, nullptr);
  DeleteDC(memory);
}

// Asks for every object twice and looks for its handle among those already seen, so a handle has
// to be stable and belong to one object only. The font is in the list because it must not share a
// handle with a brush.
TEST_F(WindowTest, StockObjectsAreFixedDistinctHandles) {
  const int brushes[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, DEFAULT_GUI_FONT};
  std::vector<HGDIOBJ> seen;
  for (int b : brushes) {
    HGDIOBJ h = GetStockObject(b);
    EXPECT_NE(h, nullptr) << b;
    EXPECT_EQ(GetStockObject(b), h);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), h), 0) << b;
    seen.push_back(h);
  }
  // 9 falls in a gap in the stock object numbers, and the other two lie outside them on either
  // side.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  EXPECT_EQ(GetStockObject(1000), nullptr);
}

// [SECTION] Cursor
TEST_F(HostedWindowTest, CursorVisibilityFollowsSetCursorAndShowCursor) {
  HWND w = Make(WS_POPUP | WS_VISIBLE);
  // Just a number that is not null. The test needs it only to recognise the cursor when SetCursor
  // returns the previous one.
  const HCURSOR arrow = reinterpret_cast<HCURSOR>(std::uintptr_t{0x0888});
  SetCursor(arrow);
  EXPECT_TRUE(Host().Shown(w)->cursorVisible);
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_FALSE(Host().Shown(w)->cursorVisible);
  HWND later = Make(WS_POPUP | WS_VISIBLE);
  EXPECT_FALSE(Host().Shown(later)->cursorVisible);  // made while hidden
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_TRUE(Host().Shown(w)->cursorVisible);
  // ShowCursor keeps a counter and returns its new value. It goes from 0 to -1, which hides the
  // cursor although one is set, and back to 0, which shows it again on every window.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(Host().Shown(w)->cursorVisible);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(Host().Shown(later)->cursorVisible);
}

TEST_F(HostedWindowTest, CursorPositionComesFromTheHost) {
  Host().SetCursorPosition(POINT{321, 123});
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 321);
  EXPECT_EQ(p.y, 123);
}

TEST_F(WindowTest, WithoutAHostTheCursorIsWhereTheLastMoveLeftIt) {
  HWND w = Make(WS_POPUP, nullptr, RECT{100, 200, 300, 400});
  // The position is relative to the window: 100 + 5 and 200 + 6 give the 105 and 206 expected on
  // the screen.
  HostMouseMove(w, POINT{5, 6}, 0);
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 105);
  EXPECT_EQ(p.y, 206);
}

// [SECTION] Finding windows and the foreground
TEST_F(HostedWindowTest, FindWindowLooksAtOwnWindowsThenOtherProcesses) {
  HWND saver = Make(WS_POPUP, nullptr, RECT{0, 0, 10, 10}, "Screen Saver");
  Make(WS_CHILD, saver, RECT{0, 0, 1, 1}, "Child");
  const DWORD other = Host().AddOtherProcessWindow("WindowsScreenSaverClass", "Screen Saver");
  // Has the same class as the window before it. A search by class alone must return the one added
  // first, and the caption has to tell them apart otherwise.
  Host().AddOtherProcessWindow("WindowsScreenSaverClass", "Preview");
  const HWND otherWindow = reinterpret_cast<HWND>(std::uintptr_t{other});
  // A null class name or caption matches anything. Both are compared without regard to case.
  struct Row {
    const char* className;
    const char* caption;
    HWND found;
  } rows[] = {
      {kClass, "Screen Saver", saver},
      {nullptr, "screen saver", saver},  // own windows first
      {"WindowsScreenSaverClass", "Screen Saver", otherWindow},
      {"windowsscreensaverclass", nullptr, otherWindow},
      {"WindowsScreenSaverClass", "Nothing", nullptr},
      {nullptr, "Child", nullptr},  // child windows are not searched
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << (r.className ? r.className : "(any)") << " / " << (r.caption ? r.caption : "(any)"));
    EXPECT_EQ(FindWindowA(r.className, r.caption), r.found);
  }
  EXPECT_TRUE(IsWindow(otherWindow));
  EXPECT_TRUE(SetForegroundWindow(otherWindow));
  EXPECT_EQ(GetForegroundWindow(), otherWindow);
}

// X11 ids of any value: a server started with many clients gives its
// clients' windows ids below 2^20, and the root window's is smaller still.
TEST_F(HostedWindowTest, OtherProcessWindowsOfEveryIdAreFoundAndBroughtForward) {
  HWND own = Make(WS_POPUP, nullptr, RECT{0, 0, 10, 10}, "Own");
  // The handle without its upper bits is a possible X11 id. Used as the id of another process's
  // window, it must lead to that window and not to own.
  const DWORD ownLowBits = DWORD(reinterpret_cast<std::uintptr_t>(own)) & 0x000FFFFFu;
  struct Row {
    const char* caption;
    DWORD id;
  } rows[] = {
      {"root", 0x0000050D},
      {"many clients", 0x00040001},
      {"own low bits", ownLowBits},
      {"usual", 0x00600008},
      {"largest", 0x1FFFFFFF},
  };
  // All windows are added before the first search and share a class, so each search has to pick
  // the right one by its caption.
  for (const Row& r : rows) Host().AddOtherProcessWindow("OtherClass", r.caption, r.id);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caption);
    const HWND expected = reinterpret_cast<HWND>(std::uintptr_t{r.id});
    EXPECT_EQ(FindWindowA("OtherClass", r.caption), expected);
    EXPECT_TRUE(IsWindow(expected));
    EXPECT_TRUE(SetForegroundWindow(expected));
    EXPECT_EQ(GetForegroundWindow(), expected);
  }
  // After a row of foreign windows, one of our own can still take the foreground back.
  EXPECT_TRUE(SetForegroundWindow(own));
  EXPECT_EQ(GetForegroundWindow(), own);
}

TEST_F(WindowTest, DisplayLessFindWindowAndForeground) {
  HWND w = Make(WS_POPUP, nullptr, RECT{0, 0, 10, 10}, "Screen Saver");
  EXPECT_EQ(FindWindowA(kClass, "Screen Saver"), w);
  EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), nullptr);
  EXPECT_TRUE(SetForegroundWindow(w));
  EXPECT_EQ(GetForegroundWindow(), w);
  // With no host installed there is nobody to ask about a foreign id, so the call fails.
  EXPECT_FALSE(SetForegroundWindow(reinterpret_cast<HWND>(std::uintptr_t{0x00400000})));
  // Destroying the foreground window leaves none in its place, not a stale handle.
  DestroyWindow(w);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

// [SECTION] The display host asks the window system
TEST_F(HostedWindowTest, DisplayFindsWindowsOfTheWindowSystem) {
  OffscreenDisplay display;
  const DWORD foreign = Host().AddForeignWindow(RECT{0, 0, 160, 120}, POINT{400, 300});
  HWND full = Make(WS_POPUP, nullptr, RECT{0, 0, 1024, 768});
  HWND preview = Make(WS_CHILD, reinterpret_cast<HWND>(std::uintptr_t{foreign}), RECT{0, 0, 160, 120});
  const DWORD lowForeign = Host().AddForeignWindow(RECT{0, 0, 80, 60}, POINT{20, 30}, 0x00040001);
  HWND lowPreview = Make(WS_CHILD, reinterpret_cast<HWND>(std::uintptr_t{lowForeign}), RECT{0, 0, 80, 60});
  const HWND bare = reinterpret_cast<HWND>(std::uintptr_t{0x5A00});
  // This window is known to the display alone, through this call. It has to be found as well as
  // those the window system knows.
  display.SetWindowClientRect(bare, RECT{1, 2, 3, 4});
  struct Row {
    HWND window;
    bool known;
    RECT screen;
  } rows[] = {
      {full, true, {0, 0, 1024, 768}},
      {preview, true, {400, 300, 560, 420}},
      {lowPreview, true, {20, 30, 100, 90}},
      {bare, true, {1, 2, 3, 4}},
      {reinterpret_cast<HWND>(std::uintptr_t{0x5B00}), false, {}},
  };
  // The expected rectangles are in screen coordinates: the preview is 160 x 120 at 400, 300 and so
  // ends at 560, 420. For an unknown window the rectangle is not looked at.
  for (const Row& r : rows) {
    RECT got{};
    ASSERT_EQ(display.WindowClientRect(r.window, got), r.known);
    if (!r.known) continue;
    EXPECT_EQ(std::vector<LONG>({got.left, got.top, got.right, got.bottom}),
              std::vector<LONG>({r.screen.left, r.screen.top, r.screen.right, r.screen.bottom}));
  }
}

}  // namespace
