// process_exit.cpp: ExitProcess. The host's exit status holds 8 bits, so a
// code above 255 arrives cut to its low byte (ExitProcess(-1) is status 255).
// exit() rather than _exit(): the atexit handlers are where host backends put
// the display back, which Windows does for any process that ends.
#include <cstdio>
#include <cstdlib>

#include <windows.h>

void WINAPI ExitProcess(UINT exitCode) {
  std::fflush(nullptr);
  std::exit(static_cast<int>(exitCode & 0xFFu));
}
