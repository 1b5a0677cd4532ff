// dialog_manager.h: the dialog manager's records and the pieces its files
// share. Dialogs are windows of the class "#32770" with control windows of
// the classes BUTTON, EDIT and STATIC as children, all made with the public
// window calls; a dialog host (host/host_dialogs.h) shows them.
//
// Files, by concern:
//   dialog_template.cpp   template parsing, dialog units to pixels
//   dialog_box.cpp        DialogBoxParamA, EndDialog, the dialog procedure, the modal loop,
//                         the dialog host's reports of clicks, typing and the close box
//   dialog_keys.cpp       the keyboard interface: the focus, Tab and the arrow keys, Enter,
//                         Escape, the dialog host's reports of keys and of the focus it moved
//   dialog_controls.cpp   the BUTTON, EDIT and STATIC classes and their procedures
//   dialog_items.cpp      GetDlgItem, Set/GetDlgItemTextA, SendDlgItemMessageA, buttons
//   dialog_resources.cpp  the program's resources: templates, strings, icons, cursors
//   message_box.cpp       MessageBoxA, its loop and the dialog host's answer
//
// The dialog manager owns the keyboard focus: the host mirrors it
// (FocusControl) and tells of the focus the pointer moved. Keys that move
// the focus or press buttons come to the dialog manager, which decides by
// the controls' WM_GETDLGCODE answers as IsDialogMessage does; what a
// control keeps (an edit field's characters and arrows) its host widget
// handles itself.
//
// Not here: extended templates (DLGTEMPLATEEX: our resource script has none),
// modeless dialogs, dialog boxes made from memory templates, mnemonics (our
// template has no & in its texts), DM_SETDEFID and the default button's
// frame following the focus (Enter still takes the focused push button),
// GetFocus and SetFocus for other windows.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host_dialogs.h"

// [SECTION] Templates (dialog_template.cpp)
struct DialogItemTemplate {
  DWORD style;
  DWORD exStyle;
  SHORT x, y, cx, cy;     // dialog units
  WORD id;                // a 16-bit field: -1 reads as 0xFFFF
  std::string className;  // predefined classes given by number come out by name ("BUTTON")
  std::string text;
  WORD textResource;      // non-zero: the text names a resource by number (an SS_ICON's icon)
};

struct DialogTemplate {
  DWORD style;
  DWORD exStyle;
  SHORT x, y, cx, cy;
  WORD menuResource;      // non-zero: a menu by number (not offered; the template is refused)
  bool namedMenu;
  std::string className;  // empty: the standard dialog class
  std::string title;
  WORD pointSize;         // DS_SETFONT only
  std::string faceName;
  std::vector<DialogItemTemplate> items;
};

// Reads a DLGTEMPLATE with its items. False when the bytes are not a whole
// template (or an extended one); `error` then says why.
bool ParseDialogTemplate(const BYTE* data, DWORD size, DialogTemplate& out, std::string& error);

// Dialog units to pixels with the font's base units, rounded to nearest as
// MulDiv rounds: x and widths by averageWidth / 4, y and heights by height / 8.
int DialogUnitsToPixelsX(int units, const HostDialogFont& font);
int DialogUnitsToPixelsY(int units, const HostDialogFont& font);

// [SECTION] Controls (dialog_controls.cpp)
inline constexpr const char kDialogClassName[] = "#32770";

enum class ControlClass : BYTE { Button, Edit, Static };

// One control window's state, kept by its class procedure from WM_NCCREATE to
// WM_NCDESTROY.
struct ControlRecord {
  HWND window;
  ControlClass controlClass;
  DWORD style;
  std::string text;
  WPARAM check;           // buttons: BST_UNCHECKED / BST_CHECKED
  bool pushed;            // buttons: held down by Space (BST_PUSHED) until it is let go
  HICON icon;             // STATIC with SS_ICON: STM_SETICON's icon
};

// Registers the dialog class and the control classes once, and keeps the
// dialog class away from the top-level window host. False when a class
// cannot be registered (one line on stderr).
bool RegisterDialogClasses();
ControlRecord* LookUpControl(HWND window);
// The host's view of a control: its kind for the toolkit.
HostControlKind HostKindOfControl(const ControlRecord& control);
bool IsRadioButton(const ControlRecord& control);
bool IsPushButton(const ControlRecord& control);

