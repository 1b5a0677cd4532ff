// dialog_keys_test.cpp: the dialog box keyboard interface on the display-less
// hosts, with the configuration dialog's template opened as the saver opens
// it (OK, Cancel, 1011 / 1012, 1013 / 1014, the field, 1025 / 1026; one of
// each pair checked): the focus Tab and Shift+Tab move over the tab stops,
// BM_SETCHECK moving WS_TABSTOP, the arrow keys' walk of a WS_GROUP group and
// the radio buttons it clicks, Space, Enter, Escape, the field's selection
// and typing over it, the focus a click gives, and the reports a host makes.
// Where Wine's dialog manager was watched doing the same (the walks of
// GetNextDlgGroupItem onto labels and group boxes), the rows follow it.
#include <algorithm>

#include "dialog_test_support.h"

namespace {

using DialogKeysTest = DialogTest;

constexpr int kRadios[] = {IDC_DESKTOP_MODE, IDC_FIXED_MODE, IDC_HARDWARE, IDC_SOFTWARE_ONLY, IDC_STATIC_VIEW,
                           IDC_PANNING_VIEW};

std::vector<std::string> Words(std::initializer_list<const char*> words) { return {words.begin(), words.end()}; }

// The radio buttons checked, as the dialog manager has them.
std::vector<int> Checked(HWND dialog) {
  std::vector<int> ids;
  for (int id : kRadios)
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) ids.push_back(id);
  return ids;
}

bool HasTabStop(HWND dialog, int id) { return (DWORD(GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE)) & WS_TABSTOP) != 0; }

TEST_F(DialogKeysTest, TabAndShiftTabVisitTheTabStopsInTemplateOrderAndWrap) {
  struct Case {
    const char* keys;
    std::vector<std::string> focus;  // after each key
  } cases[] = {
      {"Tab Tab Tab Tab Tab Tab Tab",
       Words({"2", "1011", "1013", "1024", "1025", "1", "2"})},  // the checked button of each pair
      {"S-Tab S-Tab S-Tab S-Tab S-Tab S-Tab", Words({"1025", "1024", "1013", "1011", "2", "1"})},
      {"Tab S-Tab S-Tab Tab", Words({"2", "1", "1025", "1"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::vector<std::string> focus;
    EXPECT_EQ(Walk(c.keys, &focus), 0);
    EXPECT_EQ(focus, c.focus);
  }
}

TEST_F(DialogKeysTest, CheckingARadioButtonMakesItATabStopAndUncheckingTakesThatAway) {
  struct Case {
    std::vector<int> checked;  // by BM_SETCHECK at WM_INITDIALOG, nothing else
    std::vector<std::string> focus;
  } cases[] = {
      {{}, Words({"2", "1024", "1", "2"})},  // no radio button is one
      {{IDC_FIXED_MODE, IDC_SOFTWARE_ONLY, IDC_PANNING_VIEW}, Words({"2", "1012", "1014", "1024", "1026", "1"})},
      {{IDC_DESKTOP_MODE, IDC_FIXED_MODE}, Words({"2", "1011", "1012", "1024", "1"})},  // BM_SETCHECK unchecks no other
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.checked));
    theDialogRecorder.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
      if (message != WM_INITDIALOG) return EndOnOkOrCancel(dialog, message, wParam, lParam);
      for (int id : c.checked) CheckDlgButton(dialog, id, BST_CHECKED);
      return 1;
    };
    std::vector<std::string> focus;
    std::string keys;
    for (std::size_t i = 0; i < c.focus.size(); ++i) keys += "Tab ";
    Walk(keys, &focus);
    EXPECT_EQ(focus, c.focus);
  }

  // The bit itself, as BM_SETCHECK leaves it.
  theDialogRecorder.handler = nullptr;
  Walk("", nullptr, [](HWND dialog) {
    EXPECT_FALSE(HasTabStop(dialog, IDC_FIXED_MODE));
    CheckDlgButton(dialog, IDC_FIXED_MODE, BST_CHECKED);
    EXPECT_TRUE(HasTabStop(dialog, IDC_FIXED_MODE));
    CheckDlgButton(dialog, IDC_FIXED_MODE, BST_UNCHECKED);
    EXPECT_FALSE(HasTabStop(dialog, IDC_FIXED_MODE));
    CheckDlgButton(dialog, IDOK, BST_UNCHECKED);
    EXPECT_TRUE(HasTabStop(dialog, IDOK));  // push buttons have no check to lose it with
  });
}

