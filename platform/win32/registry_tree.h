// registry_tree.h: the current user's keys and values as the store holds them
// in memory between reading the file and writing it back, and the rules for
// the names in it.
//
// Names are bytes in the caller's code page. They compare without regard to
// ASCII case only: the host has no code page tables, so bytes from 0x80 up
// compare exactly. A name keeps the case it was created with.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

struct RegistryValue {
  std::string name;         // "" is the key's default value
  DWORD type = 0;           // REG_SZ, REG_BINARY, ... or any other number
  std::vector<BYTE> data;   // exactly as stored

  bool operator==(const RegistryValue&) const = default;
};

struct RegistryKey {
  std::string name;                 // one path element, never containing a backslash
  std::vector<RegistryValue> values;   // in the order they were first stored
  std::vector<RegistryKey> subkeys;    // in the order they were created

  bool operator==(const RegistryKey&) const = default;
};

// A path below the root: one element per key.
using RegistryPath = std::vector<std::string>;

// Longest key name element and value name, as on Windows.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;

bool RegistryNamesEqual(std::string_view a, std::string_view b);

// Names the text file can hold: no control characters (the file is line
// based and a value name has no escape for them), no backslash in a key name
// element (it separates elements), within the lengths above.
bool IsStorableKeyName(std::string_view name);
bool IsStorableValueName(std::string_view name);

// Splits "a\b\c" into its elements. A trailing backslash is allowed; a leading
// one or an empty element gives ERROR_BAD_PATHNAME, a name the store cannot
// hold ERROR_INVALID_PARAMETER. "" is the empty path.
LONG ParseRegistryPath(std::string_view subKey, RegistryPath& path);

RegistryKey* FindRegistrySubkey(RegistryKey& key, std::string_view name);
const RegistryKey* FindRegistrySubkey(const RegistryKey& key, std::string_view name);
RegistryValue* FindRegistryValue(RegistryKey& key, std::string_view name);
const RegistryValue* FindRegistryValue(const RegistryKey& key, std::string_view name);

// The key at `path` below `root`, or null.
RegistryKey* FindRegistryKey(RegistryKey& root, const RegistryPath& path);
const RegistryKey* FindRegistryKey(const RegistryKey& root, const RegistryPath& path);

// The key at `path`, created with every missing key above it; `created` says
// whether anything was added. `path` is rewritten with the stored names' case.
RegistryKey& CreateRegistryKey(RegistryKey& root, RegistryPath& path, bool& created);

// Stores a value, replacing one of the same name (whose case is kept).
void SetRegistryValue(RegistryKey& key, std::string_view name, DWORD type, std::vector<BYTE> data);
