// scripted_verifier.cpp: PASSWORD.CPL for the password tests under Wine. Its
// VerifyScreenSavePwd asks nobody: it answers what the test scripted and
// writes down every load, call and release, so that a test can tell which
// copy of the library the saver loaded (or that it loaded none) and what it
// asked. Two environment variables, read when the library is loaded:
//   QUORVELLAN_PASSWORD_LOG      the log, a Windows path; a line is appended for
//                                  "load <this library's full path>"
//                                  "verify <call number> <window class> running=<0|1|?> -> <0|1>"
//                                  (running: the system's screen-saver-running state; ?: unknown)
//                                  "free"
//   QUORVELLAN_PASSWORD_ANSWERS  one character a call: '1' lets the user pass;
//                                'd' asks in a modal dialog owned by the window
//                                (caption "Password Verifier"): OK lets the user
//                                pass, Cancel refuses; logged "dialog <call number>"
//                                when it opens; anything else refuses, and so do
//                                calls beyond the end
// Without a log the library records nothing; without answers it refuses.
// Two entries for rundll32, to act from another process:
//   RecordScreenSaverRunning  logs "running=<0|1|?>", the state as the system holds it
//   PostCloseToSaver          posts WM_CLOSE to the full-screen saver window, as
//                             any program may; logs "close posted=<0|1>"
//   AskCancelAutoPlay         sends it "QueryCancelAutoPlay", as the shell does
//                             before AutoPlay starts; logs "autoplay answer=<n>"
//                             ("autoplay answer=none" when it got none in 5 s)
//
// Depends on: the system's KERNEL32 and USER32.
// Not here: a dialog, a password.
#include <windows.h>

namespace {

constexpr DWORD TextSize = 520;  // two of the system's longest paths, terminator included

// What the test scripted, and how far the calls have got.
struct Script {
  char logPath[TextSize];  // empty: nothing is recorded
  char answers[TextSize];  // the answer of call n is answers[n - 1]
  DWORD answerCount;
  DWORD calls;             // VerifyScreenSavePwd calls so far
};

Script theScript{};

void ReadScript() {
  const DWORD logLength = GetEnvironmentVariableA("QUORVELLAN_PASSWORD_LOG", theScript.logPath, TextSize);
  if (logLength == 0 || logLength >= TextSize) theScript.logPath[0] = '\0';  // none, or too long to be a path
  const DWORD answerLength = GetEnvironmentVariableA("QUORVELLAN_PASSWORD_ANSWERS", theScript.answers, TextSize);
  theScript.answerCount = answerLength < TextSize ? answerLength : 0;
}

// Appends the text and a line end to the log. The file is opened for each
// line, so that the test can read it while the saver still runs.
void Record(const char* text) {
  if (!theScript.logPath[0]) return;
  const HANDLE log = CreateFileA(theScript.logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return;  // the test sees the line missing
  char line[2 * TextSize + 3];
  const int length = wsprintfA(line, "%s\r\n", text);
  DWORD written = 0;
  WriteFile(log, line, DWORD(length), &written, nullptr);
  CloseHandle(log);
}

// The system's screen-saver-running state: "1", "0", or "?" when it cannot say.
const char* RunningState() {
  BOOL running = FALSE;
  if (!SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) return "?";
  return running ? "1" : "0";
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    ReadScript();
    char line[TextSize] = "load ";
    GetModuleFileNameA(self, line + 5, TextSize - 5);
    Record(line);
  } else if (reason == DLL_PROCESS_DETACH) {
    Record("free");
  }
  return TRUE;
}

// The call the saver makes before it lets itself be closed: the window it
// passes is recorded by its class, with the running state the saver set; the
// answer is the script's.
extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  ++theScript.calls;
  const char answer = theScript.calls <= theScript.answerCount ? theScript.answers[theScript.calls - 1] : '0';
  char line[2 * TextSize];
  BOOL passed = answer == '1';
  if (answer == 'd') {  // as the system's verifier does: a dialog of its own, with a message loop of its own
    wsprintfA(line, "dialog %lu", theScript.calls);
    Record(line);
    passed = MessageBoxA(window, "Let the user pass?", "Password Verifier", MB_OKCANCEL) == IDOK;
  }
  char windowClass[TextSize];
  if (!IsWindow(window) || GetClassNameA(window, windowClass, int(TextSize)) == 0)
    lstrcpyA(windowClass, "(no window)");
  wsprintfA(line, "verify %lu %s running=%s -> %d", theScript.calls, windowClass, RunningState(), passed ? 1 : 0);
  Record(line);
  return passed;
}

// rundll32 PASSWORD.CPL,RecordScreenSaverRunning: the state as the whole
// system holds it, not as the saver believes it set it.
extern "C" __declspec(dllexport) void CALLBACK RecordScreenSaverRunning(HWND, HINSTANCE, LPSTR, int) {
  char line[TextSize];
  wsprintfA(line, "running=%s", RunningState());
  Record(line);
}

// The full-screen saver window, found by its class and caption as the system finds it.
HWND FullScreenSaver() { return FindWindowA("WindowsScreenSaverClass", "Screen Saver"); }

// rundll32 PASSWORD.CPL,PostCloseToSaver: a close request from outside the saver.
extern "C" __declspec(dllexport) void CALLBACK PostCloseToSaver(HWND, HINSTANCE, LPSTR, int) {
  const HWND saver = FullScreenSaver();
  const BOOL posted = saver && PostMessageA(saver, WM_CLOSE, 0, 0);
  Record(posted ? "close posted=1" : "close posted=0");
}

// rundll32 PASSWORD.CPL,AskCancelAutoPlay: the shell's question before it
// starts AutoPlay; a non-zero answer cancels AutoPlay.
extern "C" __declspec(dllexport) void CALLBACK AskCancelAutoPlay(HWND, HINSTANCE, LPSTR, int) {
  const UINT question = RegisterWindowMessageA("QueryCancelAutoPlay");
  DWORD_PTR answer = 0;
  const HWND saver = FullScreenSaver();
  char line[TextSize] = "autoplay answer=none";
  if (saver && question && SendMessageTimeoutA(saver, question, 0, 0, SMTO_NORMAL, 5000, &answer))
    wsprintfA(line, "autoplay answer=%lu", DWORD(answer));
  Record(line);
}
