// The saver window's message routing and dismissal rules, on a saver window
// made without RunSaverWindow's loop, driven by the display-less host's input
// and by messages sent straight to it. A close that proceeds is watched all
// the way: the WM_CLOSE comes back through the queue and DefWindowProcA
// destroys the window.
#include "shell_test_support.h"

namespace {

using SaverWindowTest = ShellTest;

// The window is gone after the queue has run dry: a close was posted and proceeded.
bool ClosedAfterPump(SaverWindowTest& test, HWND window) {
  // The pump must come first: a dismissal only posts WM_CLOSE, and the window exists until that
  // message has been handled.
  test.Pump();
  return !IsWindow(window);
}

// ---- Movement test -------------------------------------------------------

struct MoveCase {
  const char* name;
  std::vector<POINT> moves;  // cursor positions in turn, from a reference of (100, 100)
  bool closes;
};

// The distance is the sum of the horizontal and vertical offsets, and five closes. (102, 102)
// gives 2 + 2 = 4 and stays, while (97, 98) gives 3 + 2 = 5 and closes, though its straight-line
// distance is below four. The one-pixel rows show that small moves leave the reference where it
// was, or five steps would never add up. The jitter row travels far in total but is never more
// than four from the start.
const MoveCase kMoveCases[] = {
    {"FourRight", {{104, 100}}, false},
    {"TwoRightTwoDown", {{102, 102}}, false},
    {"FourUpLeft", {{97, 99}}, false},
    {"FiveRight", {{105, 100}}, true},
    {"ThreeLeftTwoUp", {{97, 98}}, true},
    {"OnePixelStepsReachFive", {{101, 100}, {102, 100}, {103, 100}, {104, 100}, {105, 100}}, true},
    {"OnePixelStepsStopAtFour", {{101, 100}, {102, 100}, {103, 100}, {104, 100}}, false},
    {"JitterWithinFour", {{102, 100}, {98, 100}, {100, 102}, {100, 98}, {102, 102}, {98, 98}, {101, 97}}, false},
};

class MovementCases : public SaverWindowTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(MovementCases, ClosesOnceTheCursorIsFivePixelsFromTheReference) {
  // The position must be set before the window is made, since creation copies it into
  // referenceCursor; the assertions below guard that starting point.
  Host().SetCursorPosition(POINT{100, 100});
  const HWND window = MakeSaverWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(theShellState.referenceCursor.x, 100);
  ASSERT_EQ(theShellState.referenceCursor.y, 100);

  for (POINT p : GetParam().moves) Host().InjectMouseMove(window, p);

