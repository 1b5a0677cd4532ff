// no_display_windows.cpp: see no_display_windows.h.
#include "host/no_display/no_display_windows.h"

#include <poll.h>

#include <atomic>
#include <cerrno>

namespace {

// Turns every window request down: creation and lookups fail, and showing, captions and the cursor
// do nothing. WaitForEvents is the one call that takes time, sleeping until its limit passes, a
// signal interrupts it or it sees the flag that WakeUp sets. A single static instance is put in
// theHost.windows and taken out again by the functions at the end.
class NoDisplayWindows final : public HostWindowSystem {
 public:
  bool CreateHostWindow(const HostWindowRequest&) override { return false; }
  void DestroyHostWindow(HWND) override {}
  void ShowHostWindow(HWND, bool) override {}
  void SetHostWindowCaption(HWND, const char*) override {}

  // Nothing ever arrives; only a wake-up (a termination signal) ends the wait
  // early, so it is checked in short slices.
  void WaitForEvents(DWORD milliseconds) override {
    DWORD left = milliseconds;
    // The exchange clears the flag as it reads it; a WakeUp made before the wait began still ends
    // it at once.
    while (left > 0 && !woken_.exchange(false)) {
      const DWORD slice = left < kSliceMilliseconds ? left : kSliceMilliseconds;
      if (poll(nullptr, 0, static_cast<int>(slice)) < 0 && errno == EINTR) break;
      // A wait of 120 runs as slices of 50, 50 and 20, while kHostWaitForever is never counted
      // down.
      if (left != kHostWaitForever) left -= slice;
    }
  }
  void WakeUp() override { woken_.store(true); }

  bool CursorPosition(POINT& screenPoint) override {
    screenPoint = POINT{0, 0};
    return false;
  }
  void SetCursorVisible(HWND, bool) override {}
  RECT ScreenRect() override { return RECT{0, 0, 0, 0}; }
  bool SetForeground(HWND) override { return false; }
  HWND ForegroundWindow() override { return nullptr; }
  bool ForeignWindowExists(DWORD) override { return false; }
  bool ForeignClientRect(DWORD, RECT&, POINT&) override { return false; }
  DWORD FindOtherProcessWindow(const char*, const char*) override { return 0; }

 private:
  static constexpr DWORD kSliceMilliseconds = 50;
  std::atomic<bool> woken_{false};  // lock-free, so WakeUp is safe in a signal handler
};

NoDisplayWindows theNoDisplayWindows;

}  // namespace

void InstallNoDisplayWindows() {
  if (!theHost.windows) theHost.windows = &theNoDisplayWindows;
}

void RemoveNoDisplayWindows() {
  // A different host installed there is left alone.
  if (theHost.windows == &theNoDisplayWindows) theHost.windows = nullptr;
}
