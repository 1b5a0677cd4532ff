// host_windows.h: the seam between the window system (platform/win32) and the
// machine's real windows. The window system keeps every window, queue, timer
// and procedure itself; a backend only shows top-level windows (and children
// of a foreign window), reports input and other events back through
// win32/window_system.h, and answers questions about the screen, the cursor
// and windows of other processes.
//
// A backend is one class deriving from HostWindowSystem in its own folder
// under platform/host/ (sdl/ for a real display, offscreen/ for tests and
// tools). It installs itself in theHost.windows and must outlive every window
// made on it. Every function is called on the process's one thread, except
// WakeUp, which signal handlers and other threads may call.
//
// Foreign windows (another program's, such as the preview parent named on the
// command line) are numbered by the host's own window ids (X11 window ids on
// the SDL backend), non-zero and below 0x20000000 as X11's are (their top
// three bits are clear) and of any value below that; the window system
// passes those numbers through as HWND values, and its own handles lie
// above them (win32/window_table.h), so the two never mix.
//
// Not here: pixels (host_display.h), modal dialogs (the dialog host).
#pragma once

#include <windows.h>

#include "host/host_display.h"  // theHost, where a backend installs itself
#include "host/host_icon.h"

inline constexpr DWORD kHostWaitForever = 0xFFFFFFFF;

struct HostWindowRequest {
  HWND window;            // the window system's handle for it
  const char* className;  // so other processes can find it (FindWindowA)
  const char* caption;
  RECT rect;              // screen pixels; for a foreign parent, its client coordinates
  bool fullScreen;        // a pop-up that covers the whole screen: borderless, over everything
  bool topmost;
  bool visible;
  DWORD foreignParent;    // non-zero: make it a child inside this foreign window
  const HostIconImage* icons;  // the class icon's pictures, for the window manager (top-level windows)
  DWORD iconCount;             // 0: none
};

class HostWindowSystem {
 public:
  // False when the window cannot be made (no display, a foreign parent that
  // is gone); the backend has then written one line on stderr.
  virtual bool CreateHostWindow(const HostWindowRequest& request) = 0;
  virtual void DestroyHostWindow(HWND window) = 0;
  virtual void ShowHostWindow(HWND window, bool visible) = 0;
  virtual void SetHostWindowCaption(HWND window, const char* caption) = 0;

  // Delivers the events that have arrived (through window_system.h) and
  // returns; when none has, waits up to `milliseconds` (kHostWaitForever: no
  // limit) or until WakeUp. It is called again from inside an event it
  // delivers when a procedure runs a modal loop there, so take events one at
  // a time rather than walking a batch that the inner call may also walk.
  virtual void WaitForEvents(DWORD milliseconds) = 0;
  virtual void WakeUp() = 0;  // async-signal-safe and thread-safe

  virtual bool CursorPosition(POINT& screenPoint) = 0;
  virtual void SetCursorVisible(HWND window, bool visible) = 0;
  virtual RECT ScreenRect() = 0;  // the desktop, in screen pixels

  // Activation, own and foreign windows alike.
  virtual bool SetForeground(HWND window) = 0;
  virtual HWND ForegroundWindow() = 0;  // null when the host cannot tell

  virtual bool ForeignWindowExists(DWORD foreignWindow) = 0;
  // The foreign window's client size (left and top 0) and where its client
  // area starts on the screen. False when it is gone.
  virtual bool ForeignClientRect(DWORD foreignWindow, RECT& clientRect, POINT& screenOrigin) = 0;
  // A window of another process on the same display, made by a backend of
  // ours with this class name and caption; 0 when there is none.
  virtual DWORD FindOtherProcessWindow(const char* className, const char* caption) = 0;

 protected:
  ~HostWindowSystem() = default;  // owned by whoever made it, never deleted through the seam
};
