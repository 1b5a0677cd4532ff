// offscreen_dialogs.h: a dialog host with no display, for tests. It keeps
// what the dialog manager asks it to show (controls with their pixel rects,
// texts, check states, focus) and plays the user: clicks, typing, Enter,
// Escape and the close box go to the dialog manager through the same
// DialogHost* reports a real toolkit makes.
//
// A test usually acts from OnShown, which runs when a dialog becomes visible,
// inside DialogBoxParamA: what it does is queued and the modal loop takes it.
//
// Depends on: host_dialogs.h (the seam it implements).
// Not here: drawing, keyboard focus moves (Tab).
#pragma once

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

  // What is shown. Null when not (or no longer) made.
  const OffscreenDialog* Shown(HWND dialog) const;
  const OffscreenControl* Control(HWND dialog, HWND control) const;
  // The last dialog made, as it was when destroyed if it is gone already.
  const OffscreenDialog& Last() const { return last_; }
  const std::string& FontFaceAsked() const { return fontFace_; }
  int FontPointsAsked() const { return fontPoints_; }
  void RefuseDialogs(bool refuse) { refuse_ = refuse; }  // CreateHostDialog fails

  // Runs whenever a dialog becomes visible.
  std::function<void(HWND dialog)> OnShown;

  // The user.
  void Click(HWND dialog, HWND control);        // a push or radio button; a radio goes checked as in a toolkit
  void Type(HWND dialog, HWND control, const char* text);  // the field's whole new text
  void PressEnter(HWND dialog) { DialogHostKey(dialog, VK_RETURN); }
  void PressEscape(HWND dialog) { DialogHostKey(dialog, VK_ESCAPE); }
  void CloseBox(HWND dialog) { DialogHostClose(dialog); }

 private:
  OffscreenDialog* Find(HWND dialog);
  OffscreenControl* FindControl(HWND dialog, HWND control);

  HostDialogFont font_;
  std::vector<OffscreenDialog> dialogs_;
  OffscreenDialog last_{};
  std::string fontFace_;
  int fontPoints_ = 0;
  bool refuse_ = false;
};
