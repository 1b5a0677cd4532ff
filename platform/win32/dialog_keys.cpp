// dialog_keys.cpp: the dialog box keyboard interface. The dialog manager
// keeps which control has the focus and moves it as Windows' IsDialogMessage
// does, asking the control in focus first (WM_GETDLGCODE) whether it keeps
// the key:
//   Tab, Shift+Tab   the next or previous WS_TABSTOP control, wrapping;
//   arrow keys       the next (Right, Down) or previous (Left, Up) control of
//                    the WS_GROUP group, wrapping within it, as
//                    GetNextDlgGroupItem finds it (labels and group boxes
//                    included, as Windows' documented walk and Wine have
//                    them); an automatic radio button reached so is clicked
//                    unless it is checked already;
//   Enter            WM_COMMAND of the focused push button, else of the
//                    default push button (IDOK when there is none);
//   Escape           WM_COMMAND IDCANCEL;
//   anything else    the control's own key handling (Space presses a button).
// The focus reached by keys selects all of an edit field's text (EM_SETSEL
// 0, -1 for controls answering DLGC_HASSETSEL).
//
// The dialog host reports keys and focus moves of its widgets; both are
// posted to the dialog as messages of our own and acted on as they come out
// of the queue, in order with the clicks and text changes around them.
#include <algorithm>

#include "win32/dialog_manager.h"
#include "win32/window_system.h"

namespace {

// The host's reports, posted to the dialog window.
UINT HostKeyMessage() { return RegisterWindowMessageA("Quorvellan.DialogHostKey"); }      // wParam key, lParam shift
UINT HostFocusMessage() { return RegisterWindowMessageA("Quorvellan.DialogHostFocus"); }  // lParam the control

bool IsControlOf(const DialogRecord& dialog, HWND control) {
  return control && std::find(dialog.controls.begin(), dialog.controls.end(), control) != dialog.controls.end();
}

DWORD StyleOf(HWND control) { return DWORD(GetWindowLongA(control, GWL_STYLE)); }

// What the dialog manager may move the focus to: shown and enabled.
bool Usable(HWND control) {
  const DWORD style = StyleOf(control);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool StartsGroup(HWND control) { return (StyleOf(control) & WS_GROUP) != 0; }

bool IsArrow(WPARAM key) { return key == WPARAM(VK_LEFT) || key == WPARAM(VK_RIGHT) || key == WPARAM(VK_UP) || key == WPARAM(VK_DOWN); }

LRESULT DialogCodeOf(HWND control, const MSG* message) {
  if (!control || !LookUpControl(control)) return 0;
  return SendMessageA(control, WM_GETDLGCODE, message ? message->wParam : 0, reinterpret_cast<LPARAM>(message));
}

// Does a control with this WM_GETDLGCODE answer keep the key from the dialog manager?
bool KeepsKey(LRESULT code, WPARAM key) {
  if (code & DLGC_WANTMESSAGE) return true;
  if (key == WPARAM(VK_TAB)) return (code & DLGC_WANTTAB) != 0;
  if (IsArrow(key)) return (code & DLGC_WANTARROWS) != 0;
  if (key == WPARAM(VK_SPACE)) return (code & DLGC_WANTCHARS) != 0;  // a space is a character to a field
  return false;
}

int DefaultButtonId(const DialogRecord& dialog) {
  for (HWND control : dialog.controls) {
    const ControlRecord* c = LookUpControl(control);
    if (c && c->controlClass == ControlClass::Button && (StyleOf(control) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return GetDlgCtrlID(control);
  }
  return IDOK;
}

void SendCommand(const DialogRecord& dialog, int id) {
  SendMessageA(dialog.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog.window, id)));
}

// The dialog's controls and where `control` is among them; `at` is the
// starting point for a null control: the last one (or the first, going back).
bool Locate(HWND dialogWindow, HWND control, BOOL previous, const std::vector<HWND>*& controls, std::size_t& at) {
  const DialogRecord* dialog = LookUpDialog(dialogWindow);
  if (!dialog || dialog->controls.empty()) return false;
  controls = &dialog->controls;
  if (!control) {
    at = previous ? 0 : controls->size() - 1;
    return true;
  }
  auto found = std::find(controls->begin(), controls->end(), control);
  if (found == controls->end()) return false;
  at = std::size_t(found - controls->begin());
  return true;
}

}  // namespace

// [SECTION] Walking the controls
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND>* controls = nullptr;
  std::size_t at = 0;
  if (!Locate(dialog, control, previous, controls, at)) return nullptr;
  const std::size_t n = controls->size();
  // Every other control once, then the starting one itself.
  for (std::size_t step = 1; step <= n; ++step) {
    const HWND c = (*controls)[previous ? (at + n - step) % n : (at + step) % n];
    if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) return c;
  }
  return control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND>* controls = nullptr;
  std::size_t at = 0;
  if (!Locate(dialog, control, previous, controls, at)) return nullptr;
  const std::vector<HWND>& list = *controls;
  const std::size_t n = list.size();
  // The group runs from the nearest WS_GROUP control at or before this one up
  // to the next, round the end of the template: the first control starts
  // none of its own unless it has the style, so OK and Cancel belong to the
  // last group. Without any WS_GROUP every control is in one group.
  std::size_t first = at;
  for (std::size_t step = 0; step < n && !StartsGroup(list[first]); ++step) first = (first + n - 1) % n;
  std::size_t size = 1;
  while (size < n && !StartsGroup(list[(first + size) % n])) ++size;
  const std::size_t position = (at + n - first) % n;
  for (std::size_t step = 1; step < size; ++step) {
    const std::size_t member = previous ? (position + size - step) % size : (position + step) % size;
    const HWND c = list[(first + member) % n];
    if (Usable(c)) return c;
  }
  return control;
}

