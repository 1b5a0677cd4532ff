// dialog_box_test.cpp: DialogBoxParamA's modal loop on the display-less
// hosts: the messages a dialog procedure gets and their order, the keys and
// the close box, EndDialog's value (also from WM_INITDIALOG), other windows'
// timers behind the dialog, WM_QUIT inside the loop, and the ways a dialog
// cannot be shown.
#include "dialog_test_support.h"

#include <algorithm>
#include <string>

namespace {

using DialogBoxTest = DialogTest;

TEST_F(DialogBoxTest, InitDialogComesFirstThenCommandsInTheOrderOfTheUser) {
  theDialogRecorder.handler = EndOnOkOrCancel;
  const INT_PTR result = Run(
      [this](HWND dialog) {
        dialogs_.Click(dialog, GetDlgItem(dialog, IDC_FIXED_MODE));
        dialogs_.Type(dialog, GetDlgItem(dialog, IDC_BALL_COUNT), "77");
        dialogs_.Click(dialog, GetDlgItem(dialog, IDOK));
      },
      0x5EED);
  EXPECT_EQ(result, IDOK);

  struct Row {
    UINT message;
    int id;
    WORD code;
  };
  // Typing starts with a click into the field, which takes the focus; the click on OK takes it away.
  const Row expected[] = {
      {WM_INITDIALOG, 0, 0},
      {WM_COMMAND, IDC_FIXED_MODE, BN_CLICKED},
      {WM_COMMAND, IDC_BALL_COUNT, EN_SETFOCUS},
      {WM_COMMAND, IDC_BALL_COUNT, EN_CHANGE},
      {WM_COMMAND, IDC_BALL_COUNT, EN_KILLFOCUS},
      {WM_COMMAND, IDOK, BN_CLICKED},
  };
  std::vector<DialogSeen> seen;
  for (const DialogSeen& s : theDialogRecorder.seen)
    if (s.message == WM_INITDIALOG || s.message == WM_COMMAND) seen.push_back(s);
  ASSERT_EQ(seen.size(), std::size(expected));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].message, expected[i].message);
    if (expected[i].message == WM_COMMAND) {
      EXPECT_EQ(LOWORD(seen[i].wParam), WORD(expected[i].id));
      EXPECT_EQ(HIWORD(seen[i].wParam), expected[i].code);
      EXPECT_NE(seen[i].lParam, 0);  // the control's window
    }
  }
  // WM_INITDIALOG: the init parameter, and the control that would get the focus (OK, the first tab stop).
  EXPECT_EQ(seen[0].lParam, 0x5EED);
  EXPECT_EQ(dialogs_.Last().focus, reinterpret_cast<HWND>(seen[0].wParam));
  EXPECT_EQ(dialogs_.Last().controls[0].control, reinterpret_cast<HWND>(seen[0].wParam));
}

// A nonzero answer to WM_INITDIALOG lets the dialog give the focus to the proposed control, here
// OK. Zero means that the procedure has placed the focus itself; this one does not, so no control
// has it.
TEST_F(DialogBoxTest, InitDialogAnswerDecidesTheFocus) {
  for (INT_PTR answer : {1, 0}) {
    SCOPED_TRACE(answer);
    HWND okButton = nullptr;
    theDialogRecorder.handler = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
      if (message != WM_INITDIALOG) return 0;
      okButton = GetDlgItem(dialog, IDOK);
      return answer;
    };
    EXPECT_EQ(Run([](HWND dialog) { EndDialog(dialog, 5); }), 5);
    EXPECT_EQ(dialogs_.Last().focus, answer ? okButton : nullptr);
  }
}

