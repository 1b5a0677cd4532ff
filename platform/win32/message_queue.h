// message_queue.h: the thread's one message queue, its timers and the rules
// by which messages come out of it.
//
// Retrieval order, as on Windows:
//   1. posted messages (PostMessageA, PostQuitMessage aside), in posting order;
//   2. WM_QUIT, once flagged and no matching posted message is left, whatever
//      the range, for calls that take thread messages (no window filter);
//   3. input (keyboard and mouse from the host), in arrival order. Input is a
//      queue of its own, so a message posted while handling input comes out
//      before the input that followed. A mouse move still waiting there is
//      replaced by the next one, as Windows keeps one pending move;
//   4. WM_PAINT for a window with a pending paint (never queued: made up);
//   5. WM_TIMER for a timer that is due (never queued either).
// Sent messages never wait in the queue: SendMessageA calls the procedure,
// and the host's sent events run while the host delivers its events, at the
// start of every retrieval.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct QueuedMessage {
  MSG message;
  std::string text;  // input key-downs: the text the host sent after the key (HostText), for TranslateMessage
};

struct Timer {
  HWND window;            // null: a thread timer
  UINT_PTR id;
  UINT interval;          // milliseconds; 0 is due on every pass
  TIMERPROC procedure;
  std::uint64_t due;      // QueueClock() at which it next fires
  std::uint64_t lastFired;  // fire count when it last fired: ties go to the one waiting longest
};

// The key-down most recently taken out of the queue: TranslateMessage turns
// its text into WM_CHAR.
struct RetrievedKey {
  HWND window;
  UINT message;
  WPARAM key;
  DWORD time;
  std::string text;
};

struct MessageQueueRecord {
  std::deque<QueuedMessage> posted;
  std::deque<QueuedMessage> input;
  bool quitPosted;
  int quitCode;
  RetrievedKey lastKey;
  struct {
    std::vector<Timer> list;
    UINT_PTR nextThreadTimerId;  // ids of thread timers (SetTimer with no window)
    std::uint64_t fireCount;     // timers fired so far
  } timers;
  std::vector<void (*)()> pumps;  // AddEventPump
};
extern MessageQueueRecord theQueue;

// Milliseconds of a monotonic clock, for MSG.time and timer due times.
std::uint64_t QueueClock();
DWORD MessageTime();  // QueueClock() as MSG.time carries it

// A message with the current time and cursor position filled in.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostInput(const MSG& message);          // appends to the input queue
void AttachKeyText(HWND window, const char* utf8);
void DropMessagesFor(HWND window);           // posted and input messages of a window being destroyed

// What a GetMessageA / PeekMessageA call is after.
struct MessageFilter {
  HWND window;     // null: any of the thread; (HWND)-1: thread messages only; else it and its descendants
  UINT first;
  UINT last;       // first == last == 0: every message
};
bool FilterIsValid(const MessageFilter& filter);
// One pass of retrieval in the order above; true when `out` holds a message.
// `remove` takes it out (a made-up WM_PAINT stays until the window is
// validated; a timer counts its interval again).
bool RetrieveMessage(const MessageFilter& filter, bool remove, MSG& out);
// Let the host and every event pump deliver what has arrived, without waiting.
void PumpHostEvents();
// Wait until something may have arrived or the next timer the filter takes is due.
void WaitForSomething(const MessageFilter& filter);

// Timers (timers.cpp).
const Timer* DueTimer(const MessageFilter& filter, std::uint64_t now);  // the one to fire next, or null
void RestartTimer(HWND window, UINT_PTR id, std::uint64_t now);
bool TimerExists(HWND window, UINT_PTR id, TIMERPROC procedure);
std::uint64_t MillisecondsToNextTimer(const MessageFilter& filter, std::uint64_t now);  // UINT64_MAX: none
void KillTimersOf(HWND window);

// Does `message` for `window` pass the filter?
bool PassesFilter(const MessageFilter& filter, HWND window, UINT message);
