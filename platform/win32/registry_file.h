// registry_file.h: the store's text format, REGEDIT4 as the Windows registry
// editor exports and imports it, so a user can read the file and carry it to
// Windows:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Control Panel\Desktop\ScreenSaver.Zibe]
//   "Options"=hex:00,00,00,00,01,00,00,00,00,00,80,3f,32,00,00,00,01,00,00,00
//   "Count"=dword:00000032
//   "Name"="text with \\ and \" escaped"
//   @="default value"
//   "Other"=hex(7):41,00,00,00
//
// Every key gets a section, so keys without values survive, except that
// below the first 32 levels a key with subkeys and no values is named only in
// its subkeys' sections (so a deep chain of keys takes a file as long as its
// deepest path, not one path per level). Reading takes LF or CRLF line ends,
// comment lines (;) and hex lists continued over several lines with a
// trailing backslash; writing uses CRLF and wraps hex lists as the registry
// editor does. Reading and writing take time in proportion to the text
// (times a logarithm of a key's number of subkeys or values), and neither
// recurses.
#pragma once

#include <string>
#include <string_view>

#include "win32/registry_tree.h"

// The text of a store whose root (HKEY_CURRENT_USER) is `root`.
std::string FormatRegistryText(const RegistryKey& root);

// Reads `text` into `root` (which the caller passes empty). False when the
// text is not a REGEDIT4 file of the current user's keys that this store can
// hold: other roots, deletion entries ([-...], =-), keys deeper than
// kMaxKeyDepth and malformed lines are refused rather than dropped, so that
// nothing in the file is lost silently.
bool ParseRegistryText(std::string_view text, RegistryKey& root);
