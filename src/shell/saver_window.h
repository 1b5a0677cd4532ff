// saver_window.h: the window the saver draws in (full screen, or a preview
// inside a given window), its message loop, and the shell's side of its
// procedure. The dismissal rules are in dismissal_rules.h.
#pragma once

#include <windows.h>

inline constexpr char SaverWindowClassName[] = "WindowsScreenSaverClass";

int RunSaverWindow(HWND parent);  // null parent: full screen; returns the exit code
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
