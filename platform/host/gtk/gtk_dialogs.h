// gtk_dialogs.h: the dialog host for a real display, on GTK 3. Each dialog
// is a modal, fixed-size GtkWindow holding a GtkFixed with one widget per
// control at the template's place: GtkButton, GtkRadioButton, GtkFrame (group
// boxes), GtkLabel, GtkImage (icons) and GtkEntry, and the program's icon for
// the window manager. GTK's events are taken by an event pump
// (win32/window_system.h) while the window system waits, one at a time
// while the dialog manager has host reports still to take. The keyboard
// focus is the dialog manager's: GTK shows it (always drawn) and hands it the
// navigation keys.
//
// Files, by concern:
//   gtk_dialogs.cpp      the host: windows, widgets, state, the user's actions
//   gtk_dialog_font.cpp  the font that stands for the template's, its metrics, the dialog style sheet
//
// Depends on: GTK 3 (X11 or whatever display GTK opens), host_dialogs.h.
// Not here: transience for windows the SDL host shows (the window seam has no
// native ids to offer; a dialog over one of our own dialogs is transient for
// it, one over a foreign window is not); the default button's look moving to
// a focused push button.
#pragma once

#include "host_backends.h"  // InstallGtkDialogs, RemoveGtkDialogs
