// dismissal_rules.cpp: DefaultSaverProc, where the messages the application
// leaves end up: which input ends a full-screen saver, how far the mouse may
// move, what a close request does (the password question on the Windows 95
// family), and how the system's autoplay question is answered. Everything
// not settled here goes to DefWindowProcA, which destroys the window on an
// accepted close.
//
// Depends on: theShellState, ConfirmClose and the password request
// (shell/password_hooks.h).
// Not here: the first mouse moves the application swallows.
#include "shell/dismissal_rules.h"

#include <cstdlib>

#include "shell/password_hooks.h"
#include "shell/shell_state.h"

namespace {

// The close comes back later, through the application, to the close rule.
void PostClose(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

// The cursor's own position counts, not the one the message carries.
// Small moves add up: the reference stays until a close is posted.
void TestMouseMovement(HWND window) {
  POINT cursor{};
  GetCursorPos(&cursor);
  const long long moved = std::llabs(static_cast<long long>(cursor.x) - theShellState.referenceCursor.x) +
                          std::llabs(static_cast<long long>(cursor.y) - theShellState.referenceCursor.y);
  if (moved > static_cast<long long>(theShellState.mouseMoveThreshold)) {  // 5 pixels or more
    PostClose(window);
    theShellState.referenceCursor = cursor;
  }
}

// The input and system events that end a running full-screen saver. True
// when the message is answered here, with `result`.
bool ApplyInputRules(HWND window, UINT message, WPARAM wParam, LRESULT& result) {
  switch (message) {
    case WM_SHOWWINDOW:
      if (wParam) SetCursor(nullptr);
      return false;
    case WM_ACTIVATEAPP:
      if (!wParam) PostClose(window);  // another program came to the front
      return false;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      result = 1;  // the system would set the class cursor
      return true;
    case WM_POWER:
      if (wParam == PWR_CRITICALRESUME) PostClose(window);
      return false;
    case WM_POWERBROADCAST:
      PostClose(window);
      return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      PostClose(window);
      return false;
    case WM_MOUSEMOVE:
      TestMouseMovement(window);
      return false;
    default:
      return false;
  }
}

}  // namespace

LRESULT CALLBACK DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A preview is never ended by input, and a closing saver asks nothing more.
  if (!theShellState.isPreview && !theShellState.closeAccepted) {
    if (message == WM_CLOSE) {
      if (theShellState.isWindows9x && !ConfirmClose(window)) {
        GetCursorPos(&theShellState.referenceCursor);  // measure afresh from where the cursor stands now
        return 0;
      }
    } else if (message == PasswordRequest) {
      if (theShellState.isWindows9x)
        return theShellState.verifyPassword ? theShellState.verifyPassword(window) : TRUE;
    } else if (!theShellState.inPasswordCheck) {  // the dialog is up: no rule fires
      LRESULT result = 0;
      if (ApplyInputRules(window, message, wParam, result)) return result;
    }
  }
  if (theShellState.autoPlayMessage && message == theShellState.autoPlayMessage) {
    PostClose(window);
    return theShellState.verifyPassword ? 1 : 0;  // 1 cancels the system's AutoPlay while a password guards the screen
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
