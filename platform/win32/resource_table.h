// resource_table.h: the program's resources on the host target. A Windows
// program carries them in its image; here the build turns resources/
// quorvellan.rc into a C++ table (scripts/rc-to-cpp.py, library
// quorvellan_resources) whose entries hold each resource's bytes in the
// layout Windows keeps them in: dialog templates, string table blocks of 16
// counted UTF-16 strings, icon group directories, icon images.
//
// Resources are named by number; the table has one language per resource.
#pragma once

#include <windows.h>

// Resource types by their standard numbers.
inline constexpr WORD kResourceIcon = 3;        // one image of an icon (header, palette, colour and mask bits)
inline constexpr WORD kResourceDialog = 5;      // a dialog template
inline constexpr WORD kResourceString = 6;      // a block of 16 strings: block n + 1 holds strings 16n .. 16n + 15
inline constexpr WORD kResourceIconGroup = 14;  // the directory of an icon's images

struct ResourceEntry {
  WORD type;
  WORD id;
  WORD language;
  const BYTE* data;
  DWORD size;
};

struct ResourceTable {
  const ResourceEntry* entries;
  DWORD count;
};

// The program's own resources; defined by the generated file.
extern const ResourceTable theModuleResources;

// Is `instance` the program itself? Null counts as the program where Windows
// takes it so (dialogs, strings); LoadIconA and LoadCursorA read null as the
// system's own resources and ask about that themselves.
bool IsProgramInstance(HINSTANCE instance);
// The program's resource of `type` named `name` (MAKEINTRESOURCEA), or null:
// no such resource, a name that is a string (the program names none so), or
// an instance other than the program.
const ResourceEntry* FindProgramResource(HINSTANCE instance, WORD type, LPCSTR name);