  EXPECT_EQ(ClosedAfterPump(*this, window), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Rows, MovementCases, testing::ValuesIn(kMoveCases),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(SaverWindowTest, MovementIsReadFromTheCursorNotTheMessage) {
  Host().SetCursorPosition(POINT{100, 100});
  const HWND window = MakeSaverWindow();
  // The message claims a point 800 pixels away by the summed distance, yet nothing may close.
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(500, 500));  // the cursor has not moved
  EXPECT_FALSE(TakeClose(window));
  Host().SetCursorPosition(POINT{110, 100});
  // The reverse case: the message names the old reference, but the cursor itself is 10 pixels off,
  // so a close is posted.
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  EXPECT_TRUE(TakeClose(window));
  EXPECT_EQ(theShellState.referenceCursor.x, 110) << "a posted close makes the position the new reference";
}

// ---- Input and system events in full screen and in a preview ------------

enum class Event { KeyDown, KeyUp, SystemKeyDown, SystemKeyUp, LeftDown, LeftUp, RightDown, RightUp, MiddleDown,
                   MiddleUp, Wheel, Deactivate, Activate, PowerBroadcast };

struct EventCase {
  const char* name;
  Event event;
  bool closesFullScreen;
};

// For keys and buttons the press closes and the release does not. The release of a key that was
// already down when the saver started therefore cannot end it.
const EventCase kEventCases[] = {
    {"KeyDown", Event::KeyDown, true},          {"KeyUp", Event::KeyUp, false},
    {"SystemKeyDown", Event::SystemKeyDown, true}, {"SystemKeyUp", Event::SystemKeyUp, false},
    {"LeftDown", Event::LeftDown, true},        {"LeftUp", Event::LeftUp, false},
    {"RightDown", Event::RightDown, true},      {"RightUp", Event::RightUp, false},
    {"MiddleDown", Event::MiddleDown, true},    {"MiddleUp", Event::MiddleUp, false},
    {"Wheel", Event::Wheel, false},             {"Deactivate", Event::Deactivate, true},
    {"Activate", Event::Activate, false},       {"PowerBroadcast", Event::PowerBroadcast, true},
};

void Inject(OffscreenWindows& host, HWND window, Event e) {
  // This must match the position both tests set before they make the window. Otherwise a button
  // event could also count as movement, and a row such as LeftUp could close for the wrong reason.
  const POINT at{10, 10};  // the cursor's own place: no movement
  switch (e) {
    case Event::KeyDown: host.InjectKey(window, 'A', true); break;
    case Event::KeyUp: host.InjectKey(window, 'A', false); break;
    // The last argument asks for the system form of the key, which arrives as WM_SYSKEYDOWN and
    // not as WM_KEYDOWN.
    case Event::SystemKeyDown: host.InjectKey(window, 'X', true, true); break;
    case Event::SystemKeyUp: host.InjectKey(window, 'X', false, true); break;
    case Event::LeftDown: host.InjectMouseButton(window, WM_LBUTTONDOWN, at); break;
    case Event::LeftUp: host.InjectMouseButton(window, WM_LBUTTONUP, at); break;
    case Event::RightDown: host.InjectMouseButton(window, WM_RBUTTONDOWN, at); break;
    case Event::RightUp: host.InjectMouseButton(window, WM_RBUTTONUP, at); break;
    case Event::MiddleDown: host.InjectMouseButton(window, WM_MBUTTONDOWN, at); break;
    case Event::MiddleUp: host.InjectMouseButton(window, WM_MBUTTONUP, at); break;
    case Event::Wheel: host.InjectMouseWheel(window, 1); break;
    case Event::Deactivate: host.InjectFocus(window, false); break;
    case Event::Activate: host.InjectFocus(window, true); break;
    // Power is the one event here that names no window.
    case Event::PowerBroadcast: host.InjectPower(true); break;
  }
}

class EventCases : public SaverWindowTest, public testing::WithParamInterface<EventCase> {};

TEST_P(EventCases, FullScreenClosesOnPressesDeactivationAndPower) {
  Host().SetCursorPosition(POINT{10, 10});
  const HWND window = MakeSaverWindow();
  ASSERT_NE(window, nullptr);
  Inject(Host(), window, GetParam().event);
  // The event may only post a close, so the result is read after the queue has been emptied.
  EXPECT_EQ(ClosedAfterPump(*this, window), GetParam().closesFullScreen);
}

TEST_P(EventCases, PreviewIsNeverClosedByInputNorShowsTheCursorHidden) {
  Host().SetCursorPosition(POINT{10, 10});
  const DWORD parent = Host().AddForeignWindow(RECT{0, 0, 152, 112}, POINT{300, 200});
  // A parent makes the window a preview; the same event table runs against it, but
  // closesFullScreen is left out of account.
  const HWND window = MakeSaverWindow(reinterpret_cast<HWND>(std::uintptr_t{parent}));
  ASSERT_NE(window, nullptr);
  Inject(Host(), window, GetParam().event);
  // From (10, 10) this is 50 + 50 = 100 pixels, twenty times the distance that would close a
  // full-screen saver.
  Host().InjectMouseMove(window, POINT{60, 60});  // far from the reference too
  EXPECT_FALSE(ClosedAfterPump(*this, window));
  EXPECT_FALSE(CursorHidden());
}

INSTANTIATE_TEST_SUITE_P(Rows, EventCases, testing::ValuesIn(kEventCases),
                         [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

struct SentCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  bool closes;
};

// WM_POWER closes for PWR_CRITICALRESUME but not for the other two codes, whereas
// WM_POWERBROADCAST closes whatever its wParam is, as the 0x1234 row shows.
const SentCase kSentCases[] = {
    {"PowerCriticalResume", WM_POWER, PWR_CRITICALRESUME, true},
    {"PowerSuspendRequest", WM_POWER, PWR_SUSPENDREQUEST, false},
    {"PowerSuspendResume", WM_POWER, PWR_SUSPENDRESUME, false},
    {"BroadcastSuspend", WM_POWERBROADCAST, PBT_APMSUSPEND, true},
    {"BroadcastResume", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, true},
    {"BroadcastAnything", WM_POWERBROADCAST, 0x1234, true},
    {"ActivateAppOff", WM_ACTIVATEAPP, FALSE, true},
    {"ActivateAppOn", WM_ACTIVATEAPP, TRUE, false},
};

class SentCases : public SaverWindowTest, public testing::WithParamInterface<SentCase> {};

TEST_P(SentCases, PostsACloseForPowerAndDeactivation) {
  const HWND window = MakeSaverWindow();
  // SendMessageA runs the window procedure before it returns, so a close posted by the rule is
  // already waiting when TakeClose looks.
  SendMessageA(window, GetParam().message, GetParam().wParam, 0);
  EXPECT_EQ(TakeClose(window), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Rows, SentCases, testing::ValuesIn(kSentCases),
                         [](const testing::TestParamInfo<SentCase>& info) { return std::string(info.param.name); });

// ---- Messages the shell answers itself -----------------------------------

TEST_F(SaverWindowTest, CaptionNeverChangesInEitherKind) {
  const DWORD parent = Host().AddForeignWindow(RECT{0, 0, 152, 112}, POINT{300, 200});
  // The null parent gives the full-screen kind and the foreign one the preview.
  for (const HWND previewParent : {HWND{}, reinterpret_cast<HWND>(std::uintptr_t{parent})}) {
    const HWND window = MakeSaverWindow(previewParent);
    ASSERT_NE(window, nullptr);
    // Passed on to the system, this message would store the new text. The caption has to hold
    // because a second start tells a running saver from a preview by it.
    EXPECT_EQ(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Other")), 0);
    char text[32] = {};
    GetWindowTextA(window, text, sizeof text);
    EXPECT_STREQ(text, previewParent ? "Preview" : "Screen Saver");
    // Each window is destroyed before the next is made, since theShellState describes a single
    // saver window at a time.
    DestroyWindow(window);
  }
}

TEST_F(SaverWindowTest, FullScreenSwallowsTaskSwitchAndScreenSaveCommands) {
  const HWND window = MakeSaverWindow();
  // An answer of 0 without the system's handling makes these commands vanish, so the user cannot
  // switch away and a second saver is not started.
  for (WPARAM command : {SC_NEXTWINDOW, SC_PREVWINDOW, SC_SCREENSAVE})
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, command, 0), 0) << std::hex << command;
  EXPECT_TRUE(IsWindow(window));
  // DefWindowProcA turns SC_CLOSE into a WM_CLOSE sent at once. No password is held, so the window
  // is gone when this call returns and no pump is needed.
  SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);  // any other command reaches the system
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SaverWindowTest, FullScreenHidesTheCursorAtCreationAndOnPaint) {
  const HWND window = MakeSaverWindow();
  EXPECT_TRUE(CursorHidden());
  // Any cursor that is not null undoes the hiding. Without this step the check after WM_PAINT
  // would only see what creation had already done.
  SetCursor(reinterpret_cast<HCURSOR>(std::uintptr_t{0x1234}));
  SendMessageA(window, WM_PAINT, 0, 0);
  EXPECT_TRUE(CursorHidden());
  SetCursor(reinterpret_cast<HCURSOR>(std::uintptr_t{0x1234}));
  // The 1 tells the system that the cursor has been dealt with, so it does not set the class's or
  // the parent's cursor.
  EXPECT_EQ(SendMessageA(window, WM_SETCURSOR, WPARAM(window), 0), 1);
  EXPECT_TRUE(CursorHidden());
}

TEST_F(SaverWindowTest, PreviewPostsHelpAndContextMenuToItsParentInTheParentsName) {
  // The parent is a recorder in this process, so what the preview posts to it can be read back
  // from recorded_.
  const HWND parent = MakeRecorder();
  const HWND window = MakeSaverWindow(parent);
  ASSERT_NE(window, nullptr);
  // The wParam names the preview on the way in and must name the parent on the way out, while the
  // lParam passes unchanged.
  EXPECT_EQ(SendMessageA(window, WM_HELP, WPARAM(window), 0x77), 1);
  EXPECT_EQ(SendMessageA(window, WM_CONTEXTMENU, WPARAM(window), MAKELPARAM(5, 6)), 1);
  // The requests are posted and not sent, so recorded_ is filled only once the queue runs.
  Pump();
  ASSERT_EQ(recorded_.size(), 2u);
  EXPECT_EQ(recorded_[0].message, WM_HELP);
  EXPECT_EQ(recorded_[0].wParam, WPARAM(parent));
  EXPECT_EQ(recorded_[0].lParam, 0x77);
  EXPECT_EQ(recorded_[1].message, WM_CONTEXTMENU);
  EXPECT_EQ(recorded_[1].wParam, WPARAM(parent));
  EXPECT_EQ(recorded_[1].lParam, MAKELPARAM(5, 6));
}

TEST_F(SaverWindowTest, PreviewOfAForeignParentAnswersHelpItself) {
  const DWORD parent = Host().AddForeignWindow(RECT{0, 0, 152, 112}, POINT{300, 200});
  const HWND window = MakeSaverWindow(reinterpret_cast<HWND>(std::uintptr_t{parent}));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), reinterpret_cast<HWND>(std::uintptr_t{parent}));
  // The host cannot queue into another program's window; the request is still
  // answered 1 here and never reaches the system's handling.
  EXPECT_EQ(SendMessageA(window, WM_HELP, 0, 0), 1);
  EXPECT_EQ(SendMessageA(window, WM_CONTEXTMENU, 0, 0), 1);
}

