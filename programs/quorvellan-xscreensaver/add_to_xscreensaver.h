// add_to_xscreensaver.h: quorvellan-xscreensaver --add-to-xscreensaver, the
// user's ~/.xscreensaver given our entry (programs_list.h) safely: the new
// text goes to a temporary file beside it that then replaces it, and the old
// file stays as ~/.xscreensaver.bak when anything changed.
#pragma once

#include <string>

inline constexpr const char* kAddOption = "--add-to-xscreensaver";
inline constexpr const char* kSystemDefaults = "/etc/X11/app-defaults/XScreenSaver";

// Edits $HOME/.xscreensaver for the launcher at `launcher`; says what it did
// on stdout, with the -select command, or why it failed on stderr. The exit
// status: 0, or 1 when the file could not be read or written.
int AddToXScreenSaver(const std::string& launcher);
