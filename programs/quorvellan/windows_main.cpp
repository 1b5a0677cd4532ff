// windows_main.cpp: the saver's entry on Windows. MinGW's start-up code
// (WinMainCRTStartup) sets up the C runtime and calls WinMain; WinMain hands
// over to ShellEntry at once, which reads the command line itself
// (GetCommandLineA) and ends the process with ExitProcess. The four arguments
// are ignored: ShellEntry asks the system for the same facts.
//
// Depends on: shell/shell_entry.h.
#include <windows.h>

#include "shell/shell_entry.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { ShellEntry(); }
