// password_hooks.cpp: the Windows 95 family's screen-saver password. The
// registry says whether a password is in force; PASSWORD.CPL's verifier asks
// for it before a close; MPR.DLL shows the change dialog. The saver never
// sees the password itself, only the verifier's yes or no.
//
// Depends on: theShellState (shell/shell_state.h); the password request is
// answered in DefaultSaverProc (shell/dismissal_rules.cpp).
// Not here: the family test (the entry), the reference reset after a refusal
// (the dismissal rules).
#include "shell/password_hooks.h"

#include <cstring>

#include "shell/shell_state.h"

namespace {

constexpr char DesktopKey[] = "Control Panel\\Desktop";
constexpr char UsePasswordValue[] = "ScreenSaveUsePassword";
constexpr DWORD NoPasswordCheckYet = 0xFFFFFFFF;  // lastPasswordCheck before the first dialog
constexpr DWORD PasswordRetryDelay = 200;         // milliseconds after a dialog in which a close is refused unasked
constexpr UINT LibraryPathSize = 260;             // the system's longest path, terminator included

// Loads one of the system's own libraries by its full path in the system
// directory. Deliberately not the bare name: that would go through the
// library search order, which starts at the saver's own directory and the
// current one, where anybody may have left a PASSWORD.CPL of their own.
HMODULE LoadSystemLibrary(const char* fileName) {
  char path[LibraryPathSize];
  const UINT directoryLength = GetSystemDirectoryA(path, LibraryPathSize);
  const std::size_t nameLength = std::strlen(fileName);
  if (directoryLength == 0 || directoryLength + 1 + nameLength >= LibraryPathSize) return nullptr;  // no such path
  path[directoryLength] = '\\';
  std::memcpy(path + directoryLength + 1, fileName, nameLength + 1);
  return LoadLibraryA(path);
}

// A library entry as its own function type; void(*)() is the type any
// function pointer may pass through without a cast-function-type warning.
template <class Entry>
Entry EntryOf(FARPROC address) {
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

void LoadPasswordHook() {
  if (!theShellState.isWindows9x) return;
  if (theShellState.passwordLibrary) UnloadPasswordHook();  // at most one copy is ever held

  HKEY desktop = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, DesktopKey, &desktop) != ERROR_SUCCESS) return;  // no password
  DWORD usePassword = 0;  // a shorter value fills only its first bytes
  DWORD size = sizeof usePassword;
  if (RegQueryValueExA(desktop, UsePasswordValue, nullptr, nullptr, reinterpret_cast<LPBYTE>(&usePassword), &size) ==
          ERROR_SUCCESS &&
      usePassword != 0) {
    theShellState.passwordLibrary = LoadSystemLibrary("PASSWORD.CPL");
    if (theShellState.passwordLibrary) {
      theShellState.verifyPassword =
          EntryOf<VerifyPasswordEntry>(GetProcAddress(theShellState.passwordLibrary, "VerifyScreenSavePwd"));
      if (theShellState.verifyPassword)
        SetScreenSaverRunning(TRUE);
      else
        UnloadPasswordHook();  // a library without the verifier is no password
    }
  }
  RegCloseKey(desktop);
}

void UnloadPasswordHook() {
  if (!theShellState.isWindows9x || !theShellState.passwordLibrary) return;
  FreeLibrary(theShellState.passwordLibrary);
  theShellState.passwordLibrary = nullptr;
  if (theShellState.verifyPassword) {
    theShellState.verifyPassword = nullptr;
    SetScreenSaverRunning(FALSE);  // the running state is on exactly while a verifier is held
  }
}

void SetScreenSaverRunning(BOOL running) {
  if (!theShellState.isWindows9x) return;
  DWORD previous = 0;  // the system's earlier state, not looked at
  SystemParametersInfoA(SPI_SCREENSAVERRUNNING, UINT(running), &previous, 0);  // no profile write, no broadcast
}

BOOL ConfirmClose(HWND window) {
  if (theShellState.inPasswordCheck || theShellState.closeAccepted) return FALSE;  // the dialog is up, or closing
  if (!theShellState.verifyPassword) {
    theShellState.closeAccepted = 1;
    return TRUE;
  }
  const DWORD now = GetTickCount();
  if (theShellState.lastPasswordCheck != NoPasswordCheckYet &&
      now - theShellState.lastPasswordCheck < PasswordRetryDelay)  // unsigned: right across the counter's wrap
    return theShellState.closeAccepted;

  theShellState.inPasswordCheck = 1;
  MSG pending;  // at most two queued frame ticks are dropped, so no batch of frames runs for them
  PeekMessageA(&pending, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  PeekMessageA(&pending, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  const LRESULT passed = SendMessageA(window, PasswordRequest, 0, 0);  // the verifier's dialog runs in here
  theShellState.closeAccepted = passed != 0 ? 1 : 0;
  theShellState.inPasswordCheck = 0;
  if (!theShellState.closeAccepted) SetCursor(nullptr);  // the dialog showed it
  theShellState.lastPasswordCheck = GetTickCount();      // the 200 ms count from the dialog's end
  return theShellState.closeAccepted;
}

void ChangeSaverPassword(HWND owner) {
  const HMODULE library = LoadSystemLibrary("MPR.DLL");
  if (!library) return;  // no change dialog on this system
  if (const auto change = EntryOf<ChangePasswordEntry>(GetProcAddress(library, "PwdChangePasswordA")))
    change("SCRSAVE", owner, 0, 0);
  FreeLibrary(library);
}
