// process_exit.cpp: ExitProcess. The host's exit status holds 8 bits, so a
// code above 255 arrives cut to its low byte (ExitProcess(-1) is status 255).
// exit() rather than _exit(): the atexit handlers are where host backends put
// the display back, which Windows does for any process that ends.
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "win32/window_table.h"

void WINAPI ExitProcess(UINT exitCode) {
  // The process ends now whatever comes: a termination signal has no window
  // left to close, and its handler would call a host that exit() is taking
  // apart (the SDL host is a static object), which the sanitizers' build
  // reports and ends with status 1. A screen-saver daemon sends SIGTERM
  // whenever it likes, also while the saver is ending by itself.
  IgnoreTerminationSignals();
  std::fflush(nullptr);
  std::exit(static_cast<int>(exitCode & 0xFFu));
}
