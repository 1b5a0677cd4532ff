// termination_signals.cpp: SIGTERM, SIGINT and SIGHUP end the program the way
// a close box would: WM_CLOSE to each of its own windows without an own
// parent (top-level ones, and children of foreign windows, so a preview ends
// in order too). The handler only notes the signal and wakes the host's wait;
// the next message retrieval posts the closes. A signal that finds no window
// to close ends the process as it would have without us. One that closed
// windows is remembered: ExitProcess ends the process by it once all is
// released, so a parent (a screen-saver daemon) sees the end it asked for.
#include <signal.h>

#include <atomic>

#include "host/host_windows.h"
#include "win32/window_system.h"
#include "win32/window_table.h"

namespace {

// The signal waiting to be handled, 0 for none. Lock-free, so the handler may touch it.
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The first signal that closed windows, 0 while none has.
int endingSignal = 0;

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnTerminationSignal(int signalNumber) {
  pendingSignal.store(signalNumber);
  if (HostWindowSystem* host = theHost.windows) host->WakeUp();
}

}  // namespace

void InstallTerminationHandlers() {
  if (theWindows.signalsInstalled) return;
  theWindows.signalsInstalled = true;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kTerminationSignals) sigaction(signalNumber, &action, nullptr);
}

void IgnoreTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kTerminationSignals) sigaction(signalNumber, &action, nullptr);
}

bool TerminationPending() { return pendingSignal.load() != 0; }

void HandleTerminationRequest() {
  const int signalNumber = pendingSignal.exchange(0);
  if (signalNumber == 0) return;
  bool posted = false;
  for (HWND window : WindowsInCreationOrder()) {
    const WindowRecord* w = LookUpWindow(window);
    if (!(w->style & WS_CHILD) || w->foreignParent) posted = PostMessageA(window, WM_CLOSE, 0, 0) || posted;
  }
  if (posted) {
    if (endingSignal == 0) endingSignal = signalNumber;
    return;
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
  raise(signalNumber);
}

int TerminationEndingSignal() { return endingSignal; }
