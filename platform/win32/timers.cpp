// timers.cpp: SetTimer, KillTimer, and which timer fires next. Timers are
// never queued: a due timer becomes WM_TIMER when a retrieval finds nothing
// else, and fires at most once however long it was overdue (Windows
// coalesces the same way). Unlike Windows there is no 10 ms floor: a timer of
// interval 0 is due on every pass of the message loop.
#include <algorithm>
#include <limits>

#include "win32/message_queue.h"
#include "win32/window_table.h"

namespace {

constexpr UINT kLongestInterval = 0x7FFFFFFF;

Timer* FindTimer(HWND window, UINT_PTR id) {
  for (Timer& t : theQueue.timers.list) {
    if (t.window == window && t.id == id) return &t;
  }
  return nullptr;
}

UINT_PTR NewThreadTimerId() {
  UINT_PTR& next = theQueue.timers.nextThreadTimerId;
  do {
    if (++next == 0) next = 1;
  } while (FindTimer(nullptr, next));
  return next;
}

}  // namespace

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
  if (window && !LookUpWindow(window)) return 0;
  // Without a window, an id that names an existing thread timer replaces it; any other gets a new id.
  if (!window && !FindTimer(nullptr, id)) id = NewThreadTimerId();
  const UINT interval = std::min(milliseconds, kLongestInterval);
  const std::uint64_t due = QueueClock() + interval;
  if (Timer* t = FindTimer(window, id)) {
    t->interval = interval;
    t->procedure = procedure;
    t->due = due;
  } else {
    theQueue.timers.list.push_back(Timer{window, id, interval, procedure, due, 0});
  }
  return id ? id : 1;  // a window timer of id 0 exists too; success is still non-zero
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  auto& list = theQueue.timers.list;
  auto it = std::find_if(list.begin(), list.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == list.end()) return FALSE;
  list.erase(it);
  return TRUE;
}

const Timer* DueTimer(const MessageFilter& filter, std::uint64_t now) {
  const Timer* next = nullptr;
  for (const Timer& t : theQueue.timers.list) {
    if (t.due > now || !PassesFilter(filter, t.window, WM_TIMER)) continue;
    // The longest overdue goes first, and of equals the one that waited
    // longest, so a 0 ms timer cannot crowd out the others.
    if (!next || t.due < next->due || (t.due == next->due && t.lastFired < next->lastFired)) next = &t;
  }
  return next;
}

void RestartTimer(HWND window, UINT_PTR id, std::uint64_t now) {
  if (Timer* t = FindTimer(window, id)) {
    t->due = now + t->interval;
    t->lastFired = ++theQueue.timers.fireCount;
  }
}

bool TimerExists(HWND window, UINT_PTR id, TIMERPROC procedure) {
  const Timer* t = FindTimer(window, id);
  return t && t->procedure == procedure;
}

std::uint64_t MillisecondsToNextTimer(const MessageFilter& filter, std::uint64_t now) {
  std::uint64_t wait = std::numeric_limits<std::uint64_t>::max();
  for (const Timer& t : theQueue.timers.list) {
    if (PassesFilter(filter, t.window, WM_TIMER)) wait = std::min(wait, t.due > now ? t.due - now : 0);
  }
  return wait;
}

void KillTimersOf(HWND window) {
  std::erase_if(theQueue.timers.list, [window](const Timer& t) { return t.window == window; });
}
