// window_test_support.h: a recording window procedure and fixtures that make
// windows of its class, display-less or on the offscreen window host, and
// leave nothing behind (windows, timers, queued messages, the class).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/offscreen/offscreen_windows.h"
#include "window_messages.h"
#include "win32/window_system.h"

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// What the recording procedure saw, and what it answers instead of
// DefWindowProcA (handler returns true when it answered).
struct RecorderRecord {
  std::vector<Seen> seen;
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> handler;
};
inline RecorderRecord theRecorder;

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  theRecorder.seen.push_back(Seen{window, message, wParam, lParam});
  LRESULT result = 0;
  if (theRecorder.handler && theRecorder.handler(window, message, wParam, lParam, result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

// A message as the tables write it: window index into the fixture's windows and message number.
struct Step {
  int window;
  UINT message;
  bool operator==(const Step&) const = default;
};

inline void PrintTo(const Step& s, std::ostream* os) {
  const char* name = MessageName(s.message);
  *os << "{" << s.window << ", ";
  if (name) {
    *os << name;
  } else {
    *os << "0x" << std::hex << s.message << std::dec;
  }
  *os << "}";
}

class WindowTest : public testing::Test {
 protected:
  static constexpr const char* kClass = "RecordingWindow";

  explicit WindowTest(bool onHost = false) {
    if (onHost) host_ = std::make_unique<OffscreenWindows>();
    WNDCLASSA c{};
    c.lpfnWndProc = RecordingProc;
    c.lpszClassName = kClass;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassA(&c);
  }

  ~WindowTest() override {
    for (HWND w : windows_) {
      if (IsWindow(w)) DestroyWindow(w);
    }
    theRecorder = RecorderRecord{};
    MSG m;
    for (int n = 0; n < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
    }
    UnregisterClassA(kClass, nullptr);
    SetCursor(reinterpret_cast<HCURSOR>(std::uintptr_t{0x1234}));  // shown again for the next test
    host_.reset();  // after the windows: a host outlives every window made on it
  }

  // A window of the recording class, remembered so the table rows can name it by index.
  HWND Make(DWORD style = WS_POPUP, HWND parent = nullptr, RECT r = RECT{0, 0, 100, 100}, const char* caption = "") {
    HWND w = CreateWindowExA(0, kClass, caption, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                             nullptr, nullptr, nullptr);
    windows_.push_back(w);
    return w;
  }

  int IndexOf(HWND w) const {
    for (std::size_t i = 0; i < windows_.size(); ++i) {
      if (windows_[i] == w) return int(i);
    }
    return -1;
  }

  // The recorded messages as table rows, leaving out those in `except`.
  std::vector<Step> Steps(std::vector<UINT> except = {}) const {
    std::vector<Step> steps;
    for (const Seen& s : theRecorder.seen) {
      if (std::find(except.begin(), except.end(), s.message) == except.end()) steps.push_back(Step{IndexOf(s.window), s.message});
    }
    return steps;
  }

  // Dispatches what PeekMessageA hands out, at most `limit` messages; the message numbers, in order.
  std::vector<UINT> PumpAll(int limit = 100) { return DispatchQueued(limit); }

  OffscreenWindows& Host() { return *host_; }

  std::vector<HWND> windows_;
  std::unique_ptr<OffscreenWindows> host_;
};

// The same on the offscreen window host of a 1024 x 768 screen.
class HostedWindowTest : public WindowTest {
 protected:
  HostedWindowTest() : WindowTest(true) {}
};
