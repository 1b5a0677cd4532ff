// RunSaverWindow whole: class, window, message loop and password hook. The
// fake input-method library is the way in: the window calls its
// ImmAssociateContext while it is being created, where the test looks at the
// new window and queues the input that will end the run.
#include "shell_test_support.h"

namespace {

// What the window was at creation.
struct Created {
  // After the run this handle no longer names a window and serves only for comparisons and
  // IsWindow.
  HWND window = nullptr;
  LONG style = 0, exStyle = 0;
  std::string caption;
  RECT rect{};
  HWND parent = nullptr;
  bool passwordLoaded = false;
  BOOL running = FALSE;
};
// A global because the callback fills it inside RunSaverWindow and the test reads it once the
// window is gone. The fixture's constructor resets it, so a null window means that this test
// created none.
Created theCreated;

class SaverRunTest : public ShellTest {
 protected:
  SaverRunTest() { theCreated = Created{}; }

  // At creation: records the window, then `end` queues what finishes the run.
  void AtCreation(std::function<void(HWND)> end) {
    // Must come before the run: without the fake library the callback would not be called, and
    // nothing would be queued to end the message loop.
    LoadFakeInputMethod();
    // The closure is kept and called after AtCreation has returned, so it holds its own copy of
    // `end`; a reference would dangle.
    theFakes.atCreation = [end](HWND w) {
      theCreated.window = w;
      theCreated.style = GetWindowLongA(w, GWL_STYLE);
      theCreated.exStyle = GetWindowLongA(w, GWL_EXSTYLE);
      char text[32] = {};
      GetWindowTextA(w, text, sizeof text);
      theCreated.caption = text;
      GetWindowRect(w, &theCreated.rect);
      theCreated.parent = GetParent(w);
      theCreated.passwordLoaded = Loaded("PASSWORD.CPL");
      theCreated.running = ScreenSaverRunningState();
      // Comes last so that the record is complete before any closing input is queued.
      end(w);
    };
  }
};

TEST_F(SaverRunTest, FullScreenCoversTheScreenOnTopAndEndsOnAKeyPress) {
  // Set before the run because the window takes its reference position at creation; the checks
  // below expect 40 and 30.
  Host().SetCursorPosition(POINT{40, 30});
  AtCreation([this](HWND w) { Host().InjectKey(w, VK_SPACE, true); });

  EXPECT_EQ(RunSaverWindow(nullptr), 0);

  const HWND w = theCreated.window;
  ASSERT_NE(w, nullptr);
  // The handle stays in the shell state after the window is destroyed, so a non-null saverWindow
  // does not mean a living window.
  EXPECT_EQ(theShellState.saverWindow, w);
  // The value is WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN: 0x80000000 +
  // 0x10000000 + 0x04000000 + 0x02000000.
  EXPECT_EQ(DWORD(theCreated.style | WS_VISIBLE), 0x96000000u);  // WS_VISIBLE comes after WM_CREATE
  EXPECT_TRUE(theCreated.exStyle & WS_EX_TOPMOST);
  EXPECT_EQ(theCreated.caption, "Screen Saver");
  EXPECT_EQ(theCreated.rect.left, kScreen.left);
  EXPECT_EQ(theCreated.rect.top, kScreen.top);
  EXPECT_EQ(theCreated.rect.right, kScreen.right);
  EXPECT_EQ(theCreated.rect.bottom, kScreen.bottom);
  EXPECT_EQ(theShellState.isPreview, 0u);
  EXPECT_EQ(theShellState.referenceCursor.x, 40);
  EXPECT_EQ(theShellState.referenceCursor.y, 30);
  EXPECT_EQ(theShellState.autoPlayMessage, 0u) << "NT family";
  EXPECT_TRUE(CursorHidden());
  EXPECT_FALSE(IsWindow(w));
  // The input context was taken at creation and given back at destruction.
  const std::vector<std::pair<HWND, HIMC>> ime = {{w, nullptr}, {w, kSavedImeContext}};
  // Comparing whole vectors checks the order and the number of calls as well as their arguments.
  EXPECT_EQ(theFakes.imeCalls, ime);
}

TEST_F(SaverRunTest, PreviewFillsItsParentKeepsTheCursorAndNeverLoadsTheVerifier) {
  UsePassword(TRUE);  // the 95 family with a password: still nothing for a preview
  const DWORD parentId = Host().AddForeignWindow(RECT{0, 0, 152, 112}, POINT{300, 200});
  const HWND parent = reinterpret_cast<HWND>(std::uintptr_t{parentId});
  AtCreation([](HWND w) { PostMessageA(w, WM_CLOSE, 0, 0); });  // what ends a preview: a close reaching it

  EXPECT_EQ(RunSaverWindow(parent), 0);

  ASSERT_NE(theCreated.window, nullptr);
  // Here the bits are WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN: 0x40000000 + 0x10000000 +
  // 0x02000000.
  EXPECT_EQ(DWORD(theCreated.style | WS_VISIBLE), 0x52000000u);
  EXPECT_FALSE(theCreated.exStyle & WS_EX_TOPMOST);
  EXPECT_EQ(theCreated.caption, "Preview");
  EXPECT_EQ(theCreated.parent, parent);
  // GetWindowRect gives screen coordinates, so the size is compared and not the corners.
  EXPECT_EQ(theCreated.rect.right - theCreated.rect.left, 152);
  EXPECT_EQ(theCreated.rect.bottom - theCreated.rect.top, 112);
  EXPECT_EQ(theShellState.isPreview, 1u);
  EXPECT_FALSE(theCreated.passwordLoaded);
  EXPECT_EQ(theFakes.verifyCalls, 0);
  EXPECT_FALSE(CursorHidden());
  EXPECT_EQ(theFakes.imeCalls.size(), 2u) << "the input method is detached in a preview too";
}

TEST_F(SaverRunTest, Windows95FullScreenHoldsTheVerifierForTheRunAndAsksBeforeClosing) {
  // The verifier has to agree here. A refusal would keep the window open, with no further input
  // queued to end the loop.
  UsePassword(TRUE);
  AtCreation([this](HWND w) { Host().InjectMouseButton(w, WM_LBUTTONDOWN, POINT{1, 1}); });

  EXPECT_EQ(RunSaverWindow(nullptr), 0);

  EXPECT_TRUE(theCreated.passwordLoaded) << "loaded before the window was created";
  EXPECT_EQ(theCreated.running, TRUE);
  EXPECT_EQ(theFakes.verifyCalls, 1);
  EXPECT_EQ(theFakes.verifyWindow, theCreated.window);
  // Registering the same text again yields the same number, so the test can ask for it
  // independently.
  EXPECT_EQ(theShellState.autoPlayMessage, RegisterWindowMessageA("QueryCancelAutoPlay"));
  EXPECT_FALSE(Loaded("PASSWORD.CPL")) << "released after the loop";
  EXPECT_EQ(ScreenSaverRunningState(), FALSE);
}

enum class Existing { OwnSaver, OtherProcessSaver };

class RunningSaverCases : public SaverRunTest, public testing::WithParamInterface<Existing> {};

TEST_P(RunningSaverCases, SecondFullScreenStartBringsTheRunningOneToTheFront) {
  UsePassword(TRUE);
  HWND running = nullptr;
  if (GetParam() == Existing::OwnSaver) {
    running = MakeRecorder(SaverWindowClassName, "Screen Saver");
  } else {
    running = reinterpret_cast<HWND>(std::uintptr_t{Host().AddOtherProcessWindow(SaverWindowClassName, "Screen Saver")});
  }
  ASSERT_NE(running, nullptr);
  LoadFakeInputMethod();

  EXPECT_EQ(RunSaverWindow(nullptr), 0);

  EXPECT_EQ(Host().ForegroundWindow(), running);
  EXPECT_TRUE(theFakes.imeCalls.empty()) << "no window was created";
  EXPECT_EQ(theShellState.saverWindow, nullptr);
  EXPECT_EQ(theFakes.verifyCalls, 0);
  EXPECT_EQ(ScreenSaverRunningState(), FALSE) << "no password hook was loaded";
  // In the other row MakeRecorder registered this class itself, so only here does a failing
  // UnregisterClassA show that RunSaverWindow registered nothing.
  if (GetParam() == Existing::OtherProcessSaver) {
    EXPECT_FALSE(UnregisterClassA(SaverWindowClassName, theShellState.instance)) << "no class was registered";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RunningSaverCases, testing::Values(Existing::OwnSaver, Existing::OtherProcessSaver));

TEST_F(SaverRunTest, AnotherProcessesPreviewDoesNotCountAsARunningSaver) {
  // The class is that of a running saver and only the caption differs, so a search by class alone
  // would end this run without a window.
  Host().AddOtherProcessWindow(SaverWindowClassName, "Preview");
  AtCreation([this](HWND w) { Host().InjectKey(w, 'Q', true); });

  EXPECT_EQ(RunSaverWindow(nullptr), 0);

  EXPECT_NE(theCreated.window, nullptr);
  EXPECT_EQ(theCreated.caption, "Screen Saver");
}

TEST_F(SaverRunTest, NoClassNoLoopAndTheHookReleasedWhenRegistrationFails) {
  UsePassword(TRUE);
  // The name is taken by a class of our own with no window called "Screen Saver".
  const HWND other = MakeRecorder(SaverWindowClassName, "something else");
  ASSERT_NE(other, nullptr);

  // The -1 sets a failed start apart from the 0 returned after a finished run or after handing
  // over to a running saver.
  EXPECT_EQ(RunSaverWindow(nullptr), -1);

  EXPECT_EQ(theShellState.saverWindow, nullptr);
  EXPECT_FALSE(Loaded("PASSWORD.CPL"));
  EXPECT_EQ(ScreenSaverRunningState(), FALSE);
}

TEST_F(SaverRunTest, NoLoopAndTheHookReleasedWhenCreationFails) {
  UsePassword(TRUE);
  // Creation is refused after the hook has been loaded, so this error path has to release it too.
  Host().RefuseWindows(true);

  EXPECT_EQ(RunSaverWindow(nullptr), -1);

  EXPECT_EQ(theShellState.saverWindow, nullptr);
  EXPECT_FALSE(Loaded("PASSWORD.CPL"));
  EXPECT_EQ(ScreenSaverRunningState(), FALSE);
}

}  // namespace
