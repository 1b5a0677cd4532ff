// password_hooks.h: on the Windows 95 family, the system's screen-saver
// password: the verifier loaded before a full-screen run, the
// screen-saver-running switch, the confirmation before a close, and the
// system's password-change dialog. Inert on every other family.
#pragma once

#include <windows.h>

void LoadPasswordHook();
void UnloadPasswordHook();
void SetScreenSaverRunning(BOOL running);
BOOL ConfirmClose(HWND window);  // non-zero: the close may proceed
void ChangeSaverPassword(HWND owner);
