// dialog_controls_test.cpp: the dialog's controls as a dialog procedure uses
// them: check states, automatic radio groups, text in and out of the edit
// field (with GetDlgItemTextA's truncation), control look-ups, and the
// layout the dialog host is given in pixels.
#include "dialog_test_support.h"

#include <cstring>

namespace {

// Opens the IDD_CONFIGURE dialog and checks its controls from two sides: through the Win32 calls a
// dialog procedure makes, and through what the OffscreenDialogs host holds for the same control.
// Most tests pass a body to Inside, which runs it once the dialog is shown and then ends the
// dialog. The radio button test instead installs its own handler, as it has to look during
// WM_COMMAND. The layout tests fix the font's base units so that pixel positions can be worked out
// by hand. The radio buttons listed here form three pairs, each with its own choice.
constexpr int kRadios[] = {IDC_DESKTOP_MODE, IDC_FIXED_MODE, IDC_HARDWARE, IDC_SOFTWARE_ONLY, IDC_STATIC_VIEW,
                           IDC_PANNING_VIEW};

using DialogControlsTest = DialogTest;

// Runs the dialog, calls `inside` once it is shown, and ends it.
void Inside(OffscreenDialogs& dialogs, std::function<void(HWND)> inside) {
  theDialogRecorder.handler = EndOnOkOrCancel;
  // Capturing the parameter by reference is enough, because DialogBoxParamA below is modal and
  // returns only after the dialog has ended.
  dialogs.OnShown = [&](HWND dialog) {
    inside(dialog);
    EndDialog(dialog, IDOK);
  };
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONFIGURE), nullptr, RecordingDialogProc, 0);
}

// Sets a check by message and by CheckDlgButton, and reads it back by message, by
// IsDlgButtonChecked and from the host. Setting a check this way touches one button alone;
// clearing the rest of the group belongs to a click, which the next test covers.
TEST_F(DialogControlsTest, CheckStateSetAndRead) {
  Inside(dialogs_, [&](HWND dialog) {
    // Nothing is checked at first, since the handler used by Inside sets no checks on
    // WM_INITDIALOG.
    for (int id : kRadios) EXPECT_EQ(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED)) << id;
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_STATIC_VIEW, BM_SETCHECK, BST_CHECKED, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_STATIC_VIEW, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_STATIC_VIEW), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PANNING_VIEW), BST_UNCHECKED);  // BM_SETCHECK leaves the others alone
    EXPECT_TRUE(dialogs_.Control(dialog, GetDlgItem(dialog, IDC_STATIC_VIEW))->checked);  // the host shows it

    EXPECT_TRUE(CheckDlgButton(dialog, IDC_STATIC_VIEW, BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_STATIC_VIEW), BST_UNCHECKED);
    EXPECT_FALSE(dialogs_.Control(dialog, GetDlgItem(dialog, IDC_STATIC_VIEW))->checked);

    // A push button takes the message without complaint but keeps no state, so the read below
    // gives 0.
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDOK, BM_SETCHECK, BST_CHECKED, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDOK, BM_GETCHECK, 0, 0), 0);  // push buttons have no check
    // 4711 is the id of no control here: CheckDlgButton reports failure, while the message form
    // just answers 0.
    EXPECT_FALSE(CheckDlgButton(dialog, 4711, BST_CHECKED));            // no such control
    EXPECT_EQ(SendDlgItemMessageA(dialog, 4711, BM_GETCHECK, 0, 0), 0);
  });
}

// Each row sets checks during WM_INITDIALOG, clicks one control and looks at all the radio buttons
// when that click's WM_COMMAND arrives. The group must therefore be updated before the command is
// sent. In the first row, clicking IDC_FIXED_MODE clears IDC_DESKTOP_MODE, while the checks in the
// other two groups stay.
TEST_F(DialogControlsTest, AutomaticRadioButtonsKeepOnePerGroup) {
  struct Case {
    std::vector<int> checkedFirst;  // BM_SETCHECK before the click
    int clicked;
    std::vector<int> checkedAfter;
  } cases[] = {
      {{IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}, IDC_FIXED_MODE, {IDC_FIXED_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}},
      {{IDC_FIXED_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}, IDC_SOFTWARE_ONLY,
       {IDC_FIXED_MODE, IDC_SOFTWARE_ONLY, IDC_STATIC_VIEW}},
      // 1025 and 1026 share the group the label starts: neither has WS_GROUP.
      {{IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}, IDC_PANNING_VIEW,
       {IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_PANNING_VIEW}},
      {{IDC_PANNING_VIEW}, IDC_STATIC_VIEW, {IDC_STATIC_VIEW}},
      {{}, IDC_DESKTOP_MODE, {IDC_DESKTOP_MODE}},              // from none checked
      {{IDC_DESKTOP_MODE}, IDC_DESKTOP_MODE, {IDC_DESKTOP_MODE}},  // a checked one stays checked
      {{IDC_HARDWARE}, IDOK, {IDC_HARDWARE}},                  // push buttons change no radio
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click " << c.clicked);
    theDialogRecorder = DialogRecorderRecord{};
    theDialogRecorder.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
      if (message == WM_INITDIALOG) {
        // CheckDlgButton clears no neighbours, so a row can start with a check in each group or
        // with none at all.
        for (int id : c.checkedFirst) CheckDlgButton(dialog, id, BST_CHECKED);
        return 1;
      }
      if (message == WM_COMMAND && LOWORD(wParam) == WORD(c.clicked)) {
        for (int id : kRadios) {
          const bool expected = std::count(c.checkedAfter.begin(), c.checkedAfter.end(), id) != 0;
          EXPECT_EQ(IsDlgButtonChecked(dialog, id), expected ? BST_CHECKED : BST_UNCHECKED) << id;
          EXPECT_EQ(dialogs_.Control(dialog, GetDlgItem(dialog, id))->checked, expected) << id;
        }
        // 77 is returned on this path alone, so getting it from DialogBoxParamA proves that the
        // checks above ran.
        EndDialog(dialog, 77);
        return 1;
      }
      return 0;
    };
    dialogs_.OnShown = [&](HWND dialog) { dialogs_.Click(dialog, GetDlgItem(dialog, c.clicked)); };
    EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(IDD_CONFIGURE), nullptr, RecordingDialogProc, 0), 77);
    // The button that loses its check sends no command; only the clicked one does.
    EXPECT_EQ(Commands(), (std::vector<int>{c.clicked}));
  }
}

