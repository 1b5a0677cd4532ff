// password_hooks.h: on the Windows 95 family, the system's screen-saver
// password: the verifier loaded before a full-screen run, the
// screen-saver-running switch, the confirmation before a close, and the
// system's password-change dialog. Inert on every other family.
#pragma once

#include <windows.h>

// MPR.DLL's PwdChangePasswordA: the provider's registry name, the owner
// window and two reserved words; the result is not looked at.
using ChangePasswordEntry = DWORD(WINAPI*)(LPCSTR provider, HWND owner, DWORD reserved1, DWORD reserved2);

inline constexpr UINT PasswordRequest = WM_APP;  // sent by ConfirmClose, answered by DefaultSaverProc

void LoadPasswordHook();
void UnloadPasswordHook();
void SetScreenSaverRunning(BOOL running);
BOOL ConfirmClose(HWND window);  // non-zero: the close may proceed
void ChangeSaverPassword(HWND owner);
