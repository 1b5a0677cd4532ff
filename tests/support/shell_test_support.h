// shell_test_support.h: what the shell's tests share: a fixture on the
// display-less window host with a fresh registry store, the shell's record put
// back to its start values, and fakes of the system libraries the shell looks
// up (the 95 family's PASSWORD.CPL and MPR.DLL, and IMM32.DLL, whose
// ImmAssociateContext the saver window calls while it is being created, which
// lets a test reach into a RunSaverWindow run).
//
// The saver's process-wide records are never reset in production: a process
// runs one saver window. Tests run many in one process, so the fixture puts
// back theShellState and the application's mouse-move allowance, and
// unregisters the window class, before and after each test.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/offscreen/offscreen_display.h"
#include "host/offscreen/offscreen_windows.h"
#include "saver/app_window.h"
#include "shell/password_hooks.h"
#include "shell/saver_window.h"
#include "shell/shell_state.h"
#include "win32/process_test_hooks.h"
#include "window_messages.h"

inline constexpr RECT kScreen{0, 0, 800, 600};
inline const HIMC kSavedImeContext = reinterpret_cast<HIMC>(std::uintptr_t{0x1EE7});

// What the fake system libraries were asked, and what they answer.
struct FakeSystemRecord {
  // PASSWORD.CPL
  int verifyCalls = 0;
  HWND verifyWindow = nullptr;
  BOOL verifyAnswer = FALSE;
  std::function<void(HWND)> duringVerify;  // runs inside the "dialog"
  // MPR.DLL
  int changeCalls = 0;
  std::string changeProvider;
  HWND changeOwner = nullptr;
  DWORD changeReserved1 = 0xFFFFFFFF, changeReserved2 = 0xFFFFFFFF;
  // IMM32.DLL
  std::vector<std::pair<HWND, HIMC>> imeCalls;
  std::function<void(HWND)> atCreation;  // runs when the window detaches its context
};
inline FakeSystemRecord theFakes;

inline BOOL WINAPI FakeVerifyScreenSavePwd(HWND window) {
  ++theFakes.verifyCalls;
  theFakes.verifyWindow = window;
  if (theFakes.duringVerify) theFakes.duringVerify(window);
  return theFakes.verifyAnswer;
}

inline DWORD WINAPI FakePwdChangePasswordA(LPCSTR provider, HWND owner, DWORD reserved1, DWORD reserved2) {
  ++theFakes.changeCalls;
  theFakes.changeProvider = provider ? provider : "(null)";
  theFakes.changeOwner = owner;
  theFakes.changeReserved1 = reserved1;
  theFakes.changeReserved2 = reserved2;
  return 0;
}

inline HIMC WINAPI FakeImmAssociateContext(HWND window, HIMC context) {
  theFakes.imeCalls.emplace_back(window, context);
  if (context == nullptr) {
    if (theFakes.atCreation) theFakes.atCreation(window);
    return kSavedImeContext;
  }
  return nullptr;
}

inline const HostLibraryEntry kPasswordCplExports[] = {HostExport("VerifyScreenSavePwd", &FakeVerifyScreenSavePwd)};
inline const HostLibraryEntry kOtherExports[] = {HostExport("SomethingElse", &FakePwdChangePasswordA)};
inline const HostLibraryEntry kMprExports[] = {HostExport("PwdChangePasswordA", &FakePwdChangePasswordA)};
inline const HostLibraryEntry kImmExports[] = {HostExport("ImmAssociateContext", &FakeImmAssociateContext)};

// Is the library loaded (GetModuleHandleA answers only while it is)?
inline bool Loaded(const char* name) { return GetModuleHandleA(name) != nullptr; }

// Is the cursor hidden (the last SetCursor passed null)? Asked without changing it.
inline bool CursorHidden() {
  const HCURSOR previous = SetCursor(reinterpret_cast<HCURSOR>(std::uintptr_t{0x2222}));
  SetCursor(previous);
  return previous == nullptr;
}

inline void ResetShellState() {
  theShellState = ShellState{};
  theShellState.instance = GetModuleHandleA(nullptr);  // as the entry sets it first
  theShellState.lastPasswordCheck = 0xFFFFFFFF;
  theShellState.mouseMoveThreshold = 4;
}

