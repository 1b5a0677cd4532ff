// host_dialogs.h: the seam between the dialog manager (platform/win32/dialog_*)
// and a toolkit that shows modal dialogs. The dialog manager keeps the dialog
// window, its control windows and all their state, and runs the modal loop;
// a backend only shows the dialog with its controls where the template puts
// them, mirrors the state the dialog manager sets, and reports what the user
// does through the DialogHost* functions below, which turn it into the window
// messages Windows would send.
//
// The keyboard: the dialog manager owns the focus and the host mirrors it
// (FocusControl; a click that focuses a widget is reported with
// DialogHostFocused). The navigation keys (Tab, Shift+Tab, the arrows,
// Space, Enter, Escape) go to DialogHostKey: when it answers false the
// focused control keeps that key (an edit field's arrows and Space) and the
// host's widget handles it as its own; characters and editing keys are
// always the widget's, and what they change in a field comes back through
// DialogHostTextChanged. A host delivers its next input event only once
// DialogHostCaughtUp, so that each key meets the focus the keys before it left.
//
// A backend is one class deriving from HostDialogs in its own folder under
// platform/host/ (gtk/ for a real display, offscreen/ for tests). It installs
// itself in theHost.dialogs and must outlive every dialog shown on it. Events
// reach the dialog manager while the window system waits for messages: a
// backend with its own event source registers a pump with AddEventPump
// (win32/window_system.h).
//
// Template for a new backend (every function is required):
//
//   class MyDialogs final : public HostDialogs {
//    public:
//     HostDialogFont DialogFont(const char* face, int pointSize) override;
//                                             // the font standing for the template's, measured
//     bool CreateHostDialog(const HostDialogRequest& request) override;
//                                             // build it hidden; false: one line on stderr
//     void ShowHostDialog(HWND dialog, bool visible) override;
//     void DestroyHostDialog(HWND dialog) override;
//     void SetControlText(HWND dialog, HWND control, const char* text) override;
//     void SetControlChecked(HWND dialog, HWND control, bool checked) override;
//     bool ReadControlText(HWND dialog, HWND control, std::string& text) override;
//                                             // the edit field as the user left it
//     void FocusControl(HWND dialog, HWND control) override;
//                                             // null: no control shows the focus
//     void SetControlSelection(HWND dialog, HWND control, int start, int end) override;
//                                             // an edit field's selection, 0 <= start <= end <= length
//     bool ShowHostMessageBox(const HostMessageBoxRequest& request) override;
//                                             // shown modal at once; false: one line on stderr
//     void CloseHostMessageBox(DWORD box) override;
//   };
//
// A message box is the host's own modal message dialog. The dialog manager
// runs its loop; the host reports the button the user chose (or the close
// box, or Escape, as `closeAnswer`) with DialogHostMessageBoxAnswered and
// takes it down when CloseHostMessageBox comes.
//
// Not here: top-level windows (host_windows.h), pixels (host_display.h).
#pragma once

#include <windows.h>

#include <string>

#include "host/host_icon.h"

// The dialog font's base units in pixels: the average width of a character
// and the height of a line. A dialog unit is a quarter of the first
// horizontally and an eighth of the second vertically.
struct HostDialogFont {
  int averageWidth;
  int height;
};

enum class HostControlKind : BYTE {
  PushButton,
  DefaultPushButton,  // Enter presses it unless the focus is on another push button
  RadioButton,        // one of the radio buttons of `group`
  GroupBox,           // a frame with a caption around other controls
  Label,              // static text
  Icon,               // a picture: `icon`
  Edit,               // a one-line text field
};

struct HostDialogControl {
  HWND control;                // the control window: what the host reports by
  HostControlKind kind;
  RECT rect;                   // pixels in the dialog's client area
  const char* text;            // caption or field text
  bool checked;                // radio buttons
  int group;                   // the WS_GROUP group: radio buttons of one group exclude each other
  bool tabStop;                // WS_TABSTOP: reachable with Tab
  const HostIconImage* icon;   // Icon: the picture (null: an empty frame); the host copies it
};

struct HostDialogRequest {
  HWND dialog;
  HWND owner;                  // null, one of our windows or a foreign window id
  bool ownerIsOwn;             // owner is one of our windows (the host may not be showing it)
  const char* caption;
  int clientWidth;             // pixels
  int clientHeight;
  const HostDialogControl* controls;  // in template order: tab and group order
  DWORD controlCount;
  const HostIconImage* icons;  // the program's icon in each size it has, for the window manager
  DWORD iconCount;
};

enum class HostMessageIcon : BYTE { None, Error, Warning, Information, Question };

struct HostMessageButton {
  int id;                      // what choosing it answers: IDOK, IDCANCEL, ...
  const char* text;            // "OK", "Cancel", ...
};

struct HostMessageBoxRequest {
  DWORD box;                   // what the host reports by
  HWND owner;                  // null, one of our windows (a dialog) or a foreign window id
  bool ownerIsOwn;
  const char* caption;
  const char* text;            // may hold line breaks
  HostMessageIcon icon;
  const HostMessageButton* buttons;  // left to right
  DWORD buttonCount;
  DWORD defaultButton;         // index into buttons: it has the focus, Enter chooses it
  int closeAnswer;             // what the close box and Escape answer; 0: they do nothing
};

class HostDialogs {
 public:
  virtual HostDialogFont DialogFont(const char* face, int pointSize) = 0;
  virtual bool CreateHostDialog(const HostDialogRequest& request) = 0;
  virtual void ShowHostDialog(HWND dialog, bool visible) = 0;
  virtual void DestroyHostDialog(HWND dialog) = 0;
  virtual void SetControlText(HWND dialog, HWND control, const char* text) = 0;
  virtual void SetControlChecked(HWND dialog, HWND control, bool checked) = 0;
  virtual bool ReadControlText(HWND dialog, HWND control, std::string& text) = 0;  // false: not an edit field of it
  virtual void FocusControl(HWND dialog, HWND control) = 0;
  virtual void SetControlSelection(HWND dialog, HWND control, int start, int end) = 0;
  virtual bool ShowHostMessageBox(const HostMessageBoxRequest& request) = 0;
  virtual void CloseHostMessageBox(DWORD box) = 0;

 protected:
  ~HostDialogs() = default;  // owned by whoever made it, never deleted through the seam
};

// [SECTION] Reports from the host (platform/win32/dialog_box.cpp)
// Each is queued as what Windows would deliver, and comes out of the modal
// loop's GetMessageA in order.
void DialogHostClicked(HWND control);                        // a push or radio button was clicked
void DialogHostTextChanged(HWND control, const char* text);  // the user changed an edit field
void DialogHostClose(HWND dialog);                           // the caption's close box
void DialogHostFocused(HWND control);                        // the pointer gave a control the focus
// A navigation key pressed in the dialog: VK_TAB (with `shift`: backwards),
// VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE, VK_RETURN or VK_ESCAPE. True
// when the dialog manager takes it; false when the focused control keeps it
// (or it is none of those keys), for the host's widget to handle.
bool DialogHostKey(HWND dialog, int virtualKey, bool shift = false);
// Every key and focus report made so far has been taken from the queue.
bool DialogHostCaughtUp();
// The user chose `answer` in a message box (platform/win32/message_box.cpp).
void DialogHostMessageBoxAnswered(DWORD box, int answer);
