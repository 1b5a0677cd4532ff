// offscreen_dialog_user.h: the user of the configuration dialog's tests on
// the host: the display-less window and dialog hosts show the dialog and
// play the clicks, typing and keys; what the user does from OnShown is
// queued and the dialog manager's modal loop takes it. A message box is
// recorded and answered from OnMessageBox (by default with OK). Keys and characters
// go to whatever has the focus when the keys before them are done.
//
// Its counterpart on Windows: system_dialog_user.h.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "host/offscreen/offscreen_dialogs.h"
#include "host/offscreen/offscreen_windows.h"

class DialogUser {
 public:
  DialogUser() {
    dialogs_.OnShown = [this](HWND dialog) {
      if (OnShown) OnShown(dialog);
    };
    dialogs_.OnMessageBox = [this](DWORD box) {
      if (OnMessageBox) OnMessageBox(box);
      else dialogs_.PressMessageBoxButton(box, IDOK);
    };
  }

  // Runs when a dialog becomes visible, inside DialogBoxParamA.
  std::function<void(HWND dialog)> OnShown;
  // Runs when a message box is shown, inside MessageBoxA; null: the user presses OK.
  std::function<void(DWORD box)> OnMessageBox;

  // What is shown.
  bool Checked(HWND dialog, int id) const { return dialogs_.Control(dialog, GetDlgItem(dialog, id))->checked; }
  std::string Text(HWND dialog, int id) const { return dialogs_.Control(dialog, GetDlgItem(dialog, id))->text; }
  HWND Focus(HWND dialog) const { return dialogs_.Shown(dialog)->focus; }
  bool Visible(HWND dialog) const { return dialogs_.Shown(dialog) && dialogs_.Shown(dialog)->visible; }
  const std::vector<OffscreenMessageBox>& MessageBoxes() const { return dialogs_.MessageBoxes(); }

  // The user.
  void Click(HWND dialog, int id) { dialogs_.Click(dialog, GetDlgItem(dialog, id)); }
  void Type(HWND dialog, int id, const char* text) { dialogs_.Type(dialog, GetDlgItem(dialog, id), text); }
  void PressKey(HWND dialog, int key) { dialogs_.PressKey(dialog, key); }
  void TypeCharacters(HWND dialog, const char* text) { dialogs_.TypeCharacters(dialog, text); }
  void PressEnter(HWND dialog) { dialogs_.PressEnter(dialog); }
  void PressEscape(HWND dialog) { dialogs_.PressEscape(dialog); }
  void CloseBox(HWND dialog) { dialogs_.CloseBox(dialog); }
  void PressMessageBoxButton(DWORD box, int id) { dialogs_.PressMessageBoxButton(box, id); }

 private:
  OffscreenWindows windows_;
  OffscreenDialogs dialogs_;
};
