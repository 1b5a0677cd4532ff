// windows.h (host target): the Win32 names that src/ uses, declared in our own
// words from the published API. The host build has no Win32: platform/
// provides the services and these headers name them.
//
// Sizes follow 32-bit Windows where src/ can see them: DWORD, LONG and HRESULT
// are 32 bits wide. Pointers and handles are whatever the host has, so records
// holding them (BITMAP, DDSURFACEDESC2) are larger than on Windows; code
// always uses sizeof, never the Windows byte counts.
//
// Index:
//   [SECTION] Base types             windef.h-style scalars, handles, RECT
//   [SECTION] Result codes
//   [SECTION] Interface identifiers  GUID, IID, IsEqualGUID
//   GDI bitmaps and device contexts: <wingdi.h>
//   Process and system services:      <winbase.h>
//   Registry of the current user:     <winreg.h>
//   Windows, messages, dialogs:       <winuser.h>
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// [SECTION] Base types
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
using FLOAT = float;
using CHAR = char;
using LPVOID = void*;
using PVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using LPWORD = WORD*;
using LPSTR = char*;
using LPCSTR = const char*;
using HRESULT = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LPBYTE = BYTE*;
using LPLONG = LONG*;
using LPINT = int*;
using LPBOOL = BOOL*;
using ATOM = WORD;
using COLORREF = DWORD;
// Pointer-sized integers, as the published names have them.
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// Handles are opaque pointers, as on Windows; their values are 32-bit numbers.
#define QUORVELLAN_DECLARE_HANDLE(name) \
  struct name##__;                      \
  using name = name##__*
using HANDLE = void*;
QUORVELLAN_DECLARE_HANDLE(HWND);
QUORVELLAN_DECLARE_HANDLE(HINSTANCE);
QUORVELLAN_DECLARE_HANDLE(HDC);
QUORVELLAN_DECLARE_HANDLE(HBITMAP);
QUORVELLAN_DECLARE_HANDLE(HPALETTE);
QUORVELLAN_DECLARE_HANDLE(HKEY);
QUORVELLAN_DECLARE_HANDLE(HICON);
QUORVELLAN_DECLARE_HANDLE(HBRUSH);
QUORVELLAN_DECLARE_HANDLE(HMENU);
QUORVELLAN_DECLARE_HANDLE(HFONT);
QUORVELLAN_DECLARE_HANDLE(HIMC);
using HCURSOR = HICON;
using PHKEY = HKEY*;
// Any exported entry of a library; callers cast it to the entry's real type.
using FARPROC = LONG_PTR (*)();
using HGDIOBJ = void*;
using HMODULE = HINSTANCE;

struct RECT {
  LONG left;
  LONG top;
  LONG right;   // exclusive
  LONG bottom;  // exclusive
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
  LONG x;
  LONG y;
};
using LPPOINT = POINT*;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// [SECTION] Calling conventions: one convention on the host, so these are empty.
#define WINAPI
#define CALLBACK
#define STDMETHODCALLTYPE

// [SECTION] Result codes (negative means failure)
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// [SECTION] Interface identifiers
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using LPGUID = GUID*;
using REFIID = const IID&;
using REFGUID = const GUID&;
using REFCLSID = const CLSID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

#include <winerror.h>
#include <wingdi.h>
#include <winbase.h>
#include <winreg.h>
#include <winuser.h>
