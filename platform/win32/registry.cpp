// registry.cpp: the Reg* services of <winreg.h> over the current user's
// store, and the table of open key handles.
//
// Every call reads the store afresh, so a process sees what another one wrote
// since. An open handle names a key by its path; a key that has gone since it
// was opened (its damaged file was set aside) gives ERROR_KEY_DELETED.
//
// The host has only the current user's store: the other predefined roots
// (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, ...) answer ERROR_ACCESS_DENIED to
// everything but RegCloseKey. One thread uses the registry (the saver's), so
// the handle table has no lock.
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <windows.h>

#include "win32/registry_store.h"

namespace {

struct OpenKey {
  RegistryPath path;  // below HKEY_CURRENT_USER, in the stored names' case
  REGSAM access;      // the rights it was opened with
};

// Opened keys get handle values from this range, in steps of 4 as Windows
// handles come, well below the predefined keys at 0x80000000.
constexpr ULONG_PTR kFirstHandle = 0x1000;
constexpr ULONG_PTR kLastHandle = 0x7FFFFFFC;

struct RegistryHandles {
  std::map<ULONG_PTR, OpenKey> open;  // every handle not yet closed, by value
  ULONG_PTR next = kFirstHandle;      // the value tried first for the next one
} theRegistryHandles;

ULONG_PTR ValueOf(HKEY key) { return reinterpret_cast<ULONG_PTR>(key); }

bool IsPredefined(HKEY key) {
  return ValueOf(key) >= ValueOf(HKEY_CLASSES_ROOT) && ValueOf(key) <= ValueOf(HKEY_DYN_DATA);
}

// What `key` stands for: HKEY_CURRENT_USER itself (all rights) or an open key.
LONG Resolve(HKEY key, OpenKey& out) {
  if (key == HKEY_CURRENT_USER) {
    out = OpenKey{{}, KEY_ALL_ACCESS};
    return ERROR_SUCCESS;
  }
  if (IsPredefined(key)) return ERROR_ACCESS_DENIED;
  const auto it = theRegistryHandles.open.find(ValueOf(key));
  if (it == theRegistryHandles.open.end()) return ERROR_INVALID_HANDLE;
  out = it->second;
  return ERROR_SUCCESS;
}

HKEY NewHandle(OpenKey key) {
  while (theRegistryHandles.open.count(theRegistryHandles.next)) {
    theRegistryHandles.next = theRegistryHandles.next >= kLastHandle ? kFirstHandle : theRegistryHandles.next + 4;
  }
  const ULONG_PTR value = theRegistryHandles.next;
  theRegistryHandles.open.emplace(value, std::move(key));
  theRegistryHandles.next = value >= kLastHandle ? kFirstHandle : value + 4;
  return reinterpret_cast<HKEY>(value);
}

RegistryPath Joined(RegistryPath base, const RegistryPath& below) {
  base.insert(base.end(), below.begin(), below.end());
  return base;
}

// Rewrites `path` with the case of the stored names; false when a key on it is missing.
bool UseStoredCase(const RegistryKey& root, RegistryPath& path) {
  const RegistryKey* key = &root;
  for (std::string& element : path) {
    key = FindRegistrySubkey(*key, element);
    if (!key) return false;
    element = key->name;
  }
  return true;
}

LONG OpenExisting(HKEY hKey, LPCSTR lpSubKey, REGSAM samDesired, PHKEY phkResult) {
  OpenKey base;
  LONG result = Resolve(hKey, base);
  RegistryPath below;
  if (result == ERROR_SUCCESS) result = ParseRegistryPath(lpSubKey ? lpSubKey : "", below);
  RegistryKey root;
  if (result == ERROR_SUCCESS) result = ReadRegistryStore(root);
  if (result != ERROR_SUCCESS) return result;
  if (!FindRegistryKey(root, base.path)) return ERROR_KEY_DELETED;
  RegistryPath path = Joined(base.path, below);
  if (!UseStoredCase(root, path)) return ERROR_FILE_NOT_FOUND;
  *phkResult = NewHandle(OpenKey{std::move(path), samDesired});
  return ERROR_SUCCESS;
}

}  // namespace

LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (ulOptions != 0) return ERROR_INVALID_PARAMETER;  // REG_OPTION_OPEN_LINK: there are no links
  try {
    return OpenExisting(hKey, lpSubKey, samDesired, phkResult);
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
}

LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  try {
    if (!lpSubKey || !*lpSubKey) {
      OpenKey base;
      const LONG result = Resolve(hKey, base);
      if (result == ERROR_SUCCESS) *phkResult = hKey;
      return result;
    }
    return OpenExisting(hKey, lpSubKey, KEY_ALL_ACCESS, phkResult);
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
}

LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass: no place to keep it*/,
                            DWORD dwOptions, REGSAM samDesired,
                            const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes: the file is the user's alone*/,
                            PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  constexpr DWORD kKnownOptions =
      REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK | REG_OPTION_BACKUP_RESTORE | REG_OPTION_OPEN_LINK;
  if (dwOptions & ~kKnownOptions) return ERROR_INVALID_PARAMETER;
  if (dwOptions != REG_OPTION_NON_VOLATILE) return ERROR_CALL_NOT_IMPLEMENTED;  // no volatile keys, no links
  try {
    OpenKey base;
    LONG result = Resolve(hKey, base);
    RegistryPath path;
    if (result == ERROR_SUCCESS) result = ParseRegistryPath(lpSubKey, path);
    if (result != ERROR_SUCCESS) return result;
    path = Joined(base.path, path);
    if (path.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;  // below an open key as from the root
    bool created = false;
    result = UpdateRegistryStore([&](RegistryKey& root, bool& changed) {
      if (!FindRegistryKey(root, base.path)) return ERROR_KEY_DELETED;
      if (!FindRegistryKey(root, path) && !(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      CreateRegistryKey(root, path, created);
      changed = created;
      return ERROR_SUCCESS;
    });
    if (result != ERROR_SUCCESS) return result;
    *phkResult = NewHandle(OpenKey{std::move(path), samDesired});
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  try {
    OpenKey open;
    LONG result = Resolve(hKey, open);
    if (result == ERROR_SUCCESS && !(open.access & KEY_QUERY_VALUE)) result = ERROR_ACCESS_DENIED;
    RegistryKey root;
    if (result == ERROR_SUCCESS) result = ReadRegistryStore(root);
    if (result != ERROR_SUCCESS) return result;
    const RegistryKey* key = FindRegistryKey(root, open.path);
    if (!key) return ERROR_KEY_DELETED;
    const RegistryValue* value = FindRegistryValue(*key, lpValueName ? lpValueName : "");
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = value->type;
    const DWORD size = DWORD(value->data.size());
    if (lpData && *lpcbData < size) result = ERROR_MORE_DATA;  // the buffer stays as it was
    else if (lpData && size) std::memcpy(lpData, value->data.data(), size);
    if (lpcbData) *lpcbData = size;
    return result;
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
}

LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                           DWORD cbData) {
  if (!lpData && cbData) return ERROR_NOACCESS;
  try {
    OpenKey open;
    LONG result = Resolve(hKey, open);
    if (result == ERROR_SUCCESS && !(open.access & KEY_SET_VALUE)) result = ERROR_ACCESS_DENIED;
    if (result != ERROR_SUCCESS) return result;
    const std::string name = lpValueName ? lpValueName : "";
    if (!IsStorableValueName(name)) return ERROR_INVALID_PARAMETER;
    const std::vector<BYTE> data(lpData, lpData + cbData);
    return UpdateRegistryStore([&](RegistryKey& root, bool& changed) {
      RegistryKey* key = FindRegistryKey(root, open.path);
      if (!key) return ERROR_KEY_DELETED;
      SetRegistryValue(*key, name, dwType, data);
      changed = true;
      return ERROR_SUCCESS;
    });
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
}

LONG WINAPI RegFlushKey(HKEY hKey) {
  try {
    OpenKey open;
    return Resolve(hKey, open);
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
}

LONG WINAPI RegCloseKey(HKEY hKey) {
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  return theRegistryHandles.open.erase(ValueOf(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
