// gtk_dialog_font.h: the font a dialog's widgets use and its base units.
// Templates name "MS Sans Serif" at 8 points; the host stands in the system
// UI font (GtkSettings' gtk-font-name) at the template's size, so dialogs
// look like the rest of the desktop while keeping the template's layout.
#pragma once

#include <string>

#include "host/host_dialogs.h"

struct GtkDialogFont {
  std::string family;   // the UI font's family
  int pointSize;        // the template's size
  HostDialogFont units; // average character width and line height, pixels
};

// Chooses and measures the font. Needs GTK initialised.
GtkDialogFont ChooseDialogFont(int pointSize);
// Applies `font` and compact widget padding (our controls are as small as the
// template makes them) to every widget inside windows of the style class
// "quorvellan-dialog".
void ApplyDialogStyle(const GtkDialogFont& font);