// The size counts the terminating zero, so size 5 yields the four characters "1234" and size 6
// yields "12345". Size 7 is the first that holds all of "123456". The return value is the number
// of characters copied, without the terminator.
TEST_F(DialogControlsTest, GetDlgItemTextTruncatesAndTerminates) {
  Inside(dialogs_, [&](HWND dialog) {
    EXPECT_TRUE(SetDlgItemTextA(dialog, IDC_BALL_COUNT, "123456"));
    EXPECT_EQ(dialogs_.Control(dialog, GetDlgItem(dialog, IDC_BALL_COUNT))->text, "123456");  // the field shows it
    struct Case {
      int size;
      UINT count;
      const char* text;
    } cases[] = {{5, 4, "1234"}, {1, 0, ""}, {7, 6, "123456"}, {64, 6, "123456"}, {6, 5, "12345"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.size);
      char buffer[80];
      // The filler makes an overrun visible at buffer[c.size]; the largest size, 64, keeps that
      // index inside the 80 bytes.
      std::memset(buffer, 'X', sizeof buffer);
      EXPECT_EQ(GetDlgItemTextA(dialog, IDC_BALL_COUNT, buffer, c.size), c.count);
      EXPECT_STREQ(buffer, c.text);
      EXPECT_EQ(buffer[c.size], 'X');  // nothing written past the size given
    }
    // With size 0 there is no room even for a terminator, so the buffer must stay as it was.
    char untouched[4] = {'X', 'X', 'X', 'X'};
    EXPECT_EQ(GetDlgItemTextA(dialog, IDC_BALL_COUNT, untouched, 0), 0u);
    EXPECT_EQ(untouched[0], 'X');
    // For a missing control the count is 0 and the buffer becomes an empty string, so the old
    // "abc" cannot be taken for the control's text.
    char none[8] = "abc";
    EXPECT_EQ(GetDlgItemTextA(dialog, 4711, none, sizeof none), 0u);
    EXPECT_STREQ(none, "");
    EXPECT_FALSE(SetDlgItemTextA(dialog, 4711, "x"));
  });
}

TEST_F(DialogControlsTest, TypedTextIsWhatTheFieldHolds) {
  Inside(dialogs_, [&](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_BALL_COUNT, "50");
    // Typing replaces the "50" and the field filters nothing: the space and the letters stay, nine
    // characters in all. The 5-byte buffer below therefore gets the space and "123".
    dialogs_.Type(dialog, GetDlgItem(dialog, IDC_BALL_COUNT), " 12345abc");
    char buffer[5];
    EXPECT_EQ(GetDlgItemTextA(dialog, IDC_BALL_COUNT, buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, " 123");
    char whole[32];
    EXPECT_EQ(GetWindowTextA(GetDlgItem(dialog, IDC_BALL_COUNT), whole, sizeof whole), 9);
    EXPECT_STREQ(whole, " 12345abc");
  });
}

// Checks the look-up in both directions, from id to window and from window back to id and parent,
// then the cases where no control can be found.
TEST_F(DialogControlsTest, ControlsAreFoundByIdAndKnowTheirId) {
  Inside(dialogs_, [&](HWND dialog) {
    for (int id : {IDOK, IDCANCEL, IDC_DESKTOP_MODE, IDC_BALL_COUNT, IDC_PANNING_VIEW}) {
      SCOPED_TRACE(id);
      const HWND control = GetDlgItem(dialog, id);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(GetDlgCtrlID(control), id);
      EXPECT_EQ(GetParent(control), dialog);
    }
    EXPECT_EQ(GetDlgItem(dialog, 4711), nullptr);
    EXPECT_EQ(GetDlgItem(nullptr, IDOK), nullptr);
    EXPECT_EQ(GetDlgItem(GetDlgItem(dialog, IDOK), IDOK), nullptr);  // a control is no dialog
    // The first of the controls numbered -1 (0xFFFF in a template): the resolution group box.
    char text[32];
    GetWindowTextA(GetDlgItem(dialog, -1), text, sizeof text);
    EXPECT_STREQ(text, "Direct3D resolution");
    char caption[64];
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Direct3D Screen Saver Configuration");
  });
}

