// winerror.h (host target): the system error codes (ERROR_*) that the Win32
// services return, with the values Windows gives them. Grouped by who returns
// them; one line each says when.
#pragma once

#include <windows.h>

// [SECTION] General
inline constexpr LONG ERROR_SUCCESS = 0;                // the call did what was asked
inline constexpr LONG ERROR_INVALID_FUNCTION = 1;       // the object does not offer this call
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;         // no such file, key or value
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;         // a directory on the way is missing or not a directory
inline constexpr LONG ERROR_TOO_MANY_OPEN_FILES = 4;    // the process is out of file descriptors
inline constexpr LONG ERROR_ACCESS_DENIED = 5;          // not permitted (rights of the handle or of the file)
inline constexpr LONG ERROR_INVALID_HANDLE = 6;         // the handle is not an open one
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;      // out of memory (older name)
inline constexpr LONG ERROR_OUTOFMEMORY = 14;           // out of memory
inline constexpr LONG ERROR_WRITE_PROTECT = 19;         // the medium (file system) is read-only
inline constexpr LONG ERROR_WRITE_FAULT = 29;           // the device failed a write
inline constexpr LONG ERROR_READ_FAULT = 30;            // the device failed a read
inline constexpr LONG ERROR_HANDLE_DISK_FULL = 39;      // the disk filled up during the call
inline constexpr LONG ERROR_NOT_SUPPORTED = 50;         // the request is not supported
inline constexpr LONG ERROR_FILE_EXISTS = 80;           // the file exists already
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;     // an argument is out of range or malformed
inline constexpr LONG ERROR_DISK_FULL = 112;            // not enough space on the disk
inline constexpr LONG ERROR_CALL_NOT_IMPLEMENTED = 120; // this host does not offer the call or option
inline constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;  // the caller's buffer is too small
inline constexpr LONG ERROR_BAD_PATHNAME = 161;         // the path is malformed
inline constexpr LONG ERROR_BUSY = 170;                 // the resource is in use
inline constexpr LONG ERROR_ALREADY_EXISTS = 183;       // the object exists already (named objects)
inline constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206; // a file name or path is too long
inline constexpr LONG ERROR_FILE_TOO_LARGE = 223;       // the file would grow past the size allowed
inline constexpr LONG ERROR_MORE_DATA = 234;            // the data is larger than the buffer; size reported
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;        // an enumeration has ended
inline constexpr LONG ERROR_MR_MID_NOT_FOUND = 317;     // FormatMessageA has no text for the number
inline constexpr LONG ERROR_DIRECTORY_NOT_SUPPORTED = 336;  // a directory stands where a file must be
inline constexpr LONG ERROR_NOACCESS = 998;             // a pointer argument cannot be read or written
inline constexpr LONG ERROR_IO_DEVICE = 1117;           // the device failed the request
inline constexpr LONG ERROR_DISK_QUOTA_EXCEEDED = 1295; // the user's disk quota is used up
inline constexpr LONG ERROR_CANT_RESOLVE_FILENAME = 1921;  // a name leads through too many links (a loop)

// [SECTION] Registry
inline constexpr LONG ERROR_CANTOPEN = 1011;            // the store could not be opened
inline constexpr LONG ERROR_CANTREAD = 1012;            // the store could not be read
inline constexpr LONG ERROR_CANTWRITE = 1013;           // the store could not be written
inline constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;    // the store's contents are damaged
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;  // an input/output operation of the store failed
inline constexpr LONG ERROR_KEY_DELETED = 1018;         // the open key no longer exists

// [SECTION] System error codes as result codes
inline constexpr int FACILITY_WIN32 = 7;
// The result code standing for a system error code (0 stays S_OK).
inline constexpr HRESULT HRESULT_FROM_WIN32(LONG error) {
  return error <= 0 ? HRESULT(error) : HRESULT((DWORD(error) & 0xFFFF) | (DWORD(FACILITY_WIN32) << 16) | 0x80000000u);
}
inline constexpr int HRESULT_FACILITY(HRESULT result) { return int((DWORD(result) >> 16) & 0x1FFF); }
inline constexpr int HRESULT_CODE(HRESULT result) { return int(DWORD(result) & 0xFFFF); }
