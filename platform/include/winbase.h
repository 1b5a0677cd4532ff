// winbase.h (host target): the process and system services the saver calls,
// declared in our own words from the published Win32 API. platform/win32
// provides them on Linux (command_line.cpp, module_table.cpp, fault_guard.cpp,
// ...). CharNextA is declared with the other text calls in <winuser.h>.
//
// Index:
//   [SECTION] Version                 OSVERSIONINFOA, VER_PLATFORM_*
//   [SECTION] System parameters       SPI_SCREENSAVERRUNNING
//   [SECTION] Exceptions              EXCEPTION_RECORD, EXCEPTION_POINTERS, codes, filter results
//   [SECTION] Messages                FORMAT_MESSAGE_*
//   [SECTION] Functions
#pragma once

#include <windows.h>

#include <cstdarg>

// Not among windows.h's base types yet; the same alias may be declared twice.

// [SECTION] Version
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;  // callers set sizeof(OSVERSIONINFOA)
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;        // the Windows 95 family keeps major.minor in the high word
  DWORD dwPlatformId;         // VER_PLATFORM_*
  CHAR szCSDVersion[128];     // service pack text, "" for none
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;  // Windows 95, 98, Me
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// [SECTION] System parameters
// Tells the system a saver is running; uiParam is the new state, pvParam
// receives the previous one as a BOOL.
inline constexpr UINT SPI_SETSCREENSAVERRUNNING = 97;
inline constexpr UINT SPI_SCREENSAVERRUNNING = SPI_SETSCREENSAVERRUNNING;

// [SECTION] Exceptions
inline constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;
inline constexpr DWORD EXCEPTION_NONCONTINUABLE = 1;  // ExceptionFlags bit

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;               // EXCEPTION_*
  DWORD ExceptionFlags;              // 0 or EXCEPTION_NONCONTINUABLE
  EXCEPTION_RECORD* ExceptionRecord; // the exception this one was raised in, or null
  PVOID ExceptionAddress;            // the instruction that faulted
  DWORD NumberParameters;            // ExceptionInformation entries in use
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
using PEXCEPTION_RECORD = EXCEPTION_RECORD*;

// The processor state at the fault. Opaque on the host: it is the machine's
// own signal context, which only the platform layer reads.
struct CONTEXT;
using PCONTEXT = CONTEXT*;

struct EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  PCONTEXT ContextRecord;
};
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;
using LPEXCEPTION_POINTERS = EXCEPTION_POINTERS*;

// Access violations and in-page errors carry two parameters: 0 read, 1 write,
// 8 execute; then the address that was reached for.
inline constexpr DWORD EXCEPTION_GUARD_PAGE = 0x80000001u;
inline constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002u;
inline constexpr DWORD EXCEPTION_BREAKPOINT = 0x80000003u;
inline constexpr DWORD EXCEPTION_SINGLE_STEP = 0x80000004u;
inline constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;
inline constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006u;
inline constexpr DWORD EXCEPTION_INVALID_HANDLE = 0xC0000008u;
inline constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;
inline constexpr DWORD EXCEPTION_NONCONTINUABLE_EXCEPTION = 0xC0000025u;
inline constexpr DWORD EXCEPTION_INVALID_DISPOSITION = 0xC0000026u;
inline constexpr DWORD EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008Cu;
inline constexpr DWORD EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008Du;
inline constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
inline constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008Fu;
inline constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090u;
inline constexpr DWORD EXCEPTION_FLT_OVERFLOW = 0xC0000091u;
inline constexpr DWORD EXCEPTION_FLT_STACK_CHECK = 0xC0000092u;
inline constexpr DWORD EXCEPTION_FLT_UNDERFLOW = 0xC0000093u;
inline constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;
inline constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095u;
inline constexpr DWORD EXCEPTION_PRIV_INSTRUCTION = 0xC0000096u;
inline constexpr DWORD EXCEPTION_STACK_OVERFLOW = 0xC00000FDu;

// What an exception filter answers.
inline constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;      // the fault is handled: run the handler
inline constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;      // not handled here: the process dies of it
inline constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;  // fixed: run the faulting instruction again

using PTOP_LEVEL_EXCEPTION_FILTER = LONG(WINAPI*)(EXCEPTION_POINTERS* exceptionInfo);
using LPTOP_LEVEL_EXCEPTION_FILTER = PTOP_LEVEL_EXCEPTION_FILTER;

// [SECTION] Messages
// FormatMessageA's flags. The host offers FROM_SYSTEM alone (with or without
// IGNORE_INSERTS: the system's texts have no inserts) and the width bits.
inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;  // not offered
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;     // not offered
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;    // not offered
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;  // not offered
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;  // non-zero: no line break at the end

// [SECTION] Functions

// Command line and text.
LPSTR WINAPI GetCommandLineA();                  // the program and its arguments, quoted as Windows would
int WINAPI lstrcmpiA(LPCSTR first, LPCSTR second);  // case-insensitive: <0, 0, >0
// The system's text for an error code (FORMAT_MESSAGE_FROM_SYSTEM), ended by
// CR LF unless a width is given, in the caller's buffer; the characters
// stored without the terminator, or 0 when the code has no text, the buffer
// is too small or the flags ask for what the host does not offer. The
// language and the arguments are not looked at: there is one language, and
// no text has inserts.
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                            va_list* arguments);

// Libraries. Only the system libraries the platform layer offers can be
// loaded; nothing is read from the file system.
// The directory of the system's libraries; the characters copied without the
// terminator, or the size needed (terminator included) when `size` is too small.
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size);
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);  // null: this program; a library only while loaded
HMODULE WINAPI LoadLibraryA(LPCSTR fileName);        // counts a reference; null when not offered
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
BOOL WINAPI FreeLibrary(HMODULE module);             // unloads when the last reference goes

// System.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA versionInfo);  // FALSE unless the size field is right
DWORD WINAPI GetTickCount();                              // milliseconds; wraps after 49.7 days
void WINAPI Sleep(DWORD milliseconds);                    // 0 gives up the rest of the time slice
BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

// Process.
[[noreturn]] void WINAPI ExitProcess(UINT exitCode);

// Faults: the filter sees every processor fault no handler took; returns the previous filter.
LPTOP_LEVEL_EXCEPTION_FILTER WINAPI SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
// The system's own answer: reports the fault on stderr and says EXCEPTION_EXECUTE_HANDLER.
LONG WINAPI UnhandledExceptionFilter(EXCEPTION_POINTERS* exceptionInfo);
