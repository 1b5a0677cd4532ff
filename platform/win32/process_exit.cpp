// process_exit.cpp: ExitProcess. The host's exit status holds 8 bits, so a
// code above 255 arrives cut to its low byte (ExitProcess(-1) is status 255).
// exit() rather than _exit(): the atexit handlers are where host backends put
// the display back, which Windows does for any process that ends.
//
// When a termination signal closed the windows (termination_signals.cpp),
// the process ends by that signal instead of with the code, once exit() has
// run every atexit handler and static destructor of the program: a parent
// sees WIFSIGNALED, as for any program the signal ends. XScreenSaver, for one,
// logs a saver that exits after its SIGTERM as having "exited abnormally".
//
// Except after a fault that a filter jumped out of (the shell's guard does):
// the code that faulted may have held the allocator's lock, stdio's or a
// backend's, and the atexit handlers and static destructors that exit() runs
// would wait for them for ever. Then the process ends at once with _exit, as
// the fault itself would have ended it: output still in stdio's buffers is
// lost, and the X server takes back the windows of a client that is gone.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <windows.h>

#include "win32/fault_guard.h"
#include "win32/window_table.h"

namespace {

// The signal to end by, chosen by ExitProcess; 0 to end with the code.
int signalToEndBy = 0;

void EndByTheSignal() {
  if (signalToEndBy == 0) return;
  std::fflush(nullptr);  // what the destructors wrote; exit() would flush it after this handler
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's own leak check is an atexit handler registered before
  // this one, so it would run after it: never, once the signal has ended us.
  __lsan_do_leak_check();
#endif
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signalToEndBy, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalToEndBy);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalToEndBy);
  _exit(128 + signalToEndBy);  // not reached: the default action of the three is to end the process
}

// Registered before any static object of the program is made: atexit
// handlers and destructors run in the reverse order of their registration,
// so this one runs after all of them (the hosts' static objects included).
[[gnu::constructor(101)]] void RegisterTheSignalEnd() { std::atexit(EndByTheSignal); }

}  // namespace

void WINAPI ExitProcess(UINT exitCode) {
  // The process ends now whatever comes: a termination signal has no window
  // left to close, and its handler would call a host that exit() is taking
  // apart (the SDL host is a static object), which the sanitizers' build
  // reports and ends with status 1. A screen-saver daemon sends SIGTERM
  // whenever it likes, also while the saver is ending by itself.
  IgnoreTerminationSignals();
  const int status = static_cast<int>(exitCode & 0xFFu);
  if (FaultGuardLeftByJump()) _exit(status);
  signalToEndBy = TerminationEndingSignal();
  std::fflush(nullptr);
  std::exit(status);
}
