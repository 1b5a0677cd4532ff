// dialog_test_support.h: a recording dialog procedure and a fixture that
// shows dialogs on the display-less hosts (offscreen windows and dialogs).
// Tests play the user from OnShown, inside DialogBoxParamA; the DLGPROC's
// handler decides what each message does (EndDialog on a command, say).
// Keys are written as a line of words (PlayKeys), and a control is named
// by its id, or by its text when it has none of its own (Who).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/offscreen/offscreen_dialogs.h"
#include "host/offscreen/offscreen_windows.h"
#include "resource.h"

struct DialogSeen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct DialogRecorderRecord {
  std::vector<DialogSeen> seen;
  // Answers the message (the DLGPROC's result); null answers 0 to everything.
  std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;
};
inline DialogRecorderRecord theDialogRecorder;

inline INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  theDialogRecorder.seen.push_back(DialogSeen{message, wParam, lParam});
  return theDialogRecorder.handler ? theDialogRecorder.handler(dialog, message, wParam, lParam) : 0;
}

// The saver's own way of ending: OK and Cancel end the dialog with their id.
inline INT_PTR EndOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return 1;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return 1;
  }
  return 0;
}

// Opens as the saver's dialog does: 50 balls, the first button of each pair
// checked (BM_SETCHECK); OK and Cancel end it.
inline INT_PTR OpensLikeTheSaver(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(dialog, IDC_BALL_COUNT, "50");
    for (int id : {IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}) CheckDlgButton(dialog, id, BST_CHECKED);
    return 1;
  }
  return EndOnOkOrCancel(dialog, message, wParam, lParam);
}

// Keys as a user types them, one word each: Tab, S-Tab (Shift+Tab), S-Left, S-Right, Left,
// Right, Up, Down, Space, Enter, Esc, Back, Del, Home, End, and "type:TEXT"
// for characters. Unknown words fail the test.
inline void PlayKeys(OffscreenDialogs& dialogs, HWND dialog, const std::string& keys) {
  struct Name {
    const char* word;
    int key;
    bool shift;
  };
  static constexpr Name kNames[] = {
      {"Tab", VK_TAB, false},     {"S-Tab", VK_TAB, true},  {"S-Left", VK_LEFT, true}, {"Left", VK_LEFT, false},
      {"S-Right", VK_RIGHT, true}, {"Right", VK_RIGHT, false},
      {"Up", VK_UP, false},       {"Down", VK_DOWN, false}, {"Space", VK_SPACE, false}, {"Enter", VK_RETURN, false},
      {"Esc", VK_ESCAPE, false},  {"Back", VK_BACK, false}, {"Del", VK_DELETE, false}, {"Home", VK_HOME, false},
      {"End", VK_END, false},
  };
  std::istringstream words(keys);
  for (std::string word; words >> word;) {
    if (word.rfind("type:", 0) == 0) {
      dialogs.TypeCharacters(dialog, word.c_str() + 5);
      continue;
    }
    bool known = false;
    for (const Name& n : kNames) {
      if (word != n.word) continue;
      dialogs.PressKey(dialog, n.key, n.shift);
      known = true;
    }
    if (!known) ADD_FAILURE() << "no such key: " << word;
  }
}

// A control by its id, or by its text when it has none of its own (-1); "none" for null.
inline std::string Who(HWND control) {
  if (!control) return "none";
  const int id = GetDlgCtrlID(control);
  if (WORD(id) != 0xFFFF) return std::to_string(id);
  char text[64] = {};
  GetWindowTextA(control, text, sizeof text);
  return text[0] ? text : "icon";
}

class DialogTest : public testing::Test {
 protected:
  explicit DialogTest(HostDialogFont font = HostDialogFont{6, 13}) : dialogs_(font) {
    theDialogRecorder = DialogRecorderRecord{};
  }
  ~DialogTest() override { theDialogRecorder = DialogRecorderRecord{}; }

  static HINSTANCE Program() { return GetModuleHandleA(nullptr); }

  // Shows the configuration dialog with the recording procedure; `user`
  // runs once it is visible.
  INT_PTR Run(std::function<void(HWND)> user, LPARAM initParameter = 0) {
    dialogs_.OnShown = [user](HWND dialog) {
      if (user) user(dialog);
    };
    return DialogBoxParamA(Program(), MAKEINTRESOURCEA(IDD_CONFIGURE), nullptr, RecordingDialogProc, initParameter);
  }

  // The dialog opened like the saver's; `keys` played word by word, noting
  // after each where the focus is as the host shows it. `last` runs after
  // the keys, when the dialog is still up; then the dialog ends (0) if the
  // keys did not end it. Gives DialogBoxParamA's result.
  INT_PTR Walk(const std::string& keys, std::vector<std::string>* focus = nullptr,
               std::function<void(HWND)> last = nullptr) {
    if (!theDialogRecorder.handler) theDialogRecorder.handler = OpensLikeTheSaver;
    return Run([this, keys, focus, last](HWND dialog) {
      std::istringstream words(keys);
      for (std::string word; words >> word;) {
        PlayKeys(dialogs_, dialog, word);
        if (focus) dialogs_.Then(dialog, [this, dialog, focus] { focus->push_back(Who(dialogs_.Shown(dialog)->focus)); });
      }
      dialogs_.Then(dialog, [dialog, last] {
        if (last) last(dialog);
        EndDialog(dialog, 0);
      });
    });
  }

  // The WM_COMMAND ids the procedure saw, in order.
  static std::vector<int> Commands() {
    std::vector<int> ids;
    for (const DialogSeen& s : theDialogRecorder.seen)
      if (s.message == WM_COMMAND) ids.push_back(LOWORD(s.wParam));
    return ids;
  }

  OffscreenWindows windows_;
  OffscreenDialogs dialogs_;
};
