// message_box_test.cpp: MessageBoxA on the display-less hosts: the buttons,
// default button and icon each type asks for, the answer the user's choice
// gives, the close box and Escape where Windows takes them, the owner and
// caption the host is told, other windows' messages behind the box, WM_QUIT
// inside its loop, and the boxes that cannot be shown.
#include "dialog_test_support.h"

#include <algorithm>
#include <string>

namespace {

using MessageBoxTest = DialogTest;

std::vector<int> ButtonIds(const OffscreenMessageBox& box) {
  std::vector<int> ids;
  for (const OffscreenMessageButton& button : box.buttons) ids.push_back(button.id);
  return ids;
}

struct TypeCase {
  UINT type;
  std::vector<int> buttons;  // left to right
  DWORD defaultButton;
  int closeAnswer;           // 0: the close box and Escape do nothing
};

const TypeCase kTypes[] = {
    {MB_OK, {IDOK}, 0, IDOK},
    {MB_OKCANCEL, {IDOK, IDCANCEL}, 0, IDCANCEL},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0, 0},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, 0, IDCANCEL},
    {MB_YESNO, {IDYES, IDNO}, 0, 0},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, 0, IDCANCEL},
    {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, 0, IDCANCEL},
    {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, 2, IDCANCEL},
    {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, 1, IDCANCEL},
    {MB_OKCANCEL | MB_DEFBUTTON3, {IDOK, IDCANCEL}, 0, IDCANCEL},  // past the last button: the first
};

TEST_F(MessageBoxTest, EachTypeShowsItsButtonsAndGivesTheOneChosen) {
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
    dialogs_.OnMessageBox = [&](DWORD box) { dialogs_.PressMessageBoxButton(box, c.buttons.back()); };
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.buttons.back());
    const OffscreenMessageBox& shown = dialogs_.MessageBoxes().back();
    EXPECT_EQ(ButtonIds(shown), c.buttons);
    EXPECT_EQ(shown.defaultButton, c.defaultButton);
    EXPECT_FALSE(shown.open);  // taken down once answered
  }
  // Without a user of its own the offscreen host presses the default button, as Enter would.
  dialogs_.OnMessageBox = nullptr;
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(dialogs_.MessageBoxes().back().buttons[1].text, "No");
}

TEST_F(MessageBoxTest, TheCloseBoxAnswersCancelOkAloneOrNothing) {
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
    bool unansweredAfterClose = false;
    dialogs_.OnMessageBox = [&](DWORD box) {
      dialogs_.CloseMessageBox(box);
      dialogs_.Then(nullptr, [&, box] {
        unansweredAfterClose = dialogs_.MessageBoxes().back().answer == 0;
        dialogs_.PressMessageBoxButton(box, c.buttons.front());  // answered by then, or still to choose
      });
    };
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.closeAnswer ? c.closeAnswer : c.buttons.front());
    EXPECT_EQ(unansweredAfterClose, c.closeAnswer == 0);
  }
}

TEST_F(MessageBoxTest, TheHostIsToldTheOwnerCaptionTextAndIcon) {
  struct Case {
    UINT icon;
    HostMessageIcon shown;
  } icons[] = {
      {0, HostMessageIcon::None},
      {MB_ICONERROR, HostMessageIcon::Error},
      {MB_ICONWARNING, HostMessageIcon::Warning},
      {MB_ICONINFORMATION, HostMessageIcon::Information},
      {MB_ICONQUESTION, HostMessageIcon::Question},
      {0x80, HostMessageIcon::None},  // MB_USERICON: not offered
  };
  for (const Case& c : icons) {
    SCOPED_TRACE(c.icon);
    // From the dialog's procedure, as the saver asks, owned by the dialog.
    HWND owner = nullptr;
    theDialogRecorder.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
      if (message != WM_COMMAND || LOWORD(wParam) != IDOK) return 0;
      owner = dialog;
      EndDialog(dialog, MessageBoxA(dialog, "line one\nline two", nullptr, MB_OK | c.icon));
      return 1;
    };
    EXPECT_EQ(Run([this](HWND dialog) { dialogs_.Click(dialog, GetDlgItem(dialog, IDOK)); }), IDOK);
    const OffscreenMessageBox& shown = dialogs_.MessageBoxes().back();
    EXPECT_EQ(shown.owner, owner);
    EXPECT_TRUE(shown.ownerIsOwn);
    EXPECT_EQ(shown.caption, "Error");  // Windows' caption when none is given
    EXPECT_EQ(shown.text, "line one\nline two");
    EXPECT_EQ(shown.icon, c.shown);
  }
  MessageBoxA(reinterpret_cast<HWND>(0x1234567), "foreign owner", "caption", MB_OK);
  EXPECT_FALSE(dialogs_.MessageBoxes().back().ownerIsOwn);
}

// What the timer window's procedure counts; it has no other way to reach the test.
struct TickRecord {
  int ticks;
  DWORD box;
  OffscreenDialogs* dialogs;
};
TickRecord ticking;

TEST_F(MessageBoxTest, OtherWindowsMessagesKeepComingBehindIt) {
  ticking = TickRecord{0, 0, &dialogs_};
  WNDCLASSA windowClass{};
  windowClass.lpszClassName = "MessageBoxTestTimerWindow";
  windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_TIMER && ++ticking.ticks == 5) ticking.dialogs->PressMessageBoxButton(ticking.box, IDCANCEL);
    return DefWindowProcA(window, message, wParam, lParam);
  };
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND saver = CreateWindowExA(0, windowClass.lpszClassName, "saver", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                               Program(), nullptr);
  ASSERT_NE(saver, nullptr);
  ASSERT_NE(SetTimer(saver, 1, 0, nullptr), 0u);

  dialogs_.OnMessageBox = [](DWORD box) { ticking.box = box; };  // the user waits; the timer answers
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(ticking.ticks, 5);

  DestroyWindow(saver);
  UnregisterClassA(windowClass.lpszClassName, nullptr);
}

TEST_F(MessageBoxTest, QuitInsideTheLoopEndsItWithNoAnswerAndIsPostedAgain) {
  dialogs_.OnMessageBox = [](DWORD) { PostQuitMessage(7); };
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), 0);
  EXPECT_FALSE(dialogs_.MessageBoxes().back().open);
  MSG message{};
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);  // the WM_QUIT, for the loop outside
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(MessageBoxTest, BoxesThatCannotBeShownGiveZero) {
  dialogs_.OnMessageBox = [](DWORD) { ADD_FAILURE() << "shown"; };
  struct Case {
    const char* what;
    UINT type;
    bool host;
    bool refusing;
    bool says;  // one line on stderr
  } cases[] = {
      {"MB_HELP", MB_OK | MB_HELP, true, false, true},
      {"no such set of buttons", 7, true, false, true},
      {"no dialog host", MB_OK, false, false, true},
      {"a host that cannot show it", MB_OK, true, true, false},  // the host says why itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    theHost.dialogs = c.host ? &dialogs_ : nullptr;
    dialogs_.RefuseDialogs(c.refusing);
    testing::internal::CaptureStderr();
    const int answer = MessageBoxA(nullptr, "text", "caption", c.type);
    const std::string said = testing::internal::GetCapturedStderr();
    theHost.dialogs = &dialogs_;
    dialogs_.RefuseDialogs(false);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.says ? 1 : 0) << said;
  }
  EXPECT_TRUE(dialogs_.MessageBoxes().empty());
}

}  // namespace
