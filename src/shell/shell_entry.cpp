// shell_entry.cpp: the process entry of the saver. ShellEntry finds the
// argument text behind the program's path, ShellMain tests the Windows family,
// reads the run-mode letter and runs the mode under the exception guard, and
// the process ends with the mode's result as its exit code:
//
//   (nothing)  configure, no owner       the dialog's result: 1 OK, 2 Cancel, -1 no dialog
//   c[:hwnd]   configure                 the same; owner hwnd, else the foreground window
//   s          full screen               0
//   p|l hwnd   preview inside hwnd       0; -1 for a missing or dead window
//   a [hwnd]   change the password       0 on the Windows 95 family; -1 elsewhere
//   other      nothing                   -1
//
// Blanks, dashes and slashes may stand before the letter, in either case.
//
// Index:
//   [SECTION] Exception guard
//   [SECTION] Run modes
//   [SECTION] Command line
//   [SECTION] Entry
//
// Depends on: saver_window.h (RunSaverWindow), password_hooks.h,
// saver/config_dialog.h, resource.h (the dialog template's number).
#include "shell/shell_entry.h"

#include <csetjmp>

#include "resource.h"
#include "saver/config_dialog.h"
#include "shell/password_hooks.h"
#include "shell/saver_window.h"
#include "shell/shell_state.h"

namespace {

// [SECTION] Exception guard
//
// The run is guarded the way a structured __try/__except with the system's
// UnhandledExceptionFilter as filter expression would guard it. MinGW's GCC has
// no __try, so the guard is built from what both targets have: a top-level
// filter (SetUnhandledExceptionFilter) and setjmp/longjmp. Windows calls the
// filter for a fault nobody handled, on the faulting thread's stack, which is
// still whole, so jumping back to the guard point from there is sound; the host
// calls it from its fault signal handlers, on an alternate stack, which it is
// equally sound to jump out of. Sound, that is, from the thread that runs the
// guard: all of the saver's own code runs on it, and the host asks the filter
// for that thread's faults alone (a fault on one of the software device's
// helper threads is reported and ends the process with the exception code).
// The filter asks UnhandledExceptionFilter, which reports the fault in the
// system's usual way; when the answer is EXCEPTION_EXECUTE_HANDLER, the filter
// jumps back and the handler runs.
//
// The system's UnhandledExceptionFilter itself calls the top-level filter
// first, so the guard gives the previous filter back before asking it: a
// guard asking while still installed would be asked again, without end.
//
// After the handler ShellMain returns the exception code (0xC0000005 for an
// access violation), the exit code Windows gives a process that a fault ended;
// it cannot be mistaken for any mode's result. The fault may have struck with
// a lock held that is never let go (the allocator's, say); so the handler does
// no more than it must, and the host's ExitProcess, seeing that a filter
// jumped out of a fault, ends the process without running atexit handlers.
struct ExceptionGuard {
  std::jmp_buf resumePoint;                      // in GuardedRun, where the handler starts
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter;   // given back when the guarded run ends
  DWORD exceptionCode;                           // what ended the run, for the handler
};

ExceptionGuard theExceptionGuard{};

LONG WINAPI GuardFilter(EXCEPTION_POINTERS* exceptionInfo) {
  SetUnhandledExceptionFilter(theExceptionGuard.previousFilter);
  const LONG answer = UnhandledExceptionFilter(exceptionInfo);
  if (answer != EXCEPTION_EXECUTE_HANDLER) return answer;
  theExceptionGuard.exceptionCode =
      exceptionInfo != nullptr && exceptionInfo->ExceptionRecord != nullptr ? exceptionInfo->ExceptionRecord->ExceptionCode
                                                                            : DWORD(EXCEPTION_ACCESS_VIOLATION);
  std::longjmp(theExceptionGuard.resumePoint, 1);
}

// The handler: the only recovery step is to leave the screen-saver-running
// state (a no-op outside the Windows 95 family).
int AfterException() {
  SetScreenSaverRunning(FALSE);
  return static_cast<int>(theExceptionGuard.exceptionCode);
}

// `run(arguments)` under the guard. setjmp stands as the whole condition of
// the `if`, compared with 0, one of the few places the language allows it.
// `result` is written only once run has returned or after the jump back, and
// `run` and `arguments` never change, so no local needs to be volatile.
int GuardedRun(int (*run)(const char*), const char* arguments) {
  theExceptionGuard.previousFilter = SetUnhandledExceptionFilter(GuardFilter);
  int result;
  if (setjmp(theExceptionGuard.resumePoint) == 0)
    result = run(arguments);
  else
    result = AfterException();
  SetUnhandledExceptionFilter(theExceptionGuard.previousFilter);
  return result;
}

// [SECTION] Command line

HWND HandleFromValue(DWORD value) { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value)); }

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// "c" is behind us: a colon directly here and a live window's handle name the
// owner; anything else leaves the choice to the foreground window.
HWND ConfigureOwner(const char* text) {
  HWND owner = *text == ':' ? HandleFromValue(ParseWindowHandle(text + 1)) : nullptr;
  if (owner == nullptr || !IsWindow(owner)) owner = GetForegroundWindow();
  return owner;
}

