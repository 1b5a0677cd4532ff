// process_exit.cpp: ExitProcess. The host's exit status holds 8 bits, so a
// code above 255 arrives cut to its low byte (ExitProcess(-1) is status 255).
// exit() rather than _exit(): the atexit handlers are where host backends put
// the display back, which Windows does for any process that ends.
//
// Except after a fault that a filter jumped out of (the shell's guard does):
// the code that faulted may have held the allocator's lock, stdio's or a
// backend's, and the atexit handlers and static destructors that exit() runs
// would wait for them for ever. Then the process ends at once with _exit, as
// the fault itself would have ended it: output still in stdio's buffers is
// lost, and the X server takes back the windows of a client that is gone.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>
#include <windows.h>

#include "win32/fault_guard.h"
#include "win32/window_table.h"

void WINAPI ExitProcess(UINT exitCode) {
  // The process ends now whatever comes: a termination signal has no window
  // left to close, and its handler would call a host that exit() is taking
  // apart (the SDL host is a static object), which the sanitizers' build
  // reports and ends with status 1. A screen-saver daemon sends SIGTERM
  // whenever it likes, also while the saver is ending by itself.
  IgnoreTerminationSignals();
  const int status = static_cast<int>(exitCode & 0xFFu);
  if (FaultGuardLeftByJump()) _exit(status);
  std::fflush(nullptr);
  std::exit(status);
}
