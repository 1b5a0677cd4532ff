// config_dialog.h: the configuration dialog (template 2003): display mode,
// render device, number of balls and view, read from and stored to the
// options record.
#pragma once

#include <windows.h>

// The dialog's result (and the configure mode's exit code) after OK when the
// options could not be stored: neither OK's 1, since nothing was stored, nor
// Cancel's 2, since the user did not cancel.
inline constexpr INT_PTR SaveFailedResult = 3;

LONG DialogClassHook(HINSTANCE instance);  // non-zero: show the dialog
INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
