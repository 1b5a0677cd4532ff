// system_clock.cpp: GetTickCount and Sleep on the host's monotonic clock.
// The tick count is a 32-bit millisecond counter that wraps after 49.7 days,
// as on Windows; callers compare ticks by unsigned difference.
#include <cerrno>
#include <ctime>

#include <sched.h>

#include "win32/process_test_hooks.h"

namespace {

struct ClockRecord {
  DWORD tickOffset;  // added to every tick count (tests move it towards the wrap)
};

ClockRecord theClock{};

}  // namespace

DWORD WINAPI GetTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto milliseconds = static_cast<unsigned long long>(now.tv_sec) * 1000u +
                            static_cast<unsigned long long>(now.tv_nsec) / 1000000u;
  return static_cast<DWORD>(milliseconds) + theClock.tickOffset;
}

void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec remaining{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
  // A signal handler cuts nanosleep short; the rest is still owed.
  while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
  }
}

void SetTickCountOffset(DWORD offset) { theClock.tickOffset = offset; }
