// process_exit_test.cpp: ExitProcess ends the process with its code, after
// writing out what stdio still held, whatever signal comes while it does.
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

}  // namespace
