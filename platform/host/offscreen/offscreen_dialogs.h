// offscreen_dialogs.h: a dialog host with no display, for tests. It keeps
// what the dialog manager asks it to show (controls with their pixel rects,
// texts, check states, the focus, a field's selection) and plays the user:
// clicks, typing, keys and the close box go to the dialog manager through
// the same DialogHost* reports a real toolkit makes, and a field it focuses
// takes characters and editing keys the way a toolkit's field does.
//
// A test usually acts from OnShown, which runs when a dialog becomes visible,
// inside DialogBoxParamA: what it does is queued and the modal loop takes it.
// Like a keyboard's type-ahead, an action waits while the dialog manager
// has not caught up with the reports before it (an event pump delivers it
// then), so each key meets the focus the keys before it left.
//
// A message box is recorded (its caption, text, icon, buttons) and stays
// open until the user answers it: OnMessageBox runs when one is shown and
// answers with PressMessageBoxButton or CloseMessageBox; without it the user
// presses the default button at once, as Enter would.
//
// A field's arrow keys move its caret as a Windows edit field's do (one
// character from the caret, dropping the selection or, with Shift,
// stretching it; Up as Left, Down as Right), as the GTK host's fields do.
//
// Depends on: host_dialogs.h (the seam it implements).
// Not here: drawing, a field's clipboard and word moves (Ctrl).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/host_dialogs.h"

struct OffscreenControl {
  HWND control;
  HostControlKind kind;
  RECT rect;
  std::string text;
  bool checked;
  int group;
  bool tabStop;
  int iconWidth;               // Icon: the picture's size, 0 without one
  int iconHeight;
  std::vector<DWORD> iconPixels;
  int selectionStart;          // Edit: the selection's anchor, and its caret; either may come first
  int selectionEnd;
};

struct OffscreenIcon {
  int width;
  int height;
  std::vector<DWORD> pixels;
};

struct OffscreenDialog {
  HWND dialog;
  HWND owner;
  bool ownerIsOwn;
  std::string caption;
  int clientWidth;
  int clientHeight;
  std::vector<OffscreenControl> controls;
  bool visible;
  HWND focus;
  std::vector<OffscreenIcon> icons;  // the window manager's icon, each size
};

struct OffscreenMessageButton {
  int id;
  std::string text;
};

struct OffscreenMessageBox {
  DWORD box;
  HWND owner;
  bool ownerIsOwn;
  std::string caption;
  std::string text;
  HostMessageIcon icon;
  std::vector<OffscreenMessageButton> buttons;
  DWORD defaultButton;
  int closeAnswer;
  bool open;                   // shown and not yet closed by the dialog manager
  int answer;                  // what the user chose; 0 before
};

class OffscreenDialogs final : public HostDialogs {
 public:
  // Installs itself as theHost.dialogs; the destructor uninstalls it.
  explicit OffscreenDialogs(HostDialogFont font = HostDialogFont{6, 13});
  ~OffscreenDialogs();
  OffscreenDialogs(const OffscreenDialogs&) = delete;
  OffscreenDialogs& operator=(const OffscreenDialogs&) = delete;

  // The seam.
  HostDialogFont DialogFont(const char* face, int pointSize) override;
  bool CreateHostDialog(const HostDialogRequest& request) override;
  void ShowHostDialog(HWND dialog, bool visible) override;
  void DestroyHostDialog(HWND dialog) override;
  void SetControlText(HWND dialog, HWND control, const char* text) override;
  void SetControlChecked(HWND dialog, HWND control, bool checked) override;
  bool ReadControlText(HWND dialog, HWND control, std::string& text) override;
  void FocusControl(HWND dialog, HWND control) override;
  void SetControlSelection(HWND dialog, HWND control, int start, int end) override;
  bool ShowHostMessageBox(const HostMessageBoxRequest& request) override;
  void CloseHostMessageBox(DWORD box) override;

  // What is shown. Null when not (or no longer) made.
  const OffscreenDialog* Shown(HWND dialog) const;
  const OffscreenControl* Control(HWND dialog, HWND control) const;
  // The last dialog made, as it was when destroyed if it is gone already.
  const OffscreenDialog& Last() const { return last_; }
  const std::string& FontFaceAsked() const { return fontFace_; }
  int FontPointsAsked() const { return fontPoints_; }
  void RefuseDialogs(bool refuse) { refuse_ = refuse; }  // CreateHostDialog and ShowHostMessageBox fail
  // Every message box shown, in order, open or answered.
  const std::vector<OffscreenMessageBox>& MessageBoxes() const { return messageBoxes_; }

  // Runs whenever a dialog becomes visible.
  std::function<void(HWND dialog)> OnShown;
  // Runs whenever a message box is shown; null: its default button is pressed.
  std::function<void(DWORD box)> OnMessageBox;

  // The user.
  // A click: a push or radio button or a field takes the focus; a radio goes checked as in a toolkit.
  void Click(HWND dialog, HWND control);
  void Type(HWND dialog, HWND control, const char* text);  // clicks into the field, gives it this whole text
  // A key: the navigation keys go to the dialog manager unless the focused
  // control keeps them; a focused field handles what it keeps and VK_BACK,
  // VK_DELETE, VK_HOME, VK_END itself.
  void PressKey(HWND dialog, int virtualKey, bool shift = false);
  void TypeCharacters(HWND dialog, const char* text);  // into the focused field, over its selection
  void PressEnter(HWND dialog) { PressKey(dialog, VK_RETURN); }
  void PressEscape(HWND dialog) { PressKey(dialog, VK_ESCAPE); }
  void CloseBox(HWND dialog);
  void PressMessageBoxButton(DWORD box, int id);  // a button of the box (nothing when it has no such button)
  void CloseMessageBox(DWORD box);                // its close box or Escape: its closeAnswer, if any
  // Runs `look` in the user's turn: once the actions before it are delivered
  // and taken, before the ones after it (a test looks at the dialog between keys).
  void Then(HWND dialog, std::function<void()> look) { Act(dialog, std::move(look)); }

 private:
  struct PendingAction {
    HWND dialog;
    std::function<void()> act;
  };
  static void Pump();
  void Act(HWND dialog, std::function<void()> act);
  void Deliver();
  void Focus(OffscreenDialog& d, OffscreenControl& c);  // the toolkit's focus moved by a click
  void FieldKey(OffscreenControl& field, int virtualKey, bool shift);
  void FieldText(OffscreenControl& field, std::string text, int caret);
  OffscreenDialog* Find(HWND dialog);
  OffscreenControl* FindControl(HWND dialog, HWND control);
  OffscreenMessageBox* FindMessageBox(DWORD box);

  HostDialogFont font_;
  std::vector<OffscreenDialog> dialogs_;
  OffscreenDialog last_{};
  std::string fontFace_;
  int fontPoints_ = 0;
  bool refuse_ = false;
  std::vector<OffscreenMessageBox> messageBoxes_;
  std::deque<PendingAction> pending_;
  bool pumping_ = false;  // Pump is installed
};