// Each row leaves the dialog in another way and names the command that must result. "Enter after
// typing" also checks that Enter reaches the default button after text has gone into the edit
// field.
TEST_F(DialogBoxTest, KeysAndTheCloseBoxBecomeCommands) {
  struct Case {
    const char* name;
    std::function<void(OffscreenDialogs&, HWND)> act;
    int command;
  } cases[] = {
      {"Enter", [](OffscreenDialogs& d, HWND dialog) { d.PressEnter(dialog); }, IDOK},
      {"Enter after typing", [](OffscreenDialogs& d, HWND dialog) {
         d.Type(dialog, GetDlgItem(dialog, IDC_BALL_COUNT), "12");
         d.PressEnter(dialog);
       }, IDOK},
      {"Escape", [](OffscreenDialogs& d, HWND dialog) { d.PressEscape(dialog); }, IDCANCEL},
      {"close box", [](OffscreenDialogs& d, HWND dialog) { d.CloseBox(dialog); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared, so commands of the previous row would otherwise be counted in this
    // one.
    theDialogRecorder = DialogRecorderRecord{};
    theDialogRecorder.handler = EndOnOkOrCancel;
    EXPECT_EQ(Run([&](HWND dialog) { c.act(dialogs_, dialog); }), c.command);
    const std::vector<int> commands = Commands();
    ASSERT_FALSE(commands.empty());
    // Only the last command is compared, because typing puts an EN_CHANGE from the edit field
    // before it.
    EXPECT_EQ(commands.back(), c.command);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), IDOK) + std::count(commands.begin(), commands.end(), IDCANCEL),
              1);  // one way out, taken once
  }
}

// The close box starts a chain: default handling turns WM_SYSCOMMAND into WM_CLOSE, and that into
// the IDCANCEL command which ends the dialog.
TEST_F(DialogBoxTest, CloseBoxGoesThroughWmClose) {
  theDialogRecorder.handler = EndOnOkOrCancel;
  EXPECT_EQ(Run([this](HWND dialog) { dialogs_.CloseBox(dialog); }), IDCANCEL);
  std::vector<UINT> order;
  for (const DialogSeen& s : theDialogRecorder.seen)
    if (s.message == WM_SYSCOMMAND || s.message == WM_CLOSE || s.message == WM_COMMAND) order.push_back(s.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_COMMAND}));
}

// A procedure that returns nonzero for WM_CLOSE stops the default handling, so the dialog stays
// until the posted Escape arrives. The result is 100 + IDCANCEL, that is 102, which tells the
// procedure's own EndDialog value from a bare command id. The count of one close also shows that
// Escape does not pass through WM_CLOSE.
TEST_F(DialogBoxTest, ProcedureThatHandlesWmCloseKeepsTheDialog) {
  int closes = 0;
  theDialogRecorder.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_CLOSE) {
      if (++closes == 1) {
        // Posted, so that the modal loop picks it up as a key press and turns it into IDCANCEL;
        // nothing else in this test would end the dialog.
        PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 1);  // the next way out
        return 1;  // handled: no IDCANCEL from the default handling
      }
    }
    if (message == WM_COMMAND) EndDialog(dialog, 100 + LOWORD(wParam));
    return 0;
  };
  EXPECT_EQ(Run([this](HWND dialog) { dialogs_.CloseBox(dialog); }), 100 + IDCANCEL);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Commands(), (std::vector<int>{IDCANCEL}));
}

TEST_F(DialogBoxTest, EndDialogValueIsTheResultAndTheDialogGoes) {
  // Zero and a negative number are included because they must come back unchanged, like any other
  // value.
  for (INT_PTR value : {INT_PTR(0), INT_PTR(2), INT_PTR(-7), INT_PTR(123456)}) {
    SCOPED_TRACE(value);
    HWND dialogWindow = nullptr;
    EXPECT_EQ(Run([&](HWND dialog) {
                dialogWindow = dialog;
                EXPECT_TRUE(EndDialog(dialog, value));
                // EndDialog only hides the window and marks the loop as finished. The host's
                // record still exists here and is gone after Run returns, as the checks below
                // show.
                EXPECT_FALSE(dialogs_.Shown(dialog)->visible);  // hidden at once
              }),
              value);
    EXPECT_FALSE(IsWindow(dialogWindow));
    EXPECT_EQ(dialogs_.Shown(dialogWindow), nullptr);
    EXPECT_FALSE(EndDialog(dialogWindow, 1));  // no longer a dialog
  }
}

// As documented for Windows: a dialog ended while WM_INITDIALOG is being
// processed goes before it is shown and before the focus is set, whatever
// the procedure answers.
TEST_F(DialogBoxTest, EndDialogInInitDialogEndsItUnshown) {
  for (INT_PTR answer : {1, 0}) {
    SCOPED_TRACE(answer);
    theDialogRecorder.handler = [answer](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
      if (message != WM_INITDIALOG) return 0;
      EndDialog(dialog, 5);
      return answer;
    };
    bool shown = false;
    EXPECT_EQ(Run([&](HWND) { shown = true; }), 5);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dialogs_.Last().visible);
    EXPECT_EQ(dialogs_.Last().focus, nullptr);
    EXPECT_FALSE(IsWindow(dialogs_.Last().dialog));
  }
}