// Only the first mode letter counts; nothing behind it is looked at except
// the handle of "c". Bytes are read as signed characters: 128 and above are
// negative and fall to the default.
int RunCommandLine(const char* text) {
  for (;; ++text) {
    const char letter = *text;
    switch (letter) {
      case '\0':
        return RunConfigureMode(nullptr);
      case ' ':
      case '-':
      case '/':
        continue;
      case 's':
      case 'S':
        return RunSaverWindow(nullptr);
      case 'p':
      case 'P':
      case 'l':
      case 'L':
        return RunPreviewMode(SkipBlanks(text + 1));
      case 'c':
      case 'C':
        return RunConfigureMode(ConfigureOwner(text + 1));
      case 'a':
      case 'A':
        if (theShellState.isWindows9x == 0) return -1;
        return RunChangePasswordMode(SkipBlanks(text + 1));
      default:  // digits, other letters, tabs and other control characters
        return -1;
    }
  }
}

// [SECTION] Entry

// 1 on the Windows 95 family; 0 on every other, and when the system does not say.
DWORD WindowsFamilyFlag() {
  static_assert(sizeof(OSVERSIONINFOA) == 148, "the plain version record, which Windows 95 accepts");
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
}

}  // namespace

DWORD ParseWindowHandle(const char* text) {
  DWORD value = 0;  // unsigned: more than ten digits wrap modulo 2^32
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + DWORD(*text - '0');
  return value;
}

// [SECTION] Run modes

int RunConfigureMode(HWND owner) {
  if (DialogClassHook(theShellState.instance) == 0) return 0;
  return static_cast<int>(DialogBoxParamA(theShellState.instance, MAKEINTRESOURCEA(IDD_CONFIGURE), owner,
                                          ConfigDialogProc, 0));
}

int RunPreviewMode(const char* text) {
  const HWND parent = HandleFromValue(ParseWindowHandle(text));
  if (parent == nullptr || !IsWindow(parent)) return -1;
  return RunSaverWindow(parent);
}

int RunChangePasswordMode(const char* text) {
  HWND owner = HandleFromValue(ParseWindowHandle(text));
  if (owner == nullptr || !IsWindow(owner)) owner = GetForegroundWindow();
  ChangeSaverPassword(owner);
  return 0;
}

const char* ArgumentText(const char* commandLine) {
  const char* text = commandLine;
  if (*text == '"') {
    // CharNextA keeps the double-byte characters of the system code page whole.
    do text = CharNextA(text);
    while (*text != '\0' && *text != '"');
    if (*text == '"') ++text;
  } else {
    while (static_cast<unsigned char>(*text) > ' ') ++text;
  }
  while (*text != '\0' && static_cast<unsigned char>(*text) <= ' ') ++text;
  return text;
}

int ShellMain(HINSTANCE instance, const char* arguments) {
  theShellState.instance = instance;
  theShellState.isWindows9x = WindowsFamilyFlag();
  return GuardedRun(RunCommandLine, arguments);
}

// The program's main entry calls this and nothing else; it would have no use
// for WinMain's four arguments. Control never goes back to the start-up code.
void ShellEntry() {
  const char* arguments = ArgumentText(GetCommandLineA());
  ExitProcess(static_cast<UINT>(ShellMain(GetModuleHandleA(nullptr), arguments)));
}