// ---- NT family: no password, no autoplay ---------------------------------

TEST_F(SaverWindowTest, NtFamilyClosesAtOnceWithoutAskingAndHasNoAutoPlay) {
  // A password value and the library are both on offer, but without UseWindows95 the fixture stays
  // in the NT family.
  SetUsePassword(1);
  OfferPasswordCpl();
  const HWND window = MakeSaverWindow();
  EXPECT_EQ(theShellState.autoPlayMessage, 0u);
  // With autoPlayMessage at 0, the registered number matches no rule and must not post a close.
  SendMessageA(window, RegisterWindowMessageA("QueryCancelAutoPlay"), 0, 0);
  EXPECT_FALSE(TakeClose(window)) << "no message is the autoplay question";
  EXPECT_EQ(SendMessageA(window, PasswordRequest, 0, 0), 0) << "the request goes to the system";
  // The close is accepted without a question, so the window is destroyed before SendMessageA
  // returns.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(theFakes.verifyCalls, 0);
}

// ---- Windows 95 family: the password question ----------------------------

using PasswordWindowTest = ShellTest;

TEST_F(PasswordWindowTest, KeyPressAsksAndAWrongPasswordKeepsTheSaverRunning) {
  // The argument is the answer the fake verifier will give: FALSE refuses the close.
  UsePassword(FALSE);
  // Loaded by hand because the window is made without RunSaverWindow. With no verifier held, the
  // close would be accepted without a dialog.
  LoadPasswordHook();
  Host().SetCursorPosition(POINT{10, 10});
  const HWND window = MakeSaverWindow();
  bool checkingDuringDialog = false;
  // Runs inside the verifier call, so it sees the shell state as it is while the dialog is up. It
  // works on the test's locals by reference, which is sound because the pump below calls it before
  // they go out of scope.
  theFakes.duringVerify = [&](HWND) {
    checkingDuringDialog = theShellState.inPasswordCheck == 1;
    SetCursor(reinterpret_cast<HCURSOR>(std::uintptr_t{0x1234}));  // the dialog shows the cursor
    Host().SetCursorPosition(POINT{300, 250});                       // and the user moved it
  };

  Host().InjectKey(window, 'A', true);
  Pump();

  EXPECT_EQ(theFakes.verifyCalls, 1);
  EXPECT_EQ(theFakes.verifyWindow, window);
  EXPECT_TRUE(checkingDuringDialog);
  EXPECT_TRUE(IsWindow(window));
  // Both flags must be back at 0 after a refusal. With either still at 1 the dismissal rules stay
  // silent, and no later key press would bring the dialog back.
  EXPECT_EQ(theShellState.inPasswordCheck, 0u);
  EXPECT_EQ(theShellState.closeAccepted, 0u);
  EXPECT_TRUE(CursorHidden());
  // The reference follows the cursor to where the dialog left it. Measured from the old (10, 10),
  // the next mouse message would see 290 + 240 = 530 pixels and ask for the password again at
  // once.
  EXPECT_EQ(theShellState.referenceCursor.x, 300);
  EXPECT_EQ(theShellState.referenceCursor.y, 250);
  // The refusal must leave its tick count here, because the wait before the next dialog is
  // measured from it.
  EXPECT_NE(theShellState.lastPasswordCheck, 0xFFFFFFFFu);
}

