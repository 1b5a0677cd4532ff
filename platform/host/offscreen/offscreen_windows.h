// offscreen_windows.h: a window host with no display, for tests and headless
// tools. It keeps the windows the window system asks it to show, plays a
// screen of settable size with a settable cursor, holds foreign windows
// (another program's, such as a preview parent) and windows of "another
// process" that tests make and remove, and queues input and other events
// that WaitForEvents delivers through win32/window_system.h, the same path a
// real backend takes.
//
// Depends on: host_windows.h (the seam it implements), win32/window_system.h.
// Not here: pixels (offscreen_display.h), modal dialogs.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/host_windows.h"

// A window the window system asked to show.
struct OffscreenWindow {
  HWND window;
  std::string className;
  std::string caption;
  RECT rect;               // screen pixels; a foreign parent's client coordinates for its children
  bool fullScreen;
  bool topmost;
  bool visible;
  bool cursorVisible;      // what SetCursorVisible said last
  DWORD foreignParent;
  std::vector<std::pair<int, int>> iconSizes;  // the sizes of the icon pictures it was given
};

class OffscreenWindows final : public HostWindowSystem {
 public:
  // Installs itself as theHost.windows; the destructor uninstalls it.
  explicit OffscreenWindows(const RECT& screen = RECT{0, 0, 1024, 768});
  ~OffscreenWindows();
  OffscreenWindows(const OffscreenWindows&) = delete;
  OffscreenWindows& operator=(const OffscreenWindows&) = delete;

  // The seam.
  bool CreateHostWindow(const HostWindowRequest& request) override;
  void DestroyHostWindow(HWND window) override;
  void ShowHostWindow(HWND window, bool visible) override;
  void SetHostWindowCaption(HWND window, const char* caption) override;
  void WaitForEvents(DWORD milliseconds) override;
  void WakeUp() override;
  bool CursorPosition(POINT& screenPoint) override;
  void SetCursorVisible(HWND window, bool visible) override;
  RECT ScreenRect() override;
  bool SetForeground(HWND window) override;
  HWND ForegroundWindow() override;
  bool ForeignWindowExists(DWORD foreignWindow) override;
  bool ForeignClientRect(DWORD foreignWindow, RECT& clientRect, POINT& screenOrigin) override;
  DWORD FindOtherProcessWindow(const char* className, const char* caption) override;

  // What is shown.
  const OffscreenWindow* Shown(HWND window) const;  // null when not (or no longer) shown
  std::size_t ShownCount() const { return shown_.size(); }
  void RefuseWindows(bool refuse) { refuse_ = refuse; }  // CreateHostWindow fails, as with no display

  // The screen and the cursor.
  void SetScreenRect(const RECT& screen) { screen_ = screen; }
  void SetCursorPosition(POINT screen) { cursor_ = screen; }

  // Other programs' windows, numbered from 0x00400000 like X11 ids, or with
  // the X11 id `id` when it is not 0 (an id that is taken already is the
  // caller's mistake). Removing a foreign window tells its children
  // (HostForeignParentGone) at the next WaitForEvents.
  DWORD AddForeignWindow(const RECT& clientRect, POINT screenOrigin, DWORD id = 0);
  DWORD AddOtherProcessWindow(const char* className, const char* caption, DWORD id = 0);  // FindWindowA finds it
  void RemoveForeignWindow(DWORD foreignWindow);

  // Events, delivered in this order by the next WaitForEvents.
  void InjectKey(HWND window, int virtualKey, bool down, bool altHeld = false, bool repeat = false);
  void InjectText(HWND window, const char* utf8);
  void InjectMouseMove(HWND window, POINT client, WPARAM keys = 0);  // the cursor goes there too
  void InjectMouseButton(HWND window, UINT message, POINT client, WPARAM keys = 0);
  void InjectMouseWheel(HWND window, int notches, WPARAM keys = 0);   // at the cursor
  void InjectFocus(HWND window, bool gained);
  void InjectCloseRequest(HWND window);
  void InjectMoved(HWND window, POINT screen);  // as a window manager moves it; the shown rect follows
  void InjectExposed(HWND window);
  void InjectPower(bool suspending);
  // True: events wait for a WaitForEvents that would block (as if they came
  // while the window system slept), so tests reach the waiting path.
  void DeliverOnlyWhenWaiting(bool onlyWhenWaiting) { onlyWhenWaiting_ = onlyWhenWaiting; }

  // What the window system asked of the wait.
  DWORD WaitCount() const { return waitCount_; }           // calls that could block (a non-zero limit)
  DWORD LastWaitMilliseconds() const { return lastWait_; }  // the limit of the last of those

 private:
  struct Foreign {
    DWORD id;
    RECT clientRect;
    POINT screenOrigin;
    std::string className;  // other-process windows only
    std::string caption;
    bool otherProcess;
  };

  OffscreenWindow* Find(HWND window);
  const Foreign* FindForeign(DWORD id) const;

  RECT screen_;
  POINT cursor_{};
  HWND foreground_ = nullptr;
  bool refuse_ = false;
  bool onlyWhenWaiting_ = false;
  std::vector<OffscreenWindow> shown_;
  std::vector<Foreign> foreign_;
  DWORD nextForeignId_ = 0x00400000;
  std::deque<std::function<void()>> events_;
  int wakePipe_[2] = {-1, -1};  // WakeUp writes a byte; a blocking wait polls the other end
  DWORD waitCount_ = 0;
  DWORD lastWait_ = 0;
};
