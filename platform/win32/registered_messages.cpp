// registered_messages.cpp: RegisterWindowMessageA. The numbers are atoms of
// the table class names use (window_table.cpp): 0xC000 and up, one per name
// whatever its case.
#include "win32/window_table.h"

UINT WINAPI RegisterWindowMessageA(LPCSTR name) { return AtomOfName(name); }
