// registry_tree.cpp: lookup and creation in the in-memory tree of keys, and
// the checks on names and paths that keep every stored name representable in
// the text file. Names are looked up in each key's index by their upper-case
// form, so a key of 100,000 subkeys costs a logarithm per look-up, not a
// walk of its list.
#include "win32/registry_tree.h"

#include <algorithm>

namespace {

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Tests bytes as unsigned: where char is signed, a byte such as 0xE9 would read as -23, fall below
// 0x20 and get a valid name refused.
bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

template <typename Key>
auto* FindSubkeyIn(Key& key, std::string_view name) {
  const auto it = key.subkeyIndex.find(Folded(name));
  return it == key.subkeyIndex.end() ? nullptr : &key.subkeys[it->second];
}

template <typename Key>
auto* FindValueIn(Key& key, std::string_view name) {
  const auto it = key.valueIndex.find(Folded(name));
  return it == key.valueIndex.end() ? nullptr : &key.values[it->second];
}

template <typename Key>
Key* FindKeyIn(Key& root, const RegistryPath& path) {
  Key* key = &root;
  // An empty path skips the loop and yields the root itself.
  for (const std::string& element : path) {
    key = FindSubkeyIn(*key, element);
    if (!key) return nullptr;
  }
  return key;
}

}  // namespace

bool RegistryNamesEqual(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal reads as many bytes from b as a
  // holds.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool IsStorableKeyName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxKeyNameLength && name.find('\\') == std::string_view::npos &&
         !HasControlCharacter(name);
}

bool IsStorableValueName(std::string_view name) {
  return name.size() <= kMaxValueNameLength && !HasControlCharacter(name);
}

LONG ParseRegistryPath(std::string_view subKey, RegistryPath& path) {
  path.clear();
  if (subKey.empty()) return ERROR_SUCCESS;
  std::string_view rest = subKey;
  if (rest.front() == '\\') return ERROR_BAD_PATHNAME;
  if (rest.back() == '\\') rest.remove_suffix(1);
  while (true) {
    const std::size_t cut = rest.find('\\');
    const std::string_view element = rest.substr(0, cut);
    if (element.empty()) return ERROR_BAD_PATHNAME;
    if (!IsStorableKeyName(element) || path.size() == kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
    path.emplace_back(element);
    if (cut == std::string_view::npos) return ERROR_SUCCESS;
    rest.remove_prefix(cut + 1);
  }
}

RegistryKey* FindRegistrySubkey(RegistryKey& key, std::string_view name) { return FindSubkeyIn(key, name); }
const RegistryKey* FindRegistrySubkey(const RegistryKey& key, std::string_view name) {
  return FindSubkeyIn(key, name);
}
RegistryValue* FindRegistryValue(RegistryKey& key, std::string_view name) { return FindValueIn(key, name); }
const RegistryValue* FindRegistryValue(const RegistryKey& key, std::string_view name) {
  return FindValueIn(key, name);
}
RegistryKey* FindRegistryKey(RegistryKey& root, const RegistryPath& path) { return FindKeyIn(root, path); }
const RegistryKey* FindRegistryKey(const RegistryKey& root, const RegistryPath& path) {
  return FindKeyIn(root, path);
}

RegistryKey& CreateRegistryKey(RegistryKey& root, RegistryPath& path, bool& created) {
  created = false;
  RegistryKey* key = &root;
  for (std::string& element : path) {
    RegistryKey* next = FindSubkeyIn(*key, element);
    if (!next) {
      next = &key->subkeys.emplace_back();
      next->name = element;
      key->subkeyIndex.emplace(Folded(element), key->subkeys.size() - 1);
      created = true;
    }
    element = next->name;
    key = next;
  }
  return *key;
}

void SetRegistryValue(RegistryKey& key, std::string_view name, DWORD type, std::vector<BYTE> data) {
  if (RegistryValue* existing = FindValueIn(key, name)) {
    existing->type = type;
    existing->data = std::move(data);
    return;
  }
  key.values.push_back(RegistryValue{std::string(name), type, std::move(data)});
  key.valueIndex.emplace(Folded(name), key.values.size() - 1);
}
