// dismissal_rules.h: where the messages the application's window procedure
// leaves end up: the input that ends a full-screen saver, the close request
// and its password question, the autoplay answer, then DefWindowProcA.
#pragma once

#include <windows.h>

LRESULT CALLBACK DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