TEST_F(DialogKeysTest, ArrowKeysWalkTheGroupAndCheckTheAutomaticRadioButtonsTheyReach) {
  struct Case {
    const char* keys;
    std::vector<std::string> focus;
    std::vector<int> checked;  // at the end
    std::vector<int> clicked;  // BN_CLICKED of radio buttons, in order
  } cases[] = {
      {"Tab Tab Down", Words({"2", "1011", "1012"}), {IDC_FIXED_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}, {IDC_FIXED_MODE}},
      {"Tab Tab Right Left", Words({"2", "1011", "1012", "1011"}), {IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_STATIC_VIEW},
       {IDC_FIXED_MODE, IDC_DESKTOP_MODE}},
      // The group of 1013 goes on over its group box and the icon, and wraps to 1013.
      {"Tab Tab Tab Down Down Down Down", Words({"2", "1011", "1013", "1014", "Render device", "icon", "1013"}),
       {IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}, {IDC_SOFTWARE_ONLY, IDC_HARDWARE}},
      // Up from a group's first control wraps to its last: the group box that ends it.
      {"Tab Tab Up Up", Words({"2", "1011", "Direct3D resolution", "1012"}), {IDC_FIXED_MODE, IDC_HARDWARE, IDC_STATIC_VIEW},
       {IDC_FIXED_MODE}},
      // OK starts no group of its own: Up wraps round the template to 1026,
      // Down from 1026 comes back to OK, and Down from Cancel turns back to
      // the last group's first control, the label.
      {"Up Down Down Down", Words({"1026", "1", "2", "Number of balls"}), {IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_PANNING_VIEW},
       {IDC_PANNING_VIEW}},
      // An arrow onto a button already checked clicks nothing.
      {"S-Tab Up Down", Words({"1025", "View", "1025"}), {IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}, {}},
      // The field keeps the arrows: the focus stays in it.
      {"S-Tab S-Tab Left Right Up Down", Words({"1025", "1024", "1024", "1024", "1024", "1024"}),
       {IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    theDialogRecorder = DialogRecorderRecord{};
    std::vector<std::string> focus;
    std::vector<int> checked;
    Walk(c.keys, &focus, [&](HWND dialog) { checked = Checked(dialog); });
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(checked, c.checked);
    std::vector<int> clicked;
    for (const DialogSeen& s : theDialogRecorder.seen)
      if (s.message == WM_COMMAND && HIWORD(s.wParam) == BN_CLICKED) clicked.push_back(LOWORD(s.wParam));
    EXPECT_EQ(clicked, c.clicked);
  }
}

TEST_F(DialogKeysTest, SpacePressesTheFocusedButtonEnterTheFocusedOrDefaultOneEscapeCancels) {
  struct Case {
    const char* keys;
    INT_PTR result;
    std::vector<int> commands;  // WM_COMMAND ids other than the field's
  } cases[] = {
      {"Space", IDOK, {IDOK}},
      {"Tab Space", IDCANCEL, {IDCANCEL}},
      {"Tab Tab Space", 0, {IDC_DESKTOP_MODE}},  // a checked radio button is clicked again
      {"Enter", IDOK, {IDOK}},
      {"Tab Enter", IDCANCEL, {IDCANCEL}},              // the focused push button
      {"Down Enter", IDCANCEL, {IDCANCEL}},             // Cancel reached by the arrow
      {"Tab Tab Enter", IDOK, {IDOK}},                  // a radio button: the default button
      {"Tab Tab Tab Tab Enter", IDOK, {IDOK}},          // the field
      {"Tab Tab Tab Tab Space Enter", IDOK, {IDOK}},    // Space in the field is a character
      {"Esc", IDCANCEL, {IDCANCEL}},
      {"Tab Tab Tab Tab Esc", IDCANCEL, {IDCANCEL}},
      {"Up Down Down Down Esc", IDCANCEL, {IDC_PANNING_VIEW, IDCANCEL}},  // from the label
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    theDialogRecorder = DialogRecorderRecord{};
    EXPECT_EQ(Walk(c.keys), c.result);
    std::vector<int> commands = Commands();
    std::erase(commands, IDC_BALL_COUNT);
    EXPECT_EQ(commands, c.commands);
  }
}

TEST_F(DialogKeysTest, EnterTakesWhicheverPushButtonIsTheDefaultAndOkWithoutOne) {
  struct Case {
    const char* name;
    DWORD okType, cancelType;
    int command;
  } cases[] = {
      {"OK the default", BS_DEFPUSHBUTTON, BS_PUSHBUTTON, IDOK},
      {"Cancel the default", BS_PUSHBUTTON, BS_DEFPUSHBUTTON, IDCANCEL},
      {"no default", BS_PUSHBUTTON, BS_PUSHBUTTON, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theDialogRecorder = DialogRecorderRecord{};
    theDialogRecorder.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
      if (message == WM_INITDIALOG) {
        for (auto [id, type] : {std::pair{IDOK, c.okType}, std::pair{IDCANCEL, c.cancelType}}) {
          const HWND button = GetDlgItem(dialog, id);
          SetWindowLongA(button, GWL_STYLE, LONG((DWORD(GetWindowLongA(button, GWL_STYLE)) & ~BS_TYPEMASK) | type));
        }
      }
      return OpensLikeTheSaver(dialog, message, wParam, lParam);
    };
    EXPECT_EQ(Walk("Tab Tab Tab Tab Enter"), c.command);  // from the field
  }
}

TEST_F(DialogKeysTest, SpaceHoldsAButtonDownUntilItIsLetGo) {
  Walk("", nullptr, [](HWND dialog) {
    const HWND cancel = GetDlgItem(dialog, IDCANCEL);
    SendMessageA(cancel, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(SendMessageA(cancel, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    EXPECT_TRUE(Commands().empty());  // no click while it is down
    SendMessageA(cancel, WM_KILLFOCUS, 0, 0);  // let go elsewhere
    EXPECT_EQ(SendMessageA(cancel, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    SendMessageA(cancel, WM_KEYUP, VK_SPACE, LPARAM(0xC0000001u));
    EXPECT_TRUE(Commands().empty());  // nothing was down any more
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDOK), BM_GETSTATE, 0, 0) & BST_FOCUS, BST_FOCUS);
  });
}

TEST_F(DialogKeysTest, TheFieldSelectsAllWhenKeysReachItAndTypingReplacesTheSelection) {
  struct Case {
    const char* keys;
    std::string text;  // the field's text at the end
    int start, end;    // its selection then
  } cases[] = {
      {"Tab Tab Tab Tab", "50", 0, 2},
      {"Tab Tab Tab Tab type:123", "123", 3, 3},
      {"S-Tab S-Tab type:7", "7", 1, 1},
      {"Up Down Down Down Down", "50", 0, 2},             // reached by arrows from the label: selected too
      // An arrow drops the selection and moves the caret from where it was,
      // the selection's end, as Wine's edit field does; Up and Down as Left and Right.
      {"Tab Tab Tab Tab Left type:9", "590", 2, 2},
      {"Tab Tab Tab Tab Right type:9", "509", 3, 3},
      {"Tab Tab Tab Tab Up Up type:1", "150", 1, 1},
      {"Tab Tab Tab Tab Home Down type:7", "570", 2, 2},
      {"Tab Tab Tab Tab End S-Left type:8", "58", 2, 2},  // Shift stretches a selection from the caret
      {"Tab Tab Tab Tab Left S-Left S-Right S-Right type:3", "53", 2, 2},  // ... round its anchor
      {"Tab Tab Tab Tab Back type:4", "4", 1, 1},
      {"Tab Tab Tab Tab End Back Home type:2", "25", 1, 1},
      {"Tab Tab Tab Tab Space", " ", 1, 1},
      {"Tab Tab Tab Tab type:1 Tab Tab Tab Tab Tab Tab type:2", "2", 1, 1},  // selected again on the way round
      {"Tab type:77", "50", 0, 0},                         // a button takes no characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string text, stored;
    int start = -1, end = -1;
    Walk(c.keys, nullptr, [&](HWND dialog) {
      const OffscreenControl* field = dialogs_.Control(dialog, GetDlgItem(dialog, IDC_BALL_COUNT));
      text = field->text;
      start = field->selectionStart;
      end = field->selectionEnd;
      char buffer[16] = {};
      GetDlgItemTextA(dialog, IDC_BALL_COUNT, buffer, sizeof buffer);
      stored = buffer;
    });
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(stored, c.text);  // what the dialog procedure reads
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

TEST_F(DialogKeysTest, FocusNotifiesTheFieldsParentAsItComesAndGoes) {
  theDialogRecorder.handler = OpensLikeTheSaver;
  Walk("Tab Tab Tab Tab Tab");
  std::vector<WORD> codes;
  for (const DialogSeen& s : theDialogRecorder.seen)
    if (s.message == WM_COMMAND && LOWORD(s.wParam) == IDC_BALL_COUNT) codes.push_back(HIWORD(s.wParam));
  EXPECT_EQ(codes, (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
}

TEST_F(DialogKeysTest, AClickGivesTheFocusAndKeysGoOnFromThere) {
  struct Case {
    int clicked;
    const char* keys;
    std::vector<std::string> focus;  // after the click, then after each key
    std::string text;                // the field's at the end
  } cases[] = {
      {IDC_FIXED_MODE, "Tab Tab", Words({"1012", "1013", "1024"}), "50"},
      {IDC_BALL_COUNT, "type:1 Tab", Words({"1024", "1024", "1025"}), "501"},  // the caret at the end, nothing selected
      {IDC_PANNING_VIEW, "S-Tab Up", Words({"1026", "1024", "1024"}), "50"},
      {IDC_HARDWARE, "Down S-Tab", Words({"1013", "1014", "1011"}), "50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicked);
    std::vector<std::string> focus;
    std::string text;
    theDialogRecorder.handler = OpensLikeTheSaver;
    Run([&](HWND dialog) {
      dialogs_.Click(dialog, GetDlgItem(dialog, c.clicked));
      dialogs_.Then(dialog, [&, dialog] { focus.push_back(Who(dialogs_.Shown(dialog)->focus)); });
      std::istringstream words(c.keys);
      for (std::string word; words >> word;) {
        PlayKeys(dialogs_, dialog, word);
        dialogs_.Then(dialog, [&, dialog] { focus.push_back(Who(dialogs_.Shown(dialog)->focus)); });
      }
      dialogs_.Then(dialog, [&, dialog] {
        text = dialogs_.Control(dialog, GetDlgItem(dialog, IDC_BALL_COUNT))->text;
        EndDialog(dialog, 0);
      });
    });
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(DialogKeysTest, ProgramClicksMoveTheFocusAsTheMouseWould) {
  Walk("", nullptr, [this](HWND dialog) {
    SendDlgItemMessageA(dialog, IDC_SOFTWARE_ONLY, BM_CLICK, 0, 0);
    EXPECT_EQ(Who(dialogs_.Shown(dialog)->focus), "1014");
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SOFTWARE_ONLY, BM_GETSTATE, 0, 0), LRESULT(BST_CHECKED | BST_FOCUS));
  });
}

TEST_F(DialogKeysTest, InitialFocusIsTheFirstTabStopOnlyWhenInitDialogAsksForIt) {
  for (INT_PTR answer : {1, 0}) {
    SCOPED_TRACE(answer);
    theDialogRecorder = DialogRecorderRecord{};
    theDialogRecorder.handler = [answer](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
      const INT_PTR opened = OpensLikeTheSaver(dialog, message, wParam, lParam);
      return message == WM_INITDIALOG ? answer : opened;
    };
    std::vector<std::string> focus;
    std::string shownFirst;
    Run([&](HWND dialog) {
      shownFirst = Who(dialogs_.Shown(dialog)->focus);
      PlayKeys(dialogs_, dialog, "Tab");
      dialogs_.Then(dialog, [&, dialog] {
        focus.push_back(Who(dialogs_.Shown(dialog)->focus));
        EndDialog(dialog, 0);
      });
    });
    EXPECT_EQ(shownFirst, answer ? "1" : "none");
    EXPECT_EQ(focus, Words({answer ? "2" : "1"}));  // with none, Tab starts at the first tab stop
  }
}

TEST_F(DialogKeysTest, HostsAskWhichKeysTheDialogManagerTakes) {
  struct Case {
    const char* focusBy;  // keys that put the focus there first
    int key;
    bool taken;
  } cases[] = {
      {"", VK_TAB, true},          {"", VK_DOWN, true},        {"", VK_SPACE, true},
      {"", VK_RETURN, true},       {"", 'A', false},           {"", VK_BACK, false},
      {"S-Tab S-Tab", VK_TAB, true},  // the field keeps no Tab
      {"S-Tab S-Tab", VK_LEFT, false},   {"S-Tab S-Tab", VK_UP, false},
      {"S-Tab S-Tab", VK_SPACE, false},  // a character to the field
      {"S-Tab S-Tab", VK_RETURN, true},  {"S-Tab S-Tab", VK_ESCAPE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.focusBy << "\" then key " << c.key);
    bool taken = !c.taken;
    bool caughtUpAfter = true;
    Walk(c.focusBy, nullptr, [&](HWND dialog) {
      taken = DialogHostKey(dialog, c.key);
      caughtUpAfter = DialogHostCaughtUp();
    });
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(caughtUpAfter, !c.taken);  // a key taken is posted, and waits to be taken from the queue
  }
  EXPECT_FALSE(DialogHostKey(reinterpret_cast<HWND>(0x7777), VK_TAB));  // no such dialog
}

TEST_F(DialogKeysTest, NextTabAndGroupItemsSkipHiddenAndDisabledControls) {
  struct Case {
    const char* name;
    int hidden, disabled;  // 0: none
    int from;              // 0: a null control
    bool previous;
    const char* tab;       // GetNextDlgTabItem
    const char* group;     // GetNextDlgGroupItem
  } cases[] = {
      {"from OK", 0, 0, IDOK, false, "2", "2"},
      {"from null forward", 0, 0, 0, false, "1", "1"},
      // Documented: the first control is the start going back (Wine answers null here).
      {"from null back", 0, 0, 0, true, "1025", "1026"},
      {"Cancel hidden", IDCANCEL, 0, IDOK, false, "1011", "Number of balls"},
      {"Cancel disabled", 0, IDCANCEL, IDOK, false, "1011", "Number of balls"},
      {"1012 disabled", 0, IDC_FIXED_MODE, IDC_DESKTOP_MODE, false, "1013", "Direct3D resolution"},
      {"1013 disabled, back from 1014", 0, IDC_HARDWARE, IDC_SOFTWARE_ONLY, true, "1011", "icon"},
      {"the field hidden", IDC_BALL_COUNT, 0, IDC_HARDWARE, false, "1025", "1014"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string tab, group;
    Walk("", nullptr, [&](HWND dialog) {
      if (c.hidden) ShowWindow(GetDlgItem(dialog, c.hidden), SW_HIDE);
      if (c.disabled) {
        const HWND control = GetDlgItem(dialog, c.disabled);
        SetWindowLongA(control, GWL_STYLE, GetWindowLongA(control, GWL_STYLE) | LONG(WS_DISABLED));
      }
      const HWND from = c.from ? GetDlgItem(dialog, c.from) : nullptr;
      tab = Who(GetNextDlgTabItem(dialog, from, c.previous));
      group = Who(GetNextDlgGroupItem(dialog, from, c.previous));
    });
    EXPECT_EQ(tab, c.tab);
    EXPECT_EQ(group, c.group);
  }
}

TEST_F(DialogKeysTest, TheWindowGetsTheProgramsIconInEverySize) {
  Walk("");
  const OffscreenDialog& shown = dialogs_.Last();
  ASSERT_EQ(shown.icons.size(), 2u);
  EXPECT_EQ(shown.icons[0].width, 32);
  EXPECT_EQ(shown.icons[0].height, 32);
  EXPECT_EQ(shown.icons[1].width, 16);
  EXPECT_EQ(shown.icons[1].height, 16);
  // The 32 x 32 one is the picture the template's icon control shows.
  const OffscreenControl& picture = shown.controls[8];
  ASSERT_EQ(picture.kind, HostControlKind::Icon);
  EXPECT_EQ(picture.iconPixels, shown.icons[0].pixels);
  const auto opaque = std::count_if(shown.icons[1].pixels.begin(), shown.icons[1].pixels.end(),
                                    [](DWORD p) { return (p >> 24) != 0; });
  EXPECT_GT(opaque, 0);
}

}  // namespace