// Base units of 7 x 15 pixels: x by 7/4, y by 15/8, each value rounded on its own.
class DialogLayoutTest : public DialogTest {
 protected:
  // Fixed base units make the expected pixels independent of the fonts on the machine.
  DialogLayoutTest() : DialogTest(HostDialogFont{7, 15}) {}
};

TEST_F(DialogLayoutTest, HostGetsPixelRectsFromTheFontsBaseUnits) {
  // No action is needed, as the host's last dialog can still be read after it has closed.
  Inside(dialogs_, [](HWND) {});
  const OffscreenDialog& shown = dialogs_.Last();
  EXPECT_EQ(dialogs_.FontFaceAsked(), "MS Sans Serif");
  EXPECT_EQ(dialogs_.FontPointsAsked(), 8);
  EXPECT_EQ(shown.clientWidth, 536);   // 306 * 7 / 4 = 535.5
  EXPECT_EQ(shown.clientHeight, 379);  // 202 * 15 / 8 = 378.75
  // index is the control's position in the template. group is a running number shared by
  // neighbouring controls: the label at 9, the edit field at 10 and the radio button at 13 are all
  // in group 3.
  struct Row {
    std::size_t index;
    HostControlKind kind;
    RECT rect;
    int group;
    bool tabStop;
  } rows[] = {
      {0, HostControlKind::DefaultPushButton, {18, 339, 18 + 88, 339 + 26}, 0, true},    // 10,181 50x14
      {1, HostControlKind::PushButton, {149, 339, 149 + 88, 339 + 26}, 0, true},         // 85 -> 148.75
      {2, HostControlKind::RadioButton, {347, 28, 347 + 144, 28 + 19}, 1, false},        // 198,15 82x10
      {4, HostControlKind::GroupBox, {340, 9, 340 + 184, 9 + 66}, 1, false},             // 194,5 105x35
      {8, HostControlKind::Icon, {9, 19, 9 + 35, 19 + 38}, 2, false},                    // 5,10 20x20
      {9, HostControlKind::Label, {77, 38, 77 + 100, 38 + 17}, 3, false},                // 44,20 57x9
      {10, HostControlKind::Edit, {177, 32, 177 + 77, 32 + 23}, 3, true},                // 101,17 44x12
      {13, HostControlKind::RadioButton, {49, 173, 49 + 161, 173 + 26}, 3, false},       // 28,92 92x14
  };
  ASSERT_EQ(shown.controls.size(), 14u);
  // Sizes are rounded apart from positions. For the second button, x 85 gives 148.75, so 149, and
  // width 50 gives 87.5, so 88, which puts the right edge at 237. Converting the edge itself, 135,
  // would give 236.25 and so 236.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    const OffscreenControl& c = shown.controls[row.index];
    EXPECT_EQ(c.kind, row.kind);
    // RECT has no comparison operator, so the four sides are compared as vectors, which are also
    // printed on a failure.
    EXPECT_EQ((std::vector<LONG>{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}),
              (std::vector<LONG>{row.rect.left, row.rect.top, row.rect.right, row.rect.bottom}));
    EXPECT_EQ(c.group, row.group);
    EXPECT_EQ(c.tabStop, row.tabStop);
  }
  EXPECT_EQ(shown.controls[0].text, "OK");
  EXPECT_EQ(shown.controls[12].text, "Static View");
}

// The control windows must agree with the rectangles given to the host. The client area is
// expected to fill the whole rectangle, so no border is taken off.
TEST_F(DialogLayoutTest, ControlWindowsHaveTheHostsRects) {
  Inside(dialogs_, [&](HWND dialog) {
    const OffscreenDialog& shown = *dialogs_.Shown(dialog);
    for (const OffscreenControl& c : shown.controls) {
      RECT client{};
      ASSERT_TRUE(GetClientRect(c.control, &client));
      EXPECT_EQ(client.right, c.rect.right - c.rect.left);
      EXPECT_EQ(client.bottom, c.rect.bottom - c.rect.top);
      POINT origin{0, 0}, dialogOrigin{0, 0};
      ClientToScreen(c.control, &origin);
      ClientToScreen(dialog, &dialogOrigin);
      // Both origins are in screen coordinates; subtracting the dialog's removes its place on the
      // screen and leaves the position within its client area.
      EXPECT_EQ(origin.x - dialogOrigin.x, c.rect.left);
      EXPECT_EQ(origin.y - dialogOrigin.y, c.rect.top);
    }
  });
}

}  // namespace
