// process_test_hooks.h: what tests may do to the process services that the
// Win32 calls cannot: choose the arguments GetCommandLineA quotes, offer fake
// system libraries, report the other Windows family, move the tick counter
// and read the screen saver state without changing it.
#pragma once

#include <windows.h>

#include <span>

// Command line. GetCommandLineA quotes `argv` (argv[0] first) from now on,
// instead of the process's own arguments. The text an earlier
// GetCommandLineA returned is gone.
void SetHostCommandLine(std::span<const char* const> argv);
// Back to the process's own arguments, read again from /proc/self/cmdline.
void ResetHostCommandLine();

// Libraries. One named export of a fake library.
struct HostLibraryEntry {
  const char* name;  // as GetProcAddress is asked for it, case-sensitive
  FARPROC address;   // a plain function, cast to FARPROC
};
// The entry for `function` under `name`. The cast goes through void(*)(),
// the one function type GCC lets any other be cast to without a warning.
template <class Function>
constexpr HostLibraryEntry HostExport(const char* name, Function* function) {
  return {name, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function))};
}
// Offers `name` ("PASSWORD.CPL", "MPR.DLL"...) to LoadLibraryA with these
// exports; `entries` (and the names in it) must outlive the library. False
// when a library of that name is already offered or the table is full.
bool AddHostLibrary(LPCSTR name, std::span<const HostLibraryEntry> entries);
// Withdraws it, loaded or not: its handle is dead afterwards. False when it
// was not offered.
bool RemoveHostLibrary(LPCSTR name);

// Version. Which family GetVersionExA reports; Nt unless a test says otherwise.
enum class HostWindowsFamily {
  Nt,         // VER_PLATFORM_WIN32_NT 5.1 build 2600
  Windows95,  // VER_PLATFORM_WIN32_WINDOWS 4.10 build 1998 (Windows 98)
};
void SetHostWindowsFamily(HostWindowsFamily family);

// Clock. Added to every GetTickCount result (modulo 2^32), so a test can put
// the counter just before its wrap.
void SetTickCountOffset(DWORD offset);

// System parameters. What SPI_SCREENSAVERRUNNING was last set to.
BOOL ScreenSaverRunningState();
