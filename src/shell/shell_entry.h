// shell_entry.h: the process entry: the argument text, the Windows family,
// the command-line grammar, and the run modes under the exception guard.
#pragma once

#include <windows.h>

[[noreturn]] void ShellEntry();  // ends the process with the mode's exit code
// The command line behind the program's path (quoted or not) and the blanks
// and control characters after it.
const char* ArgumentText(const char* commandLine);
int ShellMain(HINSTANCE instance, const char* arguments);
DWORD ParseWindowHandle(const char* text);  // decimal digits, unsigned 32-bit wrap; 0: none
int RunConfigureMode(HWND owner);
int RunPreviewMode(const char* text);
int RunChangePasswordMode(const char* text);
