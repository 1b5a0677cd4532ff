// system_parameters.cpp: SystemParametersInfoA, the one action the saver
// uses. SPI_SCREENSAVERRUNNING told Windows 95 that a saver held the screen
// (so that Ctrl+Alt+Del and task switching were held back); the host has no
// such keys to hold, so the state is only kept, and the previous state is
// reported as callers expect.
#include <cstdio>

#include "win32/process_test_hooks.h"

namespace {

struct SystemParametersRecord {
  BOOL screenSaverRunning;  // last SPI_SCREENSAVERRUNNING state, TRUE or FALSE
};

SystemParametersRecord theSystemParameters{FALSE};

}  // namespace

BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT /*winIni: nothing is stored*/) {
  if (action != SPI_SCREENSAVERRUNNING) {
    std::fprintf(stderr, "quorvellan platform [system]: SystemParametersInfoA action %u not available\n", action);
    return FALSE;
  }
  const BOOL previous = theSystemParameters.screenSaverRunning;
  theSystemParameters.screenSaverRunning = uiParam != 0 ? TRUE : FALSE;
  if (pvParam != nullptr) *static_cast<BOOL*>(pvParam) = previous;
  return TRUE;
}

BOOL ScreenSaverRunningState() { return theSystemParameters.screenSaverRunning; }