// What the timer window's procedure counts; it has no other way to reach the test.
struct TimerWindowRecord {
  int ticks;
  HWND dialog;
};
TimerWindowRecord timer;

// The timer belongs to a window outside the dialog, and its fifth tick is the one thing that ends
// the run. If the modal loop handled the dialog's messages alone, Run would not return.
TEST_F(DialogBoxTest, OtherWindowsTimersKeepFiring) {
  timer = TimerWindowRecord{};
  WNDCLASSA windowClass{};
  windowClass.lpszClassName = "DialogTestTimerWindow";
  windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // Comparing with == makes the call once, on the fifth tick, and 42 becomes the result of Run.
    if (message == WM_TIMER && ++timer.ticks == 5) EndDialog(timer.dialog, 42);
    return DefWindowProcA(window, message, wParam, lParam);
  };
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND saver = CreateWindowExA(0, windowClass.lpszClassName, "saver", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                               Program(), nullptr);
  ASSERT_NE(saver, nullptr);
  ASSERT_NE(SetTimer(saver, 1, 0, nullptr), 0u);

  EXPECT_EQ(Run([&](HWND dialog) { timer.dialog = dialog; }), 42);
  // Still five: no further tick was dispatched once the dialog had been ended.
  EXPECT_EQ(timer.ticks, 5);

  DestroyWindow(saver);
  UnregisterClassA(windowClass.lpszClassName, nullptr);
}

// The modal loop takes the WM_QUIT meant for the program, so it has to end with 0 and post the
// message again with the same exit code.
TEST_F(DialogBoxTest, QuitInsideTheLoopEndsItAndIsPostedAgain) {
  EXPECT_EQ(Run([](HWND) { PostQuitMessage(9); }), 0);
  MSG message{};
  // GetMessageA returns 0 for WM_QUIT and removes it from the queue, so it does not stay behind
  // for later code.
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);  // the WM_QUIT, for the loop outside
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 9u);
}

// Both look-ups fail before a dialog exists, so the procedure is not called, not even with
// WM_INITDIALOG.
TEST_F(DialogBoxTest, MissingTemplateGivesMinusOne) {
  EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(999), nullptr, RecordingDialogProc, 0), -1);
  EXPECT_EQ(DialogBoxParamA(Program(), "CONFIGURE", nullptr, RecordingDialogProc, 0), -1);  // named: none are
  EXPECT_TRUE(theDialogRecorder.seen.empty());
}

TEST_F(DialogBoxTest, NoDialogHostGivesMinusOneAndSaysSo) {
  theHost.dialogs = nullptr;
  testing::internal::CaptureStderr();
  const INT_PTR result = Run(nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  // Put back before the checks, because theHost is shared beyond this test.
  theHost.dialogs = &dialogs_;
  EXPECT_EQ(result, -1);
  // One newline means exactly one line of complaint, and the next check wants the dialog's number
  // in it.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("dialog 2003"), std::string::npos) << said;
  EXPECT_TRUE(theDialogRecorder.seen.empty());
}

// The second run, with refusal switched off, shows that the failed attempt left no state that
// blocks a later dialog.
TEST_F(DialogBoxTest, HostThatCannotShowItGivesMinusOne) {
  dialogs_.RefuseDialogs(true);
  EXPECT_EQ(Run(nullptr), -1);
  EXPECT_TRUE(theDialogRecorder.seen.empty());
  dialogs_.RefuseDialogs(false);
  theDialogRecorder.handler = EndOnOkOrCancel;
  EXPECT_EQ(Run([this](HWND dialog) { dialogs_.PressEscape(dialog); }), IDCANCEL);  // nothing was left behind
}

TEST_F(DialogBoxTest, TheDialogShowsNoTopLevelHostWindow) {
  std::size_t shownWindows = 0;
  Run([&](HWND dialog) {
    // Counted while the dialog is open; after Run a zero would prove nothing.
    shownWindows = windows_.ShownCount();
    EndDialog(dialog, 1);
  });
  EXPECT_EQ(shownWindows, 0u);
  EXPECT_EQ(dialogs_.Last().caption, "Direct3D Screen Saver Configuration");
}

}  // namespace
