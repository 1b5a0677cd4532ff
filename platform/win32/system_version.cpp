// system_version.cpp: GetVersionExA. The host reports the NT family, the one
// whose behaviour it follows (passwords belong to the session, not to the
// saver); tests switch to the Windows 95 family to reach the saver's own
// password paths.
#include <cstring>

#include "win32/process_test_hooks.h"

namespace {

struct VersionRecord {
  HostWindowsFamily family;  // what GetVersionExA reports
};

VersionRecord theVersion{HostWindowsFamily::Nt};

}  // namespace

// Only the plain record is filled in: a caller asking with the size of
// OSVERSIONINFOEXA (or any other) is refused, as Windows 95 refuses it.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA versionInfo) {
  if (versionInfo == nullptr || versionInfo->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return FALSE;
  if (theVersion.family == HostWindowsFamily::Windows95) {
    versionInfo->dwMajorVersion = 4;
    versionInfo->dwMinorVersion = 10;
    versionInfo->dwBuildNumber = 0x040A07CEu;  // 4.10 in the high word, build 1998 in the low
    versionInfo->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  } else {
    versionInfo->dwMajorVersion = 5;
    versionInfo->dwMinorVersion = 1;
    versionInfo->dwBuildNumber = 2600;
    versionInfo->dwPlatformId = VER_PLATFORM_WIN32_NT;
  }
  std::memset(versionInfo->szCSDVersion, 0, sizeof versionInfo->szCSDVersion);
  return TRUE;
}

void SetHostWindowsFamily(HostWindowsFamily family) { theVersion.family = family; }
