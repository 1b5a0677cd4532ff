// config_dialog.h: the configuration dialog (template 2003): display mode,
// render device, number of balls and view, read from and stored to the
// options record.
#pragma once

#include <windows.h>

LONG DialogClassHook(HINSTANCE instance);  // non-zero: show the dialog
INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
