// app_window_test.cpp: AppWindowProc as the procedure of a real full-screen
// pop-up on the display-less hosts, with the platform's DirectDraw and
// software device and a fresh per-user store: set-up at creation with the
// frame timer, six frames per tick, the first five mouse moves swallowed, a
// failed set-up that draws nothing, and the release at destruction.
#include "arena/arena.h"
#include "arena/random_source.h"
#include "device/render_framework.h"
#include "fresh_store.h"
#include "host/offscreen/offscreen_display.h"
#include "host/offscreen/offscreen_windows.h"
#include "saver/app_window.h"
#include "scene/scene_meshes.h"
#include "shell/shell_state.h"

namespace {

constexpr char kClass[] = "AppWindowTestClass";

// The two flags as the process starts, before any test sets them: both are
// constant-initialised, so they are there before this runs.
const LONG kMouseMovesAtStart = mouseMovesToIgnore;
const DWORD kSaverRunningAtStart = saverRunning;

class AppWindowTest : public FreshStore {
 protected:
  explicit AppWindowTest(DWORD desktopBits = 32) : display_(OffscreenDisplayConfig{640, 480, desktopBits, 0}) {}

  void SetUp() override {
    FreshStore::SetUp();
    // The process-wide records as a fresh process has them.
    theRandomSource.state = RandomSourceInitialState;
    theArena = Arena{};
    saverRunning = 0;
    mouseMovesToIgnore = 5;
    savedShell_ = theShellState;
    theShellState.referenceCursor = POINT{320, 240};
    WNDCLASSA c{};
    c.lpfnWndProc = AppWindowProc;
    c.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&c), 0);
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    delete theFramework;  // only when a test left one behind
    theFramework = nullptr;
    FreeSceneMeshes();
    UnregisterClassA(kClass, nullptr);
    theShellState = savedShell_;
    saverRunning = 0;
    FreshStore::TearDown();
  }

  void Create() {
    window_ = CreateWindowExA(WS_EX_TOPMOST, kClass, "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }

  // The next timer message the loop would give the window; false when none is due.
  bool TimerDue(UINT_PTR& id) {
    MSG message{};
    if (!PeekMessageA(&message, window_, WM_TIMER, WM_TIMER, PM_REMOVE)) return false;
    id = message.wParam;
    EXPECT_EQ(message.lParam, 0) << "a timer procedure was given";
    return true;
  }
  bool ClosePosted() {
    MSG message{};
    return PeekMessageA(&message, window_, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  }

  OffscreenDisplay display_;
  OffscreenWindows windows_{RECT{0, 0, 640, 480}};
  HWND window_ = nullptr;
  ShellState savedShell_{};
};

class PalettisedDesktopTest : public AppWindowTest {
 protected:
  PalettisedDesktopTest() : AppWindowTest(8) {}
};

TEST(AppWindowStartTest, FlagsStartNotRunningWithFiveMovesToIgnore) {
  EXPECT_EQ(kSaverRunningAtStart, 0u);
  EXPECT_EQ(kMouseMovesAtStart, 5);
}

TEST_F(AppWindowTest, CreationLoadsTheOptionsSetsUpAndStartsTheFrameTimer) {
  PutOptions(SaverOptions{0, 0, 1.0f, 7, 0});  // software only, 7 balls, panning view
  Create();
  EXPECT_EQ(saverRunning, 1u);
  EXPECT_TRUE(SameBytes(theOptions, SaverOptions{0, 0, 1.0f, 7, 0})) << Describe(theOptions);
  EXPECT_EQ(theArena.ballCount, 7);
  EXPECT_EQ(theArena.staticView, 0);
  ASSERT_NE(theFramework, nullptr);
  EXPECT_NE(theFramework->device, nullptr);
  UINT_PTR id = 0;
  ASSERT_TRUE(TimerDue(id));
  EXPECT_EQ(id, FrameTimer);
  EXPECT_TRUE(TimerDue(id)) << "interval 0: due again at once";
}

TEST_F(AppWindowTest, EveryTimerMessageRunsSixFrames) {
  Create();
  ASSERT_EQ(saverRunning, 1u);
  for (WPARAM id : {WPARAM(FrameTimer), WPARAM(1), WPARAM(42)}) {  // the identifier is not examined
    SCOPED_TRACE(id);
    const float frames = theArena.frameCounter;
    const DWORD presents = display_.PresentCount();
    EXPECT_EQ(SendMessageA(window_, WM_TIMER, id, 0), 0);
    EXPECT_EQ(theArena.frameCounter, frames + 6);
    EXPECT_EQ(display_.PresentCount(), presents + 6);
  }
}

TEST_F(AppWindowTest, TheFirstFiveMouseMovesAreSwallowedAndTheRestPassOn) {
  Create();
  // Far from where the dismissal rules measure from: a move that reaches
  // them posts a close.
  windows_.SetCursorPosition(POINT{600, 400});
  for (int move = 1; move <= 5; ++move) {
    SCOPED_TRACE(move);
    EXPECT_EQ(SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(600, 400)), 0);
    EXPECT_EQ(mouseMovesToIgnore, 5 - move);
    EXPECT_FALSE(ClosePosted());
  }
  SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(600, 400));
  EXPECT_TRUE(ClosePosted()) << "the sixth move did not reach the dismissal rules";
  windows_.SetCursorPosition(POINT{10, 10});
  SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(ClosePosted()) << "the seventh move did not reach the dismissal rules";
  EXPECT_EQ(mouseMovesToIgnore, 0);
}

TEST_F(AppWindowTest, DestructionKillsTheTimerAndReleasesEverything) {
  Create();
  ASSERT_NE(theFramework, nullptr);
  // WM_DESTROY as the window's destruction sends it, with the window still
  // there to ask about its timers.
  EXPECT_EQ(SendMessageA(window_, WM_DESTROY, 0, 0), 0);
  EXPECT_EQ(theFramework, nullptr);
  EXPECT_EQ(saverRunning, 0u);
  UINT_PTR id = 0;
  EXPECT_FALSE(TimerDue(id));
  EXPECT_FALSE(KillTimer(window_, FrameTimer)) << "timer 1 was still set";
  const float frames = theArena.frameCounter;
  EXPECT_EQ(SendMessageA(window_, WM_TIMER, FrameTimer, 0), 0);  // nothing left to draw with
  EXPECT_EQ(theArena.frameCounter, frames);
  EXPECT_TRUE(DestroyWindow(window_));  // and once more through the real destruction
  EXPECT_EQ(theFramework, nullptr);
}

TEST_F(PalettisedDesktopTest, FailedSetUpRunsNoFramesAndIsStillReleased) {
  Create();
  EXPECT_EQ(saverRunning, 0u);
  UINT_PTR id = 0;
  EXPECT_FALSE(TimerDue(id));
  ASSERT_NE(theFramework, nullptr);  // the empty framework the failed attempts left
  const float frames = theArena.frameCounter;
  const DWORD presents = display_.PresentCount();
  EXPECT_EQ(SendMessageA(window_, WM_TIMER, FrameTimer, 0), 0);
  EXPECT_EQ(theArena.frameCounter, frames);
  EXPECT_EQ(display_.PresentCount(), presents);
  EXPECT_TRUE(DestroyWindow(window_));
  EXPECT_EQ(theFramework, nullptr);
  EXPECT_EQ(saverRunning, 0u);
}

}  // namespace
