// directdraw_link_seam.cpp: this test program's own DirectDrawCreateEx. With
// the entry point defined here, the linker never takes the platform's, so the
// framework under test opens the recording DirectDraw of the running test;
// everything else (windows, EnumDisplaySettingsA, the identifiers) still comes
// from the platform library.
#include <ddraw.h>

#include "recording_directdraw.h"

HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, REFIID iid, IUnknown* outer) {
  if (!theRecordingDirectDraw) {
    *directDraw = nullptr;
    return DDERR_GENERIC;  // no test has installed one: as if there were no display
  }
  return theRecordingDirectDraw->Create(driver, directDraw, iid, outer);
}
