// message_queue.cpp: the queue itself: PostMessageA, SendMessageA,
// PostQuitMessage, the input the host queues, and one pass of retrieval in
// the order message_queue.h lists.
#include "win32/message_queue.h"

#include <algorithm>
#include <chrono>

#include "win32/window_table.h"

MessageQueueRecord theQueue{};

namespace {

constexpr WORD kHitClient = 1;  // HTCLIENT: the cursor is over the client area

bool IsKeyDown(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }

// Mouse messages that move or press: the ones Windows precedes with WM_SETCURSOR.
bool SetsCursor(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK; }

bool InRange(const MessageFilter& filter, UINT message) {
  if (filter.first == 0 && filter.last == 0) return true;
  if (filter.first <= filter.last) return message >= filter.first && message <= filter.last;
  return message >= filter.first || message <= filter.last;  // a reversed range takes everything outside it, as on Windows
}

// The first queued message the filter takes, or end.
std::deque<QueuedMessage>::iterator FirstMatch(std::deque<QueuedMessage>& queue, const MessageFilter& filter) {
  return std::find_if(queue.begin(), queue.end(), [&filter](const QueuedMessage& q) {
    return PassesFilter(filter, q.message.hwnd, q.message.message);
  });
}

// The oldest window with a paint pending that the filter takes. The slots
// are walked in place: this runs on every pass of a 0 ms timer's loop.
bool PaintMessage(const MessageFilter& filter, MSG& out) {
  const WindowRecord* oldest = nullptr;
  for (const WindowSlot& slot : theWindows.windows.slots) {
    const WindowRecord* w = slot.window;
    if (!w || !w->needsPaint || w->destroying || (oldest && oldest->serial < w->serial)) continue;
    if (IsShownOnScreen(*w) && PassesFilter(filter, w->handle, WM_PAINT)) oldest = w;
  }
  if (!oldest) return false;
  out = MakeMessage(oldest->handle, WM_PAINT, 0, 0);
  return true;
}

}  // namespace

std::uint64_t QueueClock() {
  using namespace std::chrono;
  return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD MessageTime() { return DWORD(QueueClock()); }

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{window, message, wParam, lParam, MessageTime(), POINT{}};
  GetCursorPos(&m.pt);
  return m;
}

bool PassesFilter(const MessageFilter& filter, HWND window, UINT message) {
  if (!InRange(filter, message)) return false;
  if (!filter.window) return true;
  if (filter.window == reinterpret_cast<HWND>(-1)) return window == nullptr;
  // Windows takes the filter window's descendants too, though the
  // documentation names only the window.
  return window && IsSelfOrDescendant(window, filter.window);
}

bool FilterIsValid(const MessageFilter& filter) {
  return !filter.window || filter.window == reinterpret_cast<HWND>(-1) || LookUpWindow(filter.window);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A foreign window belongs to another program: there is no way to queue into it.
  if (window && !LookUpWindow(window)) return FALSE;
  theQueue.posted.push_back(QueuedMessage{MakeMessage(window, message, wParam, lParam), {}});
  return TRUE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowRecord* w = LookUpWindow(window);
  if (!w) return 0;
  return w->procedure(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
  theQueue.quitPosted = true;
  theQueue.quitCode = exitCode;
}

void PostInput(const MSG& message) {
  // Windows keeps one pending mouse move: a move that follows another not yet
  // taken out replaces it.
  if (message.message == WM_MOUSEMOVE && !theQueue.input.empty()) {
    MSG& last = theQueue.input.back().message;
    if (last.message == WM_MOUSEMOVE && last.hwnd == message.hwnd && last.wParam == message.wParam) {
      last = message;
      return;
    }
  }
  theQueue.input.push_back(QueuedMessage{message, {}});
}

namespace {

// The characters of UTF-8 text in the ANSI code page the A functions speak.
// Latin-1 stands in for it: code points up to 0xFF are themselves, anything
// beyond becomes '?', and bytes that are not UTF-8 are dropped.
std::string AnsiFromUtf8(const char* utf8) {
  std::string ansi;
  for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    unsigned length = *p < 0x80 ? 1 : (*p >> 5) == 0x6 ? 2 : (*p >> 4) == 0xE ? 3 : (*p >> 3) == 0x1E ? 4 : 0;
    if (length == 0) {
      ++p;
      continue;
    }
    DWORD codePoint = length == 1 ? *p : *p & (0x7F >> length);
    unsigned n = 1;
    for (; n < length && (p[n] & 0xC0) == 0x80; ++n) codePoint = codePoint << 6 | (p[n] & 0x3F);
    p += n;
    if (n == length) ansi += codePoint <= 0xFF ? char(codePoint) : '?';
  }
  return ansi;
}

}  // namespace

void AttachKeyText(HWND window, const char* utf8) {
  const std::string text = AnsiFromUtf8(utf8);
  if (text.empty()) return;
  for (auto it = theQueue.input.rbegin(); it != theQueue.input.rend(); ++it) {
    if (it->message.hwnd == window && IsKeyDown(it->message.message)) {
      it->text += text;
      return;
    }
  }
  if (theQueue.lastKey.window == window) {
    theQueue.lastKey.text += text;  // its key was taken out already and waits for TranslateMessage
    return;
  }
  // Text without a key (an input method's): it arrives as characters of its own.
  QueuedMessage q{MakeMessage(window, WM_CHAR, 0, 1), text};
  theQueue.input.push_back(q);
}

void DropMessagesFor(HWND window) {
  auto forWindow = [window](const QueuedMessage& q) { return q.message.hwnd == window; };
  std::erase_if(theQueue.posted, forWindow);
  std::erase_if(theQueue.input, forWindow);
  if (theQueue.lastKey.window == window) theQueue.lastKey = RetrievedKey{};
}

bool RetrieveMessage(const MessageFilter& filter, bool remove, MSG& out) {
  if (auto it = FirstMatch(theQueue.posted, filter); it != theQueue.posted.end()) {
    out = it->message;
    if (remove) theQueue.posted.erase(it);
    return true;
  }
  const bool takesThreadMessages = !filter.window || filter.window == reinterpret_cast<HWND>(-1);
  if (theQueue.quitPosted && takesThreadMessages) {  // whatever the range, as on Windows
    out = MakeMessage(nullptr, WM_QUIT, WPARAM(theQueue.quitCode), 0);
    if (remove) theQueue.quitPosted = false;
    return true;
  }
  if (auto it = FirstMatch(theQueue.input, filter); it != theQueue.input.end()) {
    out = it->message;
    if (!remove) return true;
    if (it->message.message == WM_CHAR && !it->text.empty()) {
      // Text that came without a key: one character at a time.
      out.wParam = WPARAM(BYTE(it->text.front()));
      it->text.erase(0, 1);
      if (it->text.empty()) theQueue.input.erase(it);
      return true;
    }
    if (IsKeyDown(out.message)) {
      theQueue.lastKey = RetrievedKey{out.hwnd, out.message, out.wParam, out.time, std::move(it->text)};
    }
    theQueue.input.erase(it);
    if (SetsCursor(out.message)) {
      SendMessageA(out.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(out.hwnd), MAKELPARAM(kHitClient, out.message));
    }
    return true;
  }
  if (PaintMessage(filter, out)) return true;
  const std::uint64_t now = QueueClock();
  if (const Timer* t = DueTimer(filter, now)) {
    out = MakeMessage(t->window, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->procedure));
    if (remove) RestartTimer(t->window, t->id, now);
    return true;
  }
  return false;
}
