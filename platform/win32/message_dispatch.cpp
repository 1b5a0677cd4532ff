// message_dispatch.cpp: TranslateMessage (key-downs to the characters the
// host typed) and DispatchMessageA (a message to its window's procedure, or
// a timer's to its TIMERPROC).
#include "win32/message_queue.h"
#include "win32/window_table.h"

BOOL WINAPI TranslateMessage(const MSG* message) {
  if (!message) return FALSE;
  const UINT m = message->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return m == WM_KEYUP || m == WM_SYSKEYUP;
  RetrievedKey& key = theQueue.lastKey;
  if (key.window == message->hwnd && key.message == m && key.key == message->wParam && key.time == message->time) {
    const UINT character = m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (char c : key.text) PostMessageA(message->hwnd, character, WPARAM(BYTE(c)), message->lParam);
    key.text.clear();  // translating the same message twice types nothing more
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  if (!message) return 0;
  if (message->message == WM_TIMER && message->lParam) {
    const auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
    // Only a procedure a live timer was set with is called, never one a posted message made up.
    if (TimerExists(message->hwnd, message->wParam, procedure)) {
      procedure(message->hwnd, WM_TIMER, message->wParam, message->time);
    }
    return 0;
  }
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}
