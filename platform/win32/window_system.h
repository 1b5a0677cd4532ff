// window_system.h: what the host backends and the dialog manager tell the
// window system, and the little they may ask of it beyond winuser.h.
//
// Host backends (host_windows.h) report what happened on the real display
// with the Host* functions: input is queued as the Win32 messages it means,
// in the order it arrived; everything else is sent or posted as Windows
// would. Coordinates are the window's client pixels unless named otherwise.
#pragma once

#include <windows.h>

class HostWindowSystem;

// [SECTION] Events from the host
// A key went down or up. `virtualKey` is a VK_* code (or '0'-'9', 'A'-'Z');
// `altHeld` makes it WM_SYSKEYDOWN / WM_SYSKEYUP; `repeat` is an auto-repeat.
void HostKey(HWND window, int virtualKey, bool down, bool altHeld, bool repeat);
// Text the key produced (UTF-8), for WM_CHAR; the host sends it after the key.
void HostText(HWND window, const char* utf8);
void HostMouseMove(HWND window, POINT client, WPARAM keys);
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, ... WM_MBUTTONUP.
void HostMouseButton(HWND window, UINT message, POINT client, WPARAM keys);
// `delta` counts notches, positive away from the user; each is WHEEL_DELTA in
// the message, which goes to the focus window.
void HostMouseWheel(HWND window, int delta, POINT screen, WPARAM keys);
// The window got or lost the input focus: WM_ACTIVATEAPP, WM_ACTIVATE and
// WM_SETFOCUS / WM_KILLFOCUS, as when the focus moves between processes.
void HostFocus(HWND window, bool gained);
void HostCloseRequest(HWND window);  // the close box: WM_SYSCOMMAND SC_CLOSE
// Someone else (a window manager placing it, the user dragging its frame)
// moved a top-level window: its client area now starts at `screen`. The
// window's rectangle follows, and it gets WM_MOVE when the place changed.
void HostMoved(HWND window, POINT screen);
void HostExposed(HWND window);       // the host lost the window's pixels: it needs painting
void HostForeignParentGone(HWND window);  // the foreign parent disappeared: the child is destroyed
void HostPower(bool suspending);     // WM_POWERBROADCAST to every top-level window

// [SECTION] Events from other threads
// A suspend (true) or resume (false) seen off the window system's thread (a
// host's watcher thread, a signal handler): noted, and theHost.windows woken;
// the next message retrieval makes the notes HostPower, in the order they
// came. Thread- and async-signal-safe; theHost.windows must not change while
// a caller may be running.
void NoteHostPower(bool suspending);

// [SECTION] For the dialog manager and tests
// Which backend shows the top-level windows of a class. By default that is
// theHost.windows at creation time; null means no host window at all (the
// dialog manager shows dialogs through its own host).
void SetClassHost(LPCSTR className, HostWindowSystem* host);

// Host event sources besides theHost.windows (the dialog host) that must be
// serviced while the window system waits. `pump` delivers what arrived
// without blocking.
void AddEventPump(void (*pump)());
void RemoveEventPump(void (*pump)());

// [SECTION] For the host's presenter
// A termination signal has arrived and its closes are not yet posted. The
// frames drawn until then are never seen: a presenter skips showing them and
// waiting for the refresh, so the program ends promptly.
bool TerminationPending();
