// registry_tree.h: the current user's keys and values as the store holds them
// in memory between reading the file and writing it back, and the rules for
// the names in it.
//
// Names are bytes in the caller's code page. They compare without regard to
// ASCII case only: the host has no code page tables, so bytes from 0x80 up
// compare exactly. A name keeps the case it was created with.
//
// The file is the user's to edit, so nothing here may cost more than a
// logarithm per name looked up however many keys or values it holds (each
// key keeps an index of its subkeys and values by name), and no tree is
// deeper than Windows allows (kMaxKeyDepth): operations that walk a tree
// recursively (comparing, copying, destroying) go no deeper than that.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct RegistryValue {
  std::string name;         // "" is the key's default value
  DWORD type = 0;           // REG_SZ, REG_BINARY, ... or any other number
  std::vector<BYTE> data;   // exactly as stored

  bool operator==(const RegistryValue&) const = default;
};

// The lists are read freely; they change only through CreateRegistryKey and
// SetRegistryValue, which keep the indexes in step.
struct RegistryKey {
  std::string name;                 // one path element, never containing a backslash
  std::vector<RegistryValue> values;   // in the order they were first stored
  std::vector<RegistryKey> subkeys;    // in the order they were created
  std::map<std::string, std::size_t> valueIndex;   // position in `values` by the name folded to upper case
  std::map<std::string, std::size_t> subkeyIndex;  // position in `subkeys`, the same way

  // The same names, values and subkeys in the same order (the indexes follow from them).
  bool operator==(const RegistryKey& other) const {
    return name == other.name && values == other.values && subkeys == other.subkeys;
  }
};

// A path below the root: one element per key.
using RegistryPath = std::vector<std::string>;

// Longest key name element and value name, and the most levels of keys
// below the root, as on Windows.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;
inline constexpr std::size_t kMaxKeyDepth = 512;

bool RegistryNamesEqual(std::string_view a, std::string_view b);

// Names the text file can hold: no control characters (the file is line
// based and a value name has no escape for them), no backslash in a key name
// element (it separates elements), within the lengths above.
bool IsStorableKeyName(std::string_view name);
bool IsStorableValueName(std::string_view name);

// Splits "a\b\c" into its elements. A trailing backslash is allowed; a leading
// one or an empty element gives ERROR_BAD_PATHNAME, a name the store cannot
// hold or more than kMaxKeyDepth elements ERROR_INVALID_PARAMETER. "" is the
// empty path.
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
// The caller keeps `path` within kMaxKeyDepth elements.
RegistryKey& CreateRegistryKey(RegistryKey& root, RegistryPath& path, bool& created);

// Stores a value, replacing one of the same name (whose case is kept).
void SetRegistryValue(RegistryKey& key, std::string_view name, DWORD type, std::vector<BYTE> data);
