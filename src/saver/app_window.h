// app_window.h: the application's side of the saver window: options and
// device set-up at creation, six frames per timer tick, the first mouse
// moves swallowed, everything released at destruction.
#pragma once

#include <windows.h>

inline constexpr UINT_PTR FrameTimer = 1;  // interval 0: as often as the loop allows

extern DWORD saverRunning;       // 1 once set-up succeeded; frames run only then
extern LONG mouseMovesToIgnore;  // starts at 5, never raised again

LRESULT CALLBACK AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ReleaseSaverResources(HWND window);
