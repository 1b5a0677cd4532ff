// message_wait.cpp: GetMessageA, PeekMessageA, WaitMessage, and how the
// thread waits: every retrieval first lets the host and the event pumps
// deliver what has arrived (so input is never starved by a 0 ms timer), and
// GetMessageA sleeps in the host's WaitForEvents until the next timer the
// filter takes is due.
#include <time.h>

#include <algorithm>
#include <cstdint>

#include "host/host_windows.h"
#include "win32/message_queue.h"
#include "win32/window_system.h"
#include "win32/window_table.h"

namespace {

// The event pumps (the dialog host) cannot wake the host's wait, so while any
// is installed the wait is cut into slices this long.
constexpr std::uint64_t kPumpSliceMilliseconds = 10;
// With no host nothing but a timer or a signal can bring a message; signals
// cut the sleep short, and this bounds how late one that slipped in before it
// is noticed.
constexpr std::uint64_t kNoHostSliceMilliseconds = 100;

// Host events first, then what other threads and signal handlers noted and
// woke us for: power events, termination signals.
void BeginPass() {
  PumpHostEvents();
  DeliverPowerNotes();
  HandleTerminationRequest();
}

}  // namespace

void PumpHostEvents() {
  if (theHost.windows) theHost.windows->WaitForEvents(0);
  // By index, since a pump may add or remove pumps; one that moves into a
  // slot already passed waits for the next pass.
  for (std::size_t i = 0; i < theQueue.pumps.size(); ++i) theQueue.pumps[i]();
}

void WaitForSomething(const MessageFilter& filter) {
  std::uint64_t wait = MillisecondsToNextTimer(filter, QueueClock());
  if (!theQueue.pumps.empty()) wait = std::min(wait, kPumpSliceMilliseconds);
  if (theHost.windows) {
    theHost.windows->WaitForEvents(wait >= kHostWaitForever ? kHostWaitForever : DWORD(wait));
    return;
  }
  wait = std::min(wait, kNoHostSliceMilliseconds);
  const timespec pause{time_t(wait / 1000), long(wait % 1000) * 1000000L};
  nanosleep(&pause, nullptr);  // a signal ends it early, which is what we want
}

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
  const MessageFilter filter{window, first, last};
  if (!message || !FilterIsValid(filter)) return -1;
  for (;;) {
    BeginPass();
    if (!FilterIsValid(filter)) return -1;  // the window went while we waited
    if (RetrieveMessage(filter, true, *message)) return message->message == WM_QUIT ? 0 : 1;
    WaitForSomething(filter);
  }
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT flags) {
  // PM_NOYIELD has nothing to do here: there is no other thread to yield to.
  const MessageFilter filter{window, first, last};
  if (!message || !FilterIsValid(filter)) return FALSE;
  BeginPass();
  if (!FilterIsValid(filter)) return FALSE;
  return RetrieveMessage(filter, (flags & PM_REMOVE) != 0, *message);
}

BOOL WINAPI WaitMessage() {
  const MessageFilter any{nullptr, 0, 0};
  for (;;) {
    BeginPass();
    MSG ignored;
    if (RetrieveMessage(any, false, ignored)) return TRUE;
    WaitForSomething(any);
  }
}

void AddEventPump(void (*pump)()) {
  if (pump && std::find(theQueue.pumps.begin(), theQueue.pumps.end(), pump) == theQueue.pumps.end()) {
    theQueue.pumps.push_back(pump);
  }
}

void RemoveEventPump(void (*pump)()) { std::erase(theQueue.pumps, pump); }