class ShellTest : public testing::Test {
 public:
  ShellTest() {
    char name[] = "/tmp/shw-shell-XXXXXX";
    if (mkdtemp(name)) config_ = name;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) oldConfig_ = old;
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    windows_ = std::make_unique<OffscreenWindows>(kScreen);
    // An 8-bit desktop: the application's device set-up fails at once, so no
    // frame timer runs and nothing but the test's own messages arrive.
    OffscreenDisplayConfig desktop;
    desktop.width = DWORD(kScreen.right);
    desktop.height = DWORD(kScreen.bottom);
    desktop.bitsPerPixel = 8;
    display_ = std::make_unique<OffscreenDisplay>(desktop);
    ResetShellState();
    mouseMovesToIgnore = 0;  // the application's allowance is its own tests' business
    SetCursor(reinterpret_cast<HCURSOR>(std::uintptr_t{0x1234}));
    theFakes = FakeSystemRecord{};
  }

  ~ShellTest() override {
    for (HWND w : made_)
      if (IsWindow(w)) DestroyWindow(w);
    if (theShellState.saverWindow && IsWindow(theShellState.saverWindow)) DestroyWindow(theShellState.saverWindow);
    MSG m;
    for (int n = 0; n < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
    }
    UnregisterClassA(SaverWindowClassName, theShellState.instance);
    UnregisterClassA(kOtherClass, GetModuleHandleA(nullptr));
    for (const char* name : {"PASSWORD.CPL", "MPR.DLL", "IMM32.DLL"}) RemoveHostLibrary(name);
    SetHostWindowsFamily(HostWindowsFamily::Nt);
    SetTickCountOffset(0);
    SystemParametersInfoA(SPI_SCREENSAVERRUNNING, FALSE, nullptr, 0);
    ResetShellState();
    mouseMovesToIgnore = 0;
    theFakes = FakeSystemRecord{};
    display_.reset();
    windows_.reset();  // after the windows: a host outlives every window made on it
    if (oldConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    if (!config_.empty()) std::filesystem::remove_all(config_);
  }

  // The Windows 95 family, as the entry's version test would record it.
  void UseWindows95() {
    SetHostWindowsFamily(HostWindowsFamily::Windows95);
    theShellState.isWindows9x = 1;
  }

  // "ScreenSaveUsePassword" under HKCU\Control Panel\Desktop: `size` bytes of
  // `value`, little-endian (a REG_DWORD when 4, else REG_BINARY).
  void SetUsePassword(DWORD value, DWORD size = 4) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const BYTE data[8] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24), 0, 0, 0, 0};
    EXPECT_EQ(RegSetValueExA(key, "ScreenSaveUsePassword", 0, size == 4 ? REG_DWORD : REG_BINARY, data, size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  void OfferPasswordCpl() { ASSERT_TRUE(AddHostLibrary("PASSWORD.CPL", kPasswordCplExports)); }

  // A password in force, on the 95 family, the verifier answering `answer`.
  void UsePassword(BOOL answer) {
    UseWindows95();
    SetUsePassword(1);
    OfferPasswordCpl();
    theFakes.verifyAnswer = answer;
  }

  // IMM32.DLL offered and loaded by "someone else" in the process, so the
  // saver window finds it with GetModuleHandleA.
  void LoadFakeInputMethod() {
    ASSERT_TRUE(AddHostLibrary("IMM32.DLL", kImmExports));
    immHandle_ = LoadLibraryA("IMM32.DLL");
    ASSERT_NE(immHandle_, nullptr);
  }

  // A saver window as RunSaverWindow makes it, without its message loop, so
  // the test drives the messages itself.
  HWND MakeSaverWindow(HWND previewParent = nullptr) {
    WNDCLASSA c{};
    c.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    c.lpfnWndProc = SaverWindowProc;
    c.hInstance = theShellState.instance;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = SaverWindowClassName;
    RegisterClassA(&c);
    if (theShellState.isWindows9x) theShellState.autoPlayMessage = RegisterWindowMessageA("QueryCancelAutoPlay");
    HWND w = nullptr;
    if (previewParent) {
      theShellState.isPreview = 1;
      RECT client{};
      GetClientRect(previewParent, &client);
      w = CreateWindowExA(0, SaverWindowClassName, "Preview", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                          client.right, client.bottom, previewParent, nullptr, theShellState.instance, nullptr);
    } else {
      w = CreateWindowExA(WS_EX_TOPMOST, SaverWindowClassName, "Screen Saver",
                          WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, kScreen.right,
                          kScreen.bottom, nullptr, nullptr, theShellState.instance, nullptr);
    }
    theShellState.saverWindow = w;
    made_.push_back(w);
    return w;
  }

  // A top-level window of an unrelated class that records what is posted to it.
  static constexpr char kOtherClass[] = "ShellTestRecorder";
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  static inline std::vector<Posted> recorded_;
  static LRESULT CALLBACK RecorderProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_HELP || m == WM_CONTEXTMENU) recorded_.push_back(Posted{m, wp, lp});
    return DefWindowProcA(w, m, wp, lp);
  }
  HWND MakeRecorder(const char* className = kOtherClass, const char* caption = "recorder") {
    WNDCLASSA c{};
    c.lpfnWndProc = RecorderProc;
    c.hInstance = GetModuleHandleA(nullptr);  // the saver's module: the class name is then taken for it
    c.lpszClassName = className;
    RegisterClassA(&c);
    recorded_.clear();
    HWND w = CreateWindowExA(0, className, caption, WS_POPUP, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    made_.push_back(w);
    return w;
  }

  // Dispatches what is queued (and what the host delivers meanwhile), at
  // most `limit` messages; the message numbers, in order.
  std::vector<UINT> Pump(int limit = 200) { return DispatchQueued(limit); }

  // Takes a WM_CLOSE queued for `w` off the queue: was one posted?
  static bool TakeClose(HWND w) {
    MSG m;
    return PeekMessageA(&m, w, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
  }

  OffscreenWindows& Host() { return *windows_; }

  std::vector<HWND> made_;
  HMODULE immHandle_ = nullptr;

 private:
  std::string config_;
  std::optional<std::string> oldConfig_;
  std::unique_ptr<OffscreenWindows> windows_;
  std::unique_ptr<OffscreenDisplay> display_;
};
