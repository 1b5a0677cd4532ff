// process_command_line_probe.cpp: prints its own GetCommandLineA, so that a
// test can start a real process with arguments of its choosing and see the
// line read from /proc/self/cmdline.
#include <cstdio>

#include <windows.h>

int main() {
  std::fputs(GetCommandLineA(), stdout);
  return 0;
}
