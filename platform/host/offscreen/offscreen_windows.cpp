// offscreen_windows.cpp: the display-less window host. Waiting is real: a
// wait with nothing queued sleeps in poll() on a pipe that WakeUp writes to
// (async-signal-safe), up to the limit the window system gives.
#include "host/offscreen/offscreen_windows.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "win32/window_system.h"

namespace {

// Folds ASCII A to Z to lower case by adding 32 and leaves other bytes as they are. The loop stops
// at the shorter string's end, so the last comparison decides on length: for "ab" and "ABC" it
// compares the terminator with 'C' and gives false. Neither pointer may be null.
bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    const char la = char(*a >= 'A' && *a <= 'Z' ? *a + 32 : *a), lb = char(*b >= 'A' && *b <= 'Z' ? *b + 32 : *b);
    if (la != lb) return false;
  }
  return *a == *b;
}

}  // namespace

OffscreenWindows::OffscreenWindows(const RECT& screen) : screen_(screen) {
  if (pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe_[0] = wakePipe_[1] = -1;  // waits still time out
  theHost.windows = this;
}

OffscreenWindows::~OffscreenWindows() {
  // A host installed after this one keeps its place; clearing the pointer unconditionally would
  // uninstall it.
  if (theHost.windows == this) theHost.windows = nullptr;
  for (int fd : wakePipe_) {
    if (fd >= 0) close(fd);
  }
}

// The result points into shown_, so it holds until a window is added or removed. Use it at once
// and look it up again after running an event.
OffscreenWindow* OffscreenWindows::Find(HWND window) {
  auto it = std::find_if(shown_.begin(), shown_.end(), [window](const OffscreenWindow& w) { return w.window == window; });
  return it == shown_.end() ? nullptr : &*it;
}

const OffscreenWindow* OffscreenWindows::Shown(HWND window) const {
  return const_cast<OffscreenWindows*>(this)->Find(window);
}

const OffscreenWindows::Foreign* OffscreenWindows::FindForeign(DWORD id) const {
  auto it = std::find_if(foreign_.begin(), foreign_.end(), [id](const Foreign& f) { return f.id == id; });
  return it == foreign_.end() ? nullptr : &*it;
}

bool OffscreenWindows::CreateHostWindow(const HostWindowRequest& request) {
  if (refuse_) {
    std::fprintf(stderr, "offscreen: window \"%s\" refused (the test asked for no windows)\n", request.caption);
    return false;
  }
  // An id of 0 means no foreign parent; any other id must still be in foreign_ when the window is
  // made.
  if (request.foreignParent && !FindForeign(request.foreignParent)) {
    std::fprintf(stderr, "offscreen: foreign parent 0x%lx is gone\n", static_cast<unsigned long>(request.foreignParent));
    return false;
  }
  // Null names become empty strings, and the cursor starts out visible.
  shown_.push_back(OffscreenWindow{request.window, request.className ? request.className : "",
                                   request.caption ? request.caption : "", request.rect, request.fullScreen,
                                   request.topmost, request.visible, true, request.foreignParent, {}});
  for (DWORD i = 0; i < request.iconCount; ++i)
    shown_.back().iconSizes.emplace_back(request.icons[i].width, request.icons[i].height);
  return true;
}

// An unknown handle changes nothing. Events already queued for the window stay queued and are
// still reported.
void OffscreenWindows::DestroyHostWindow(HWND window) {
  std::erase_if(shown_, [window](const OffscreenWindow& w) { return w.window == window; });
  if (foreground_ == window) foreground_ = nullptr;
}

void OffscreenWindows::ShowHostWindow(HWND window, bool visible) {
  if (OffscreenWindow* w = Find(window)) w->visible = visible;
}

void OffscreenWindows::SetHostWindowCaption(HWND window, const char* caption) {
  if (OffscreenWindow* w = Find(window)) w->caption = caption ? caption : "";
}

// Sleeps if it may, empties the pipe, then runs the queued events on the calling thread. A limit
// of 0 neither sleeps nor counts as a wait.
void OffscreenWindows::WaitForEvents(DWORD milliseconds) {
  const bool mayBlock = milliseconds != 0;
  if (mayBlock) {
    ++waitCount_;
    lastWait_ = milliseconds;
  }
  if (mayBlock && events_.empty()) {
    pollfd wake{wakePipe_[0], POLLIN, 0};
    // Without a pipe, poll gets zero descriptors and serves as a plain sleep. The clamp keeps a
    // long limit from turning negative as an int, which poll would take as no limit: 3000000000
    // becomes 2147483647.
    poll(&wake, wakePipe_[0] >= 0 ? 1 : 0, milliseconds == kHostWaitForever ? -1 : int(std::min<DWORD>(milliseconds, 0x7FFFFFFF)));
  }
  char drain[64];
  // Reads until the non-blocking pipe is empty, so many WakeUps end one wait; a byte left behind
  // would end the next sleep at once. 100 pending bytes take reads of 64 and 36.
  while (wakePipe_[0] >= 0 && read(wakePipe_[0], drain, sizeof drain) > 0) {
  }
  if (onlyWhenWaiting_ && !mayBlock) return;
  // One at a time: an event may run a modal loop that comes back in here.
  while (!events_.empty()) {
    // Taken off the queue before it runs, so a nested WaitForEvents goes on with the next event
    // and does not repeat this one. Events that it queues are delivered by this same loop.
    std::function<void()> event = std::move(events_.front());
    events_.pop_front();
    event();
  }
}

void OffscreenWindows::WakeUp() {
  if (wakePipe_[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wakePipe_[1], &byte, 1);  // a full pipe is awake already
  }
}

bool OffscreenWindows::CursorPosition(POINT& screenPoint) {
  screenPoint = cursor_;
  return true;
}

void OffscreenWindows::SetCursorVisible(HWND window, bool visible) {
  if (OffscreenWindow* w = Find(window)) w->cursorVisible = visible;
}

RECT OffscreenWindows::ScreenRect() { return screen_; }

bool OffscreenWindows::SetForeground(HWND window) {
  // A foreign window is passed as its id held in an HWND, hence the narrowing before the lookup.
  const DWORD id = DWORD(reinterpret_cast<std::uintptr_t>(window));
  if (!Find(window) && !FindForeign(id)) return false;
  foreground_ = window;
  return true;
}

HWND OffscreenWindows::ForegroundWindow() { return foreground_; }

bool OffscreenWindows::ForeignWindowExists(DWORD foreignWindow) { return FindForeign(foreignWindow) != nullptr; }

bool OffscreenWindows::ForeignClientRect(DWORD foreignWindow, RECT& clientRect, POINT& screenOrigin) {
  const Foreign* f = FindForeign(foreignWindow);
  if (!f) return false;
  clientRect = f->clientRect;
  screenOrigin = f->screenOrigin;
  return true;
}

// A null name matches any window, and the earliest added match wins. Windows from AddForeignWindow
// are skipped; 0 means nothing matched.
DWORD OffscreenWindows::FindOtherProcessWindow(const char* className, const char* caption) {
  for (const Foreign& f : foreign_) {
    if (!f.otherProcess) continue;
    if (className && !SameName(f.className.c_str(), className)) continue;
    if (caption && !SameName(f.caption.c_str(), caption)) continue;
    return f.id;
  }
  return 0;
}

DWORD OffscreenWindows::AddForeignWindow(const RECT& clientRect, POINT screenOrigin, DWORD id) {
  if (id == 0) id = nextForeignId_++;
  // Moves the rectangle to the origin and keeps its size: {10, 20, 110, 70} becomes {0, 0, 100,
  // 50}.
  const RECT size{0, 0, clientRect.right - clientRect.left, clientRect.bottom - clientRect.top};
  foreign_.push_back(Foreign{id, size, screenOrigin, {}, {}, false});
  return id;
}

DWORD OffscreenWindows::AddOtherProcessWindow(const char* className, const char* caption, DWORD id) {
  if (id == 0) id = nextForeignId_++;
  // Takes the screen's rectangle as it is now; a later SetScreenRect does not resize this window.
  foreign_.push_back(Foreign{id, screen_, POINT{screen_.left, screen_.top}, className ? className : "",
                             caption ? caption : "", true});
  return id;
}

void OffscreenWindows::RemoveForeignWindow(DWORD foreignWindow) {
  // Lookups fail from here on, while the children hear of it when the queued event runs.
  std::erase_if(foreign_, [foreignWindow](const Foreign& f) { return f.id == foreignWindow; });
  // The foreground stays: a window manager may go on naming an active window
  // that has gone (openbox does), and the window system must cope.
  events_.push_back([this, foreignWindow] {
    // Handles are gathered first because a report may destroy windows, which would change shown_
    // during the loop.
    std::vector<HWND> children;
    for (const OffscreenWindow& w : shown_) {
      if (w.foreignParent == foreignWindow) children.push_back(w.window);
    }
    for (HWND child : children) HostForeignParentGone(child);
  });
}

void OffscreenWindows::InjectKey(HWND window, int virtualKey, bool down, bool altHeld, bool repeat) {
  events_.push_back([=] { HostKey(window, virtualKey, down, altHeld, repeat); });
}

void OffscreenWindows::InjectText(HWND window, const char* utf8) {
  // Copies the text, since the caller's buffer may be gone by delivery. It must not be null.
  events_.push_back([window, text = std::string(utf8)] { HostText(window, text.c_str()); });
}

void OffscreenWindows::InjectMouseMove(HWND window, POINT client, WPARAM keys) {
  events_.push_back([this, window, client, keys] {
    POINT screen = client;
    // Converted at delivery, so a move queued earlier counts. If the conversion fails, the cursor
    // stays put but the mouse move is still reported.
    if (ClientToScreen(window, &screen)) cursor_ = screen;
    HostMouseMove(window, client, keys);
  });
}

void OffscreenWindows::InjectMouseButton(HWND window, UINT message, POINT client, WPARAM keys) {
  events_.push_back([=] { HostMouseButton(window, message, client, keys); });
}

void OffscreenWindows::InjectMouseWheel(HWND window, int notches, WPARAM keys) {
  // Reads cursor_ at delivery, so the wheel turns where mouse moves queued before it left the
  // cursor.
  events_.push_back([this, window, notches, keys] { HostMouseWheel(window, notches, cursor_, keys); });
}

void OffscreenWindows::InjectFocus(HWND window, bool gained) {
  events_.push_back([=] { HostFocus(window, gained); });
}

void OffscreenWindows::InjectCloseRequest(HWND window) {
  events_.push_back([=] { HostCloseRequest(window); });
}

void OffscreenWindows::InjectMoved(HWND window, POINT screen) {
  events_.push_back([this, window, screen] {
    if (OffscreenWindow* w = Find(window)) {
      // Keeps the size: a 100 by 50 window moved to (30, 40) becomes {30, 40, 130, 90}. Done
      // before HostMoved, so code run by the report sees the new place.
      w->rect = RECT{screen.x, screen.y, screen.x + (w->rect.right - w->rect.left), screen.y + (w->rect.bottom - w->rect.top)};
    }
    HostMoved(window, screen);
  });
}

void OffscreenWindows::InjectExposed(HWND window) {
  events_.push_back([=] { HostExposed(window); });
}

void OffscreenWindows::InjectPower(bool suspending) {
  events_.push_back([=] { HostPower(suspending); });
}
