// process_exit_test.cpp: ExitProcess ends the process with its code, after
// writing out what stdio still held, whatever signal comes while it does;
// or, when a termination signal closed the windows, by that signal once the
// atexit handlers and destructors have run.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <windows.h>

#include "host/host_windows.h"
#include "process_child.h"
#include "win32/window_table.h"

namespace {

TEST(ExitProcess, EndsWithTheCodeAfterFlushingStdio) {
  struct Case {
    UINT code;
    int status;  // the host keeps the low 8 bits
  } cases[] = {{0, 0}, {7, 7}, {255, 255}, {UINT(-1), 255}, {256, 0}, {0xC0000005u, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ChildEnd end = RunInChild([&] {
      std::printf("unflushed %u", c.code);  // no newline, and stdout is a pipe: still buffered
      std::fputs("on stderr", stderr);
      ExitProcess(c.code);
    });
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, c.status);
    EXPECT_EQ(end.out, "unflushed " + std::to_string(c.code));
    EXPECT_EQ(end.err, "on stderr");
  }
}

// [SECTION] A termination signal while the process ends
// exit() takes the hosts apart (the SDL host is a static object) while
// theHost still names them, and a screen-saver daemon may send its SIGTERM
// just then. This host stands for one that is gone: waking it ends the child
// with kWokenWhileGone.
constexpr int kWokenWhileGone = 3;

class HostThatIsGone final : public HostWindowSystem {
 public:
  bool CreateHostWindow(const HostWindowRequest&) override { return false; }
  void DestroyHostWindow(HWND) override {}
  void ShowHostWindow(HWND, bool) override {}
  void SetHostWindowCaption(HWND, const char*) override {}
  void WaitForEvents(DWORD) override {}
  void WakeUp() override { _exit(kWokenWhileGone); }
  bool CursorPosition(POINT&) override { return false; }
  void SetCursorVisible(HWND, bool) override {}
  RECT ScreenRect() override { return RECT{}; }
  bool SetForeground(HWND) override { return false; }
  HWND ForegroundWindow() override { return nullptr; }
  bool ForeignWindowExists(DWORD) override { return false; }
  bool ForeignClientRect(DWORD, RECT&, POINT&) override { return false; }
  DWORD FindOtherProcessWindow(const char*, const char*) override { return 0; }
};

int theSignalAtExit = 0;  // what the child's atexit handler raises

TEST(ExitProcess, ATerminationSignalDuringTheExitReachesNoHost) {
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    const ChildEnd end = RunInChild([signalNumber] {
      static HostThatIsGone gone;
      theHost.windows = &gone;
      InstallTerminationHandlers();
      theSignalAtExit = signalNumber;
      std::atexit([] { raise(theSignalAtExit); });  // while exit() runs, as the hosts go
      ExitProcess(4);
    });
    ASSERT_TRUE(end.exited) << "ended by signal " << end.signal;
    EXPECT_EQ(end.exitCode, 4);
  }
}

// [SECTION] An ending that a termination signal caused
// What the child's clean-up writes, in the order exit() runs it: its static
// object was made after its atexit handler was registered, so it goes first.
struct CleanedUpLast {
  ~CleanedUpLast() { std::fputs(" destructor", stdout); }
};

LRESULT CALLBACK ClosingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

// Child body: a window, `signalNumber` (0: none) before its message loop, the
// loop until WM_QUIT, a late signal while exit() runs, ExitProcess(5).
void RunAWindowUntilItCloses(int signalNumber, int lateSignal) {
  WNDCLASSA c{};
  c.lpfnWndProc = ClosingProc;
  c.lpszClassName = "ClosedBySignal";
  RegisterClassA(&c);
  HWND window = CreateWindowExA(0, "ClosedBySignal", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!window) _exit(90);
  InstallTerminationHandlers();
  theSignalAtExit = lateSignal;
  std::atexit([] {
    std::fputs(" atexit", stdout);
    if (theSignalAtExit) raise(theSignalAtExit);
  });
  static CleanedUpLast cleanUp;
  if (signalNumber) raise(signalNumber);
  else PostMessageA(window, WM_CLOSE, 0, 0);  // a key's end: the saver closes its own window
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  std::fputs("loop ended", stdout);
  ExitProcess(5);
}

TEST(ExitProcess, EndsByTheTerminationSignalThatClosedTheWindowsAfterTheCleanUp) {
  struct Case {
    int signalNumber;  // raised before the loop, 0 for none
    int lateSignal;    // raised while exit() runs, 0 for none
    int endedBy;       // the signal the child dies of, 0 when it exits
  } cases[] = {
      {SIGTERM, 0, SIGTERM},
      {SIGINT, 0, SIGINT},
      {SIGHUP, 0, SIGHUP},
      {SIGTERM, SIGINT, SIGTERM},  // the first signal's ending, not a later one's
      {0, 0, 0},                   // closed by itself: the code
      {0, SIGTERM, 0},             // a signal during its own ending changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signalNumber << ", late " << c.lateSignal);
    const ChildEnd end = RunInChild([c] { RunAWindowUntilItCloses(c.signalNumber, c.lateSignal); });
    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.out, "loop ended destructor atexit");
    if (c.endedBy) {
      EXPECT_FALSE(end.exited) << "exited with " << end.exitCode;
      EXPECT_EQ(end.signal, c.endedBy);
    } else {
      ASSERT_TRUE(end.exited) << "ended by signal " << end.signal;
      EXPECT_EQ(end.exitCode, 5);
    }
  }
}

}  // namespace
