// system_errors.h: the host's errno values and the Win32 error codes that
// stand for them, one table read both ways: the services that meet an errno
// answer with its code, and FormatMessageA gives a code the system's text
// (strerror) of the errno behind it.
#pragma once

#include <windows.h>

// The code for `error`; ERROR_REGISTRY_IO_FAILED for an errno without one of
// its own (the only service meeting such errnos is the registry store).
LONG Win32ErrorOfErrno(int error);
// The errno a code stands for, or 0 when it stands for none.
int ErrnoOfWin32Error(LONG code);