TEST_F(PasswordWindowTest, RightPasswordClosesAndInputNoLongerReachesTheApplication) {
  UsePassword(TRUE);
  LoadPasswordHook();
  const HWND window = MakeSaverWindow();
  HWND seenAfterAccept = nullptr;
  theFakes.duringVerify = [&](HWND) { seenAfterAccept = window; };
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(theFakes.verifyCalls, 1);
  EXPECT_EQ(seenAfterAccept, window);
  EXPECT_FALSE(IsWindow(window));
  // The flag stays set after the window has been destroyed.
  EXPECT_EQ(theShellState.closeAccepted, 1u);
}

TEST_F(PasswordWindowTest, ClosingSaverAnswersTimerZeroAndLeavesInputToTheSystem) {
  UseWindows95();  // no password: the first close is accepted
  const HWND window = MakeSaverWindow();
  theShellState.closeAccepted = 1;  // as ConfirmClose leaves it, with the window still there
  EXPECT_EQ(SendMessageA(window, WM_TIMER, FrameTimer, 0), 0);
  SendMessageA(window, WM_KEYDOWN, 'A', 0);
  SendMessageA(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  EXPECT_FALSE(TakeClose(window)) << "no rule fires once closing";
  // ConfirmClose answers FALSE while closeAccepted is 1, so a close routed through it would be
  // refused here. The window goes only because the message is passed straight to the system.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window)) << "the system destroys it without asking again";
}

struct RetryCase {
  const char* name;
  DWORD startOffset;  // the tick counter's offset during the first dialog
  DWORD later;        // how far it is moved on before the second key press
  int dialogs;
};

// A press exactly 200 ms after the dialog's end asks again; one at 100 does not. In the last row
// the dialog ends at about 0xFFFFFF9B and the second press comes near 199, beyond the wrap.
// Unsigned subtraction still gives 300 there, whereas comparing the two readings directly would
// put the press before the dialog.
const RetryCase kRetryCases[] = {
    {"SecondPressAtOnce", 0, 0, 1},
    {"SecondPressAfter100", 0, 100, 1},  // the real clock adds the test's own microseconds
    {"SecondPressAt200", 0, 200, 2},
    {"AcrossTheCounterWrap", 0xFFFFFFFFu - 100u, 300, 2},
};

class RetryCases : public PasswordWindowTest, public testing::WithParamInterface<RetryCase> {};

TEST_P(RetryCases, ASecondPressWithin200msOfTheDialogsEndDoesNothing) {
  const RetryCase& c = GetParam();
  UsePassword(FALSE);
  LoadPasswordHook();
  const HWND window = MakeSaverWindow();
  // The subtraction may wrap, and that is intended. With the counter at 5000 and a start of 0, the
  // offset becomes 2^32 - 5000, and adding it to the real count gives 0.
  DWORD offset = c.startOffset - GetTickCount();  // the counter reads startOffset now
  SetTickCountOffset(offset);
  Host().InjectKey(window, 'A', true);
  Pump();
  ASSERT_EQ(theFakes.verifyCalls, 1);

  // The counter already includes the first offset, so only the difference is added. If the dialog
  // ended at 3, `later` is 200 and the counter now reads 4, the offset grows by 199 and the
  // counter reads 203.
  offset += theShellState.lastPasswordCheck + c.later - GetTickCount();  // now: the dialog's end + later
  SetTickCountOffset(offset);
  Host().InjectKey(window, 'B', true);
  Pump();

  EXPECT_EQ(theFakes.verifyCalls, c.dialogs);
  // The window survives in every row because the verifier refuses; the rows differ only in the
  // number of dialogs.
  EXPECT_TRUE(IsWindow(window));
}

INSTANTIATE_TEST_SUITE_P(Rows, RetryCases, testing::ValuesIn(kRetryCases),
                         [](const testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

TEST_F(PasswordWindowTest, DuringTheDialogNoRuleFiresAndACloseIsRefusedWithoutAnotherDialog) {
  UsePassword(FALSE);
  LoadPasswordHook();
  Host().SetCursorPosition(POINT{10, 10});
  const HWND window = MakeSaverWindow();
  // This and closePosted start with the values the test must not end with, so a callback that
  // never ran would fail the checks.
  LRESULT closeAnswer = -1;
  bool closePosted = true;
  theFakes.duringVerify = [&](HWND w) {
    // A key, a power message and a move of 190 + 190 pixels would each close the window at any
    // other time; none may post a close while the dialog is up.
    SendMessageA(w, WM_KEYDOWN, 'A', 0);
    SendMessageA(w, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    Host().SetCursorPosition(POINT{200, 200});
    SendMessageA(w, WM_MOUSEMOVE, 0, 0);
    closePosted = TakeClose(w);
    // Moved once more after the mouse message, so the reference expected at the end is the
    // cursor's place when the dialog closes and not the one that message saw.
    Host().SetCursorPosition(POINT{222, 111});
    // This enters the window procedure again from inside the verifier. It has to answer 0 without
    // asking, since a second dialog would run this callback again and nest without end.
    closeAnswer = SendMessageA(w, WM_CLOSE, 0, 0);  // from outside, while the dialog is up
  };
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(closePosted);
  EXPECT_EQ(closeAnswer, 0);
  EXPECT_EQ(theFakes.verifyCalls, 1);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(theShellState.referenceCursor.x, 222);
  EXPECT_EQ(theShellState.referenceCursor.y, 111);
}

TEST_F(PasswordWindowTest, TwoPendingTimerMessagesAreRemovedBeforeTheDialog) {
  UsePassword(FALSE);
  LoadPasswordHook();
  const HWND window = MakeSaverWindow();
  // Three messages tell the possible outcomes apart: removing two leaves one, while removing a
  // single one would leave two and clearing the queue none.
  for (int i = 0; i < 3; ++i) PostMessageA(window, WM_TIMER, FrameTimer, 0);
  // Stays at -1 unless the callback runs, so a missing dialog cannot pass for an empty queue.
  int timersLeft = -1;
  theFakes.duringVerify = [&](HWND w) {
    timersLeft = 0;
    MSG m;
    while (PeekMessageA(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE)) ++timersLeft;
  };
  // Sent directly and not pumped, because a pump would handle the timer messages before the dialog
  // could count them.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(timersLeft, 1);
}

struct AutoPlayCase {
  const char* name;
  bool password;
  // An answer of 1 to QueryCancelAutoPlay cancels the autoplay; 0 lets it go ahead.
  LRESULT answer;
  int dialogs;  // after the posted close has been handled
  bool closed;
};

// Both rows post a close. With a password the dialog then refuses it and the saver stays; without
// one it goes through unasked.
const AutoPlayCase kAutoPlayCases[] = {
    {"WithAPassword", true, 1, 1, false},  // the verifier refuses here
    {"WithoutAPassword", false, 0, 0, true},
};

class AutoPlayCases : public PasswordWindowTest, public testing::WithParamInterface<AutoPlayCase> {};

TEST_P(AutoPlayCases, AnswersOneWithAPasswordAndPostsAClose) {
  const AutoPlayCase& c = GetParam();
  if (c.password)
    UsePassword(FALSE);
  else
    UseWindows95();
  // Called in both rows; without a password value it holds no verifier, which is what makes the
  // second row answer 0.
  LoadPasswordHook();
  const HWND window = MakeSaverWindow();
  const UINT autoPlay = RegisterWindowMessageA("QueryCancelAutoPlay");
  ASSERT_EQ(theShellState.autoPlayMessage, autoPlay);

  EXPECT_EQ(SendMessageA(window, autoPlay, 0, 0), c.answer);
  // The answer above comes back at once, but the close waits in the queue, so the dialogs can be
  // counted only after this pump.
  EXPECT_EQ(ClosedAfterPump(*this, window), c.closed);
  EXPECT_EQ(theFakes.verifyCalls, c.dialogs);
}

INSTANTIATE_TEST_SUITE_P(Rows, AutoPlayCases, testing::ValuesIn(kAutoPlayCases),
                         [](const testing::TestParamInfo<AutoPlayCase>& info) { return std::string(info.param.name); });

}  // namespace
