// host_events.cpp: what the host backends report, turned into the messages
// Windows would produce. Input is queued (message_queue.h); activation is
// sent at once, as Windows sends it; a close request, power events and
// exposure are posted or marked for the next retrieval.
//
// Not here: double clicks. A CS_DBLCLKS class gets two WM_LBUTTONDOWN where
// Windows would send WM_LBUTTONDBLCLK for the second; nothing of ours needs
// the difference.
#include "host/host_windows.h"
#include "win32/message_queue.h"
#include "win32/window_system.h"
#include "win32/window_table.h"

namespace {

constexpr int kF10 = 0x79;  // VK_F10: the menu key, a system key even without Alt

// Keyboard input goes to the focus window when it is inside the host's window.
HWND KeyboardTarget(HWND window) {
  const HWND focus = theWindows.activation.focus;
  return focus && IsSelfOrDescendant(focus, window) ? focus : window;
}

bool IsAltKey(int virtualKey) { return virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU; }

// lParam of a key message: repeat count 1, no scan code, bit 29 for Alt
// held, bit 30 the previous state, bit 31 the transition (set on release).
LPARAM KeyParameter(bool down, bool altHeld, bool repeat) {
  DWORD bits = 1;
  if (altHeld) bits |= 1u << 29;
  if (!down || repeat) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  return LPARAM(bits);
}

void SendIfAlive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LookUpWindow(window)) SendMessageA(window, message, wParam, lParam);
}

}  // namespace

void HostKey(HWND window, int virtualKey, bool down, bool altHeld, bool repeat) {
  if (!LookUpWindow(window)) return;
  const bool system = altHeld || IsAltKey(virtualKey) || virtualKey == kF10;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  PostInput(MakeMessage(KeyboardTarget(window), message, WPARAM(virtualKey), KeyParameter(down, altHeld, repeat)));
}

void HostText(HWND window, const char* utf8) {
  if (LookUpWindow(window) && utf8) AttachKeyText(KeyboardTarget(window), utf8);
}

void HostMouseMove(HWND window, POINT client, WPARAM keys) {
  if (!LookUpWindow(window)) return;
  POINT screen = client;
  ClientToScreen(window, &screen);
  theWindows.cursor.position = screen;  // where GetCursorPos says it is when the host cannot tell
  PostInput(MakeMessage(window, WM_MOUSEMOVE, keys, MAKELPARAM(client.x, client.y)));
}

void HostMouseButton(HWND window, UINT message, POINT client, WPARAM keys) {
  const bool button = message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK;
  if (!button || !LookUpWindow(window)) return;
  PostInput(MakeMessage(window, message, keys, MAKELPARAM(client.x, client.y)));
}

void HostMouseWheel(HWND window, int delta, POINT screen, WPARAM keys) {
  if (!LookUpWindow(window)) return;
  const HWND target = KeyboardTarget(window);  // the wheel turns what has the focus, as on Windows
  PostInput(MakeMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, delta * WHEEL_DELTA), MAKELPARAM(screen.x, screen.y)));
}

void HostFocus(HWND window, bool gained) {
  if (!LookUpWindow(window)) return;
  if (gained) {
    theWindows.activation.foreground = theWindows.activation.focus = window;
    SendIfAlive(window, WM_ACTIVATEAPP, TRUE, 0);
    SendIfAlive(window, WM_ACTIVATE, WA_ACTIVE, 0);
    SendIfAlive(window, WM_SETFOCUS, 0, 0);
  } else {
    if (theWindows.activation.foreground == window) theWindows.activation.foreground = nullptr;
    if (theWindows.activation.focus && IsSelfOrDescendant(theWindows.activation.focus, window)) {
      theWindows.activation.focus = nullptr;
    }
    SendIfAlive(window, WM_ACTIVATE, WA_INACTIVE, 0);
    SendIfAlive(window, WM_ACTIVATEAPP, FALSE, 0);
    SendIfAlive(window, WM_KILLFOCUS, 0, 0);
  }
}

void HostCloseRequest(HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// A window that is not where the window system has it would take screen
// points (GetCursorPos, WM_MOUSEWHEEL, DirectDraw's clip list) to the wrong
// client points. Children move with their parents and are never reported.
void HostMoved(HWND window, POINT screen) {
  WindowRecord* w = LookUpWindow(window);
  if (!w || (w->style & WS_CHILD) || (w->rect.left == screen.x && w->rect.top == screen.y)) return;
  w->rect = RECT{screen.x, screen.y, screen.x + (w->rect.right - w->rect.left), screen.y + (w->rect.bottom - w->rect.top)};
  SendIfAlive(window, WM_MOVE, 0, MAKELPARAM(screen.x, screen.y));  // the client area's corner, as for any top-level window
}

void HostExposed(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void HostForeignParentGone(HWND window) {
  if (const WindowRecord* w = LookUpWindow(window); w && w->foreignParent) DestroyWindow(window);
}

void HostPower(bool suspending) {
  for (HWND window : WindowsInCreationOrder()) {
    if (!(LookUpWindow(window)->style & WS_CHILD)) {
      PostMessageA(window, WM_POWERBROADCAST, suspending ? PBT_APMSUSPEND : PBT_APMRESUMEAUTOMATIC, 0);
    }
  }
}
