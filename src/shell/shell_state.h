// shell_state.h: the shell's one process-wide record of flags and handles:
// the Windows family, the saver window and its kind, the closing and
// password-check flags, the password verifier, the autoplay message, the
// input-method handles, the mouse reference and the last password dialog.
// Only the shell reads and writes it; nothing is ever reset.
#pragma once

#include <windows.h>

using VerifyPasswordEntry = BOOL(WINAPI*)(HWND window);                 // VerifyScreenSavePwd
using AssociateContextEntry = HIMC(WINAPI*)(HWND window, HIMC context);  // ImmAssociateContext

struct ShellState {
  HINSTANCE instance;                  // the saver's own module
  DWORD isWindows9x;                   // 1 on the Windows 95 family
  HWND saverWindow;
  DWORD isPreview;                     // 1: a preview child of a given window
  DWORD closeAccepted;                 // once 1, never 0 again
  DWORD inPasswordCheck;               // 1 while the password dialog is up
  HMODULE passwordLibrary;
  VerifyPasswordEntry verifyPassword;  // non-null: a password is in force
  UINT autoPlayMessage;                // "QueryCancelAutoPlay" on the Windows 95 family, else 0
  HMODULE imeLibrary;
  AssociateContextEntry imeAssociate;
  HIMC savedImeContext;
  POINT referenceCursor;               // where mouse movement is measured from
  DWORD lastPasswordCheck;             // tick count when the last dialog ended; 0xFFFFFFFF: none yet
  DWORD mouseMoveThreshold;            // 4 pixels, never changed
};

extern ShellState theShellState;
