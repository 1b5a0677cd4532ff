// no_display_windows.h: the window host of a program that found no display.
// It refuses every window, so CreateWindowExA of a top-level window returns
// null and the caller sees the failure at once, instead of a window that no
// one can see, dismiss or close waiting for input forever. The reason was
// reported when the real host failed to start; refusing adds nothing more.
//
// Depends on: host_windows.h (the seam it implements).
#pragma once

#include "host/host_windows.h"

// Installs the refusing host as theHost.windows (replacing none: only when no
// host is installed). RemoveNoDisplayWindows undoes it.
void InstallNoDisplayWindows();
void RemoveNoDisplayWindows();
