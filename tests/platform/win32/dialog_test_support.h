// dialog_test_support.h: a recording dialog procedure and a fixture that
// shows dialogs on the display-less hosts (offscreen windows and dialogs).
// Tests play the user from OnShown, inside DialogBoxParamA; the DLGPROC's
// handler decides what each message does (EndDialog on a command, say).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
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
