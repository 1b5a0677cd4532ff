// winreg.h (host target): the registry services of the current user, as the
// saver stores and loads its options and asks whether a password is wanted.
//
// The host has one store only, the current user's (a REGEDIT4 text file under
// $XDG_CONFIG_HOME/quorvellan/). The other predefined roots exist as names so
// that code written against them compiles; every call on them fails (see
// registry.cpp for the codes).
//
// Not offered: deleting keys or values, enumeration, security, notification,
// volatile keys and links, the wide-character (W) entries.
//
// Index:
//   [SECTION] Predefined keys        HKEY_CURRENT_USER and the other roots
//   [SECTION] Access rights          REGSAM, KEY_*
//   [SECTION] Value types            REG_SZ, REG_BINARY, REG_DWORD, ...
//   [SECTION] Options and dispositions of RegCreateKeyExA
//   [SECTION] Services
#pragma once

#include <windows.h>

// [SECTION] Predefined keys: the 32-bit numbers 0x80000000 upwards, widened
// with their sign into a handle as Windows does on 64-bit hosts.
#define QUORVELLAN_PREDEFINED_HKEY(number) \
  (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(number)))))
#define HKEY_CLASSES_ROOT QUORVELLAN_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER QUORVELLAN_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE QUORVELLAN_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS QUORVELLAN_PREDEFINED_HKEY(0x80000003u)
#define HKEY_PERFORMANCE_DATA QUORVELLAN_PREDEFINED_HKEY(0x80000004u)
#define HKEY_CURRENT_CONFIG QUORVELLAN_PREDEFINED_HKEY(0x80000005u)
#define HKEY_DYN_DATA QUORVELLAN_PREDEFINED_HKEY(0x80000006u)

// [SECTION] Access rights a key handle is opened with
using REGSAM = DWORD;
using LSTATUS = LONG;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;         // RegQueryValueExA
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;           // RegSetValueExA
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;      // RegCreateKeyExA below this key
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;  // (no enumeration on the host)
inline constexpr REGSAM KEY_NOTIFY = 0x0010;              // (no notification on the host)
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;         // (no links on the host)
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;         // one view on the host: accepted, no effect
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;         // one view on the host: accepted, no effect
inline constexpr REGSAM KEY_READ = 0x20019;               // query, enumerate, notify, read control
inline constexpr REGSAM KEY_EXECUTE = 0x20019;            // the same as KEY_READ
inline constexpr REGSAM KEY_WRITE = 0x20006;              // set value, create subkey, read control
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;         // everything

// [SECTION] Value types
inline constexpr DWORD REG_NONE = 0;                        // no defined type
inline constexpr DWORD REG_SZ = 1;                          // string ending in a zero byte
inline constexpr DWORD REG_EXPAND_SZ = 2;                   // string with %VARIABLE% references
inline constexpr DWORD REG_BINARY = 3;                      // bytes
inline constexpr DWORD REG_DWORD = 4;                       // 32-bit number, least significant byte first
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;         // the same as REG_DWORD
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;            // 32-bit number, most significant byte first
inline constexpr DWORD REG_LINK = 6;                        // symbolic link target
inline constexpr DWORD REG_MULTI_SZ = 7;                    // strings, each ending in zero, then one more zero
inline constexpr DWORD REG_RESOURCE_LIST = 8;               // device driver resources
inline constexpr DWORD REG_FULL_RESOURCE_DESCRIPTOR = 9;    // device driver resources
inline constexpr DWORD REG_RESOURCE_REQUIREMENTS_LIST = 10; // device driver resources
inline constexpr DWORD REG_QWORD = 11;                      // 64-bit number, least significant byte first
inline constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;        // the same as REG_QWORD

// [SECTION] Options and dispositions of RegCreateKeyExA
inline constexpr DWORD REG_OPTION_RESERVED = 0x0;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;   // kept on disk (the only kind on the host)
inline constexpr DWORD REG_OPTION_VOLATILE = 0x1;       // kept in memory only (not offered)
inline constexpr DWORD REG_OPTION_CREATE_LINK = 0x2;    // (not offered)
inline constexpr DWORD REG_OPTION_BACKUP_RESTORE = 0x4; // (not offered)
inline constexpr DWORD REG_OPTION_OPEN_LINK = 0x8;      // (not offered)
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;         // the key did not exist and was created
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;     // the key existed and was opened

// [SECTION] Services. Each returns ERROR_SUCCESS or an ERROR_* code of
// <winerror.h>. Subkey names are backslash-separated paths below hKey; key
// and value names compare without regard to ASCII case and keep the case they
// were created with. A null or empty value name is the key's default value.

// Opens an existing key with the rights in samDesired; ERROR_FILE_NOT_FOUND when it is missing.
LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Opens an existing key with all rights; a null or empty lpSubKey hands back hKey itself.
LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// Opens a key, creating it and every missing key above it; lpdwDisposition says which happened.
// The class and the security attributes are not kept (the store has no place for them).
LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                            REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                            LPDWORD lpdwDisposition);
// Reads a value's type and data. *lpcbData is the buffer's size on entry and the data's size on
// return; a buffer too small gives ERROR_MORE_DATA and is left as it was. lpData null asks for
// the size only; lpType may be null.
LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData);
// Stores a value (creating or replacing it); durable when the call returns.
LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                           DWORD cbData);
// Every write is durable when it returns already, so this only checks the handle.
LONG WINAPI RegFlushKey(HKEY hKey);
// Closes a handle opened by the calls above; closing a predefined key does nothing.
LONG WINAPI RegCloseKey(HKEY hKey);