// [SECTION] The focus
void SetDialogFocus(DialogRecord& dialog, HWND control, FocusWay way) {
  if (control && !IsControlOf(dialog, control)) return;
  // Selected before the focus arrives, so the field shows it selected as it takes the focus.
  if (way == FocusWay::Keyboard && (DialogCodeOf(control, nullptr) & DLGC_HASSETSEL))
    SendMessageA(control, EM_SETSEL, 0, -1);
  const HWND old = dialog.focus;
  if (old == control) return;
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(control), 0);
  dialog.focus = control;
  if (way != FocusWay::Pointer && dialog.host) dialog.host->FocusControl(dialog.window, control);
  if (control && dialog.focus == control) SendMessageA(control, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

// [SECTION] Keys
bool TakeDialogKey(DialogRecord& dialog, const MSG& message, bool shift) {
  if (message.message != WM_KEYDOWN) return false;
  const bool onControl = IsControlOf(dialog, message.hwnd);
  if (message.hwnd != dialog.window && !onControl) return false;
  const WPARAM key = message.wParam;
  if (KeepsKey(onControl ? DialogCodeOf(message.hwnd, &message) : 0, key)) return false;
  const HWND focus = dialog.focus;
  if (key == WPARAM(VK_TAB)) {
    if (const HWND next = GetNextDlgTabItem(dialog.window, focus, shift)) SetDialogFocus(dialog, next, FocusWay::Keyboard);
    return true;
  }
  if (IsArrow(key)) {
    const BOOL previous = key == WPARAM(VK_LEFT) || key == WPARAM(VK_UP);
    const HWND next = GetNextDlgGroupItem(dialog.window, focus, previous);
    if (next && next != focus) {
      SetDialogFocus(dialog, next, FocusWay::Keyboard);
      const ControlRecord* c = LookUpControl(next);
      if (c && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && IsRadioButton(*c) && c->check != BST_CHECKED)
        SendMessageA(next, BM_CLICK, 0, 0);
    }
    return true;
  }
  if (key == WPARAM(VK_RETURN)) {
    const ControlRecord* target = onControl ? LookUpControl(message.hwnd) : nullptr;
    SendCommand(dialog, target && IsPushButton(*target) ? GetDlgCtrlID(message.hwnd) : DefaultButtonId(dialog));
    return true;
  }
  if (key == WPARAM(VK_ESCAPE)) {
    SendCommand(dialog, IDCANCEL);
    return true;
  }
  return false;
}

// [SECTION] Reports from the dialog host
bool TakeHostInput(DialogRecord& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == HostFocusMessage()) {
    --dialog.hostInputPending;
    const HWND control = reinterpret_cast<HWND>(lParam);
    if (IsControlOf(dialog, control)) SetDialogFocus(dialog, control, FocusWay::Pointer);
    return true;
  }
  if (message != HostKeyMessage()) return false;
  --dialog.hostInputPending;
  // Keys go to the control with the focus as they come out of the queue.
  MSG key{};
  key.hwnd = dialog.focus ? dialog.focus : dialog.window;
  key.message = WM_KEYDOWN;
  key.wParam = wParam;
  key.lParam = 1;  // one stroke
  key.time = GetTickCount();
  const HWND dialogWindow = dialog.window;
  if (TakeDialogKey(dialog, key, lParam != 0)) return true;
  // The control's own handling of a stroke, down then up.
  SendMessageA(key.hwnd, WM_KEYDOWN, wParam, key.lParam);
  if (IsWindow(key.hwnd) && LookUpDialog(dialogWindow))
    SendMessageA(key.hwnd, WM_KEYUP, wParam, LPARAM(0xC0000001u));
  return true;
}

void DialogHostFocused(HWND control) {
  DialogRecord* dialog = DialogOfControl(control);
  if (!dialog) return;
  PostMessageA(dialog->window, HostFocusMessage(), 0, reinterpret_cast<LPARAM>(control));
  ++dialog->hostInputPending;
}

bool DialogHostKey(HWND dialogWindow, int virtualKey, bool shift) {
  DialogRecord* dialog = LookUpDialog(dialogWindow);
  if (!dialog) return false;
  const WPARAM key = WPARAM(virtualKey);
  if (key != WPARAM(VK_TAB) && !IsArrow(key) && key != WPARAM(VK_SPACE) && key != WPARAM(VK_RETURN) &&
      key != WPARAM(VK_ESCAPE))
    return false;
  MSG probe{};
  probe.hwnd = dialog->focus;
  probe.message = WM_KEYDOWN;
  probe.wParam = key;
  if (dialog->focus && KeepsKey(DialogCodeOf(dialog->focus, &probe), key)) return false;
  PostMessageA(dialogWindow, HostKeyMessage(), key, shift ? 1 : 0);
  ++dialog->hostInputPending;
  return true;
}

bool DialogHostCaughtUp() {
  return std::all_of(theDialogManager.dialogs.begin(), theDialogManager.dialogs.end(),
                     [](const auto& d) { return d->hostInputPending <= 0; });
}
