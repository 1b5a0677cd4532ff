// system_dialog_user.h: the user of the configuration dialog's tests on
// Windows: the system's own dialog manager shows the dialog. A CBT hook sees
// a dialog activated and sets a timer on it; the timer runs OnShown inside
// the modal loop, once the dialog is up. Buttons are clicked with BM_CLICK
// and the field gets its new text with WM_SETTEXT; Enter and Escape are
// posted to the focused control as the keyboard sends them, the close box as
// the caption's SC_CLOSE, and the modal loop takes them. PressKey and
// TypeCharacters go one at a time, each from a timer, which comes only once
// the queue is empty: so each key goes to the control the keys before it
// gave the focus to, as typed keys do (without Shift: the system reads its
// state from the keyboard).
//
// Its counterpart on the host: offscreen_dialog_user.h.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class DialogUser {
 public:
  DialogUser() : hook_(SetWindowsHookExA(WH_CBT, WatchDialogs, nullptr, GetCurrentThreadId())) { theUser = this; }
  ~DialogUser() {
    if (hook_) UnhookWindowsHookEx(hook_);
    theUser = nullptr;
  }
  DialogUser(const DialogUser&) = delete;
  DialogUser& operator=(const DialogUser&) = delete;

  // Runs when a dialog becomes visible, inside DialogBoxParamA.
  std::function<void(HWND dialog)> OnShown;

  // What is shown.
  bool Checked(HWND dialog, int id) const { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
  std::string Text(HWND dialog, int id) const {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
  }
  HWND Focus(HWND) const { return GetFocus(); }

  // The user.
  void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  void Type(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }
  void PressKey(HWND dialog, int key) {
    Later(dialog, [dialog, key] {
      const HWND focus = Focused(dialog);
      PostMessageA(focus, WM_KEYDOWN, WPARAM(key), 1);
      PostMessageA(focus, WM_KEYUP, WPARAM(key), LPARAM(0xC0000001u));
    });
  }
  void TypeCharacters(HWND dialog, const char* text) {
    for (const char* p = text; *p; ++p)
      Later(dialog, [dialog, c = BYTE(*p)] { PostMessageA(Focused(dialog), WM_CHAR, WPARAM(c), 1); });
  }
  void PressEnter(HWND dialog) { Key(dialog, VK_RETURN); }
  void PressEscape(HWND dialog) { Key(dialog, VK_ESCAPE); }
  void CloseBox(HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

 private:
  static constexpr UINT_PTR kShownTimer = 0x5D1A;
  static constexpr UINT_PTR kKeysTimer = 0x5D1B;

  static HWND Focused(HWND dialog) {
    HWND focus = GetFocus();
    return focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
  }

  static void Key(HWND dialog, WPARAM key) { PostMessageA(Focused(dialog), WM_KEYDOWN, key, 1); }

  void Later(HWND dialog, std::function<void()> act) {
    keys_.push_back(std::move(act));
    if (keys_.size() == 1) SetTimer(dialog, kKeysTimer, 0, NextKey);
  }

  static void CALLBACK NextKey(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    if (!theUser || theUser->keys_.empty()) {
      KillTimer(dialog, timer);
      return;
    }
    std::function<void()> act = std::move(theUser->keys_.front());
    theUser->keys_.erase(theUser->keys_.begin());
    if (theUser->keys_.empty()) KillTimer(dialog, timer);
    act();
  }

  static bool IsDialogWindow(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0;
  }

  // A dialog is activated as it is shown; OnShown runs once per dialog.
  static LRESULT CALLBACK WatchDialogs(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (theUser && code == HCBT_ACTIVATE && IsDialogWindow(window)) {
      std::vector<HWND>& seen = theUser->seen_;
      if (std::find(seen.begin(), seen.end(), window) == seen.end()) {
        seen.push_back(window);
        SetTimer(window, kShownTimer, 0, Shown);
      }
    } else if (theUser && code == HCBT_DESTROYWND) {
      std::erase(theUser->seen_, window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static void CALLBACK Shown(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    KillTimer(dialog, timer);
    if (theUser && theUser->OnShown) theUser->OnShown(dialog);
  }

  static inline DialogUser* theUser = nullptr;  // the hook's way back to the one user of the thread
  HHOOK hook_;
  std::vector<HWND> seen_;  // dialogs alive that OnShown has been given
  std::vector<std::function<void()>> keys_;  // PressKey and TypeCharacters still to come
};
