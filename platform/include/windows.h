// windows.h (host target): the Win32 base types and result codes that src/
// uses, declared in our own words from the published API.
//
// The host build has no Win32; platform/ provides the services src/ calls and
// this header names them. Sizes follow 32-bit Windows: DWORD, LONG and HRESULT
// are 32 bits wide, pointers are whatever the host has.
//
// Not here yet: windows, messages, GDI, registry and process services.
#pragma once

#include <cstdint>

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
using LPVOID = void*;
using HRESULT = std::int32_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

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
using REFIID = const IID&;
using REFGUID = const GUID&;
