// module_table.cpp: LoadLibraryA, GetProcAddress, FreeLibrary and
// GetModuleHandleA over a table of the system libraries this layer offers.
// Nothing is ever loaded from the file system, so no search order can pick
// up a planted file: a name is looked up in the table and nowhere else.
//
// The host offers no system library of its own: the saver's password hooks
// (PASSWORD.CPL, MPR.DLL) belong to the Windows 95 family and its input
// method hook (IMM32.DLL) to Windows' IME, and the host has neither, so those
// features stay off. Tests offer fake libraries through AddHostLibrary.
//
// Names are matched as Windows matches module names: without case, with
// ".DLL" added when the name has no extension (a trailing dot means "no
// extension, add none"). A name with a directory in it is refused, except the
// system directory GetSystemDirectoryA reports: the table is that directory.
#include <cstdint>
#include <cstring>

#include "win32/module_table.h"
#include "win32/process_test_hooks.h"

namespace {

constexpr int kLibrarySlots = 8;
constexpr std::size_t kNameSize = 64;  // longer names are never offered

struct HostLibrary {
  char name[kNameSize];                       // as matched (upper case, with extension); "" for a free slot
  std::span<const HostLibraryEntry> entries;  // its exports, owned by whoever offered it
  DWORD references;                           // LoadLibraryA calls FreeLibrary has not matched; 0: not loaded
  DWORD generation;                           // bumped on each offer, so a withdrawn library's handle stays dead
};

struct ModuleTable {
  HostLibrary libraries[kLibrarySlots];
};

ModuleTable theModules{};

// Handles: 0x10000000 | generation << 8 | slot, far from the instance value.
constexpr DWORD kLibraryHandleBase = 0x10000000u;

// The name as the table holds it, in `out`; false for a name that cannot be
// one of ours (empty, too long, or with a directory or drive in it).
// The system directory's path, as GetSystemDirectoryA reports it; the table's
// libraries live there, so a full path into it names them too.
constexpr char kSystemDirectory[] = "C:\\WINDOWS\\SYSTEM32";

// `name` without the system directory and its backslash, when it starts so.
LPCSTR WithoutSystemDirectory(LPCSTR name) {
  const std::size_t prefix = sizeof kSystemDirectory - 1;
  for (std::size_t i = 0; i < prefix; ++i) {
    const char c = name[i];
    const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    if (upper != kSystemDirectory[i]) return name;
  }
  return name[prefix] == '\\' ? name + prefix + 1 : name;
}

bool NormalizeName(LPCSTR name, char (&out)[kNameSize]) {
  name = WithoutSystemDirectory(name);
  const std::size_t length = std::strlen(name);
  if (length == 0 || length + 4 >= kNameSize || std::strpbrk(name, "\\/:") != nullptr) return false;
  for (std::size_t i = 0; i <= length; ++i) {
    const char c = name[i];
    out[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  if (out[length - 1] == '.')
    out[length - 1] = '\0';
  else if (std::strchr(out, '.') == nullptr)
    std::strcat(out, ".DLL");
  return out[0] != '\0';
}

HostLibrary* Find(LPCSTR name) {
  char key[kNameSize];
  if (name == nullptr || !NormalizeName(name, key)) return nullptr;
  for (HostLibrary& library : theModules.libraries)
    if (library.name[0] != '\0' && std::strcmp(library.name, key) == 0) return &library;
  return nullptr;
}

HMODULE HandleOf(const HostLibrary& library) {
  const auto slot = DWORD(&library - theModules.libraries);
  const DWORD value = kLibraryHandleBase | (library.generation & 0xFFFFu) << 8 | slot;
  return reinterpret_cast<HMODULE>(std::uintptr_t(value));
}

// The loaded library `module` names, or null.
HostLibrary* LoadedLibraryOf(HMODULE module) {
  const auto value = reinterpret_cast<std::uintptr_t>(module);
  if ((value & ~std::uintptr_t(0x00FFFFFFu)) != kLibraryHandleBase) return nullptr;
  const std::uintptr_t slot = value & 0xFFu;
  if (slot >= kLibrarySlots) return nullptr;
  HostLibrary& library = theModules.libraries[slot];
  if (library.name[0] == '\0' || library.references == 0 || HandleOf(library) != module) return nullptr;
  return &library;
}

}  // namespace

HINSTANCE HostInstanceHandle() { return reinterpret_cast<HINSTANCE>(std::uintptr_t(kHostInstanceValue)); }

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName == nullptr) return HostInstanceHandle();
  const HostLibrary* library = Find(moduleName);
  return library != nullptr && library->references > 0 ? HandleOf(*library) : nullptr;
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
  HostLibrary* library = Find(fileName);
  if (library == nullptr) return nullptr;
  ++library->references;
  return HandleOf(*library);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  const HostLibrary* library = LoadedLibraryOf(module);
  // A name below 0x10000 is an export ordinal; our libraries export by name only.
  if (library == nullptr || reinterpret_cast<std::uintptr_t>(procName) <= 0xFFFFu) return nullptr;
  for (const HostLibraryEntry& entry : library->entries)
    if (std::strcmp(entry.name, procName) == 0) return entry.address;
  return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  HostLibrary* library = LoadedLibraryOf(module);
  if (library == nullptr) return FALSE;
  --library->references;
  return TRUE;
}

bool AddHostLibrary(LPCSTR name, std::span<const HostLibraryEntry> entries) {
  char key[kNameSize];
  if (name == nullptr || !NormalizeName(name, key) || Find(name) != nullptr) return false;
  for (HostLibrary& library : theModules.libraries) {
    if (library.name[0] != '\0') continue;
    std::memcpy(library.name, key, sizeof key);
    library.entries = entries;
    library.references = 0;
    ++library.generation;
    return true;
  }
  return false;
}

bool RemoveHostLibrary(LPCSTR name) {
  HostLibrary* library = Find(name);
  if (library == nullptr) return false;
  library->name[0] = '\0';
  library->entries = {};
  library->references = 0;
  return true;
}

UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) {
  constexpr UINT length = sizeof kSystemDirectory - 1;
  if (buffer == nullptr || size <= length) return length + 1;  // the size needed, terminator included
  std::memcpy(buffer, kSystemDirectory, length + 1);
  return length;
}