// [SECTION] Dialogs (dialog_box.cpp)
struct DialogRecord {
  HWND window;
  DLGPROC procedure;       // null until the dialog and its controls exist
  HostDialogs* host;       // the backend showing it; null while it is being made
  bool ended;              // EndDialog was called
  INT_PTR result;          // EndDialog's value
  HWND focus;              // the control with the keyboard focus, or null
  std::vector<HWND> controls;  // template order
  int hostInputPending;    // the host's key and focus reports posted and not yet taken
};

// The process's dialog manager state.
struct DialogManagerRecord {
  bool classesRegistered;
  std::vector<std::unique_ptr<DialogRecord>> dialogs;  // innermost (the one running) last
  std::vector<std::unique_ptr<ControlRecord>> controls;  // every live control window (dialog_controls.cpp)
  struct IconRecord {
    HICON handle;
    WORD resource;         // icon group number; 0 for the stock icon
    int width, height;     // the image of the group closest to 32 x 32
    std::vector<DWORD> pixels;  // 0xAARRGGBB, row 0 at the top
    HostIconImage image;   // pixels as the dialog host takes them
  };
  std::vector<std::unique_ptr<IconRecord>> icons;
  struct WindowIconRecord {
    bool loaded;
    std::vector<std::unique_ptr<IconRecord>> images;  // every size of the program's icon
    std::vector<HostIconImage> list;                  // the same, as the dialog host takes them
  } windowIcon;
  struct MessageBoxRecord {
    DWORD box;             // the number the host knows it by
    bool answered;         // the host reported the user's choice
    int answer;            // that choice
  };
  std::vector<MessageBoxRecord> messageBoxes;  // every message box up, innermost last (message_box.cpp)
  DWORD lastMessageBox;    // the number the last one was given
};
extern DialogManagerRecord theDialogManager;

// The procedure of the dialog class: the dialog's DLGPROC first, then the default handling.
LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
DialogRecord* LookUpDialog(HWND window);
DialogRecord* DialogOfControl(HWND control);  // the dialog the control window belongs to, or null
// The control windows of the WS_GROUP group holding `control`, in template order.
std::vector<HWND> GroupOf(HWND control);

// Tell the dialog host what changed in a control (no-op while nothing shows it).
void ReflectControlText(HWND control, const char* text);
void ReflectControlCheck(HWND control, bool checked);
// The edit field's text as the host has it now, when a host shows the control.
bool ReadHostText(HWND control, std::string& text);
// Tell the dialog host which part of an edit field is selected (0 .. its length).
void ReflectControlSelection(HWND control, int start, int end);

// One message for a modal loop (a dialog's, a message box's): false when the
// loop must end: WM_QUIT, which is posted again for the loop outside, or a
// failed retrieval.
bool NextModalMessage(MSG& message);

// [SECTION] The keyboard interface (dialog_keys.cpp)
enum class FocusWay : BYTE {
  Keyboard,  // Tab, an arrow key or the initial focus: an edit field's text is selected first
  Pointer,   // the host moved it with a click: already shown there, nothing selected
  Program,   // BM_CLICK and the like: shown, nothing selected
};
// Moves the focus to one of the dialog's controls (null: none) with
// WM_KILLFOCUS to the one that had it and WM_SETFOCUS to the new one.
void SetDialogFocus(DialogRecord& dialog, HWND control, FocusWay way);
// IsDialogMessage's share of the modal loop: a WM_KEYDOWN of the dialog or
// one of its controls that the dialog manager takes (Tab, arrows, Enter,
// Escape) unless the control keeps it. True when taken.
bool TakeDialogKey(DialogRecord& dialog, const MSG& message, bool shift);

// The host's key and focus reports, as they come out of the queue to the
// dialog window; true when `message` is one of them.
bool TakeHostInput(DialogRecord& dialog, UINT message, WPARAM wParam, LPARAM lParam);

// [SECTION] Resources (dialog_resources.cpp)
// The icon's 32 x 32 picture (or whatever size it has), null for unknown icons.
const HostIconImage* IconImage(HICON icon);
// The images of the program's icon (its first icon group), every size it has,
// for the window manager; empty when it has none this host reads.
const std::vector<HostIconImage>& ProgramIconImages();
