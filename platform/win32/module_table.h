// module_table.h: the module handles of the host target, for the code that
// hands the program its own instance (the entry point calling WinMain) and
// the code that checks one. The calls themselves are declared in <winbase.h>.
#pragma once

#include <windows.h>

// The program's own instance: what GetModuleHandleA(nullptr) gives. The value
// is where a Windows program's image is usually based; it names no memory.
inline constexpr DWORD kHostInstanceValue = 0x00400000u;
HINSTANCE HostInstanceHandle();
