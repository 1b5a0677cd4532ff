// dialog_controls.cpp: the predefined control classes BUTTON, EDIT and
// STATIC, registered by the dialog manager, and the dialog class itself.
// Each control keeps its text and state in a ControlRecord from WM_NCCREATE
// to WM_NCDESTROY and tells the dialog host about every change, so the
// widgets always show what the window says.
//
// Buttons: BM_SETCHECK / BM_GETCHECK for radio buttons (a checked radio
// button gets WS_TABSTOP, an unchecked one loses it, so Tab reaches the
// checked one of each group); BM_CLICK (what a click of the user becomes)
// gives the button the focus, checks an automatic radio button, unchecks the
// other radio buttons of its WS_GROUP group and sends BN_CLICKED to the
// parent as WM_COMMAND. Space pushes a push or radio button down and letting
// it go clicks it (BM_GETSTATE shows BST_PUSHED meanwhile). Edit fields
// answer WM_GETTEXT with the text the user has typed, tell their parent
// EN_SETFOCUS and EN_KILLFOCUS, and pass EM_SETSEL on to the dialog host.
// Statics with SS_ICON hold the icon of STM_SETICON. WM_GETDLGCODE answers
// as Windows' controls do: fields keep characters and arrows.
// Not here: check boxes and three-state buttons (shown as labels, with a line
// on stderr), text alignment of statics, edit styles (no length limit, no
// digit filter: the saver uses neither), EM_GETSEL (the host's widget keeps
// the selection as the user moves it), painting (the dialog host draws).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "win32/dialog_manager.h"
#include "win32/window_system.h"

namespace {

std::vector<std::unique_ptr<ControlRecord>>& Controls() { return theDialogManager.controls; }

void ForgetControl(HWND window) {
  auto& controls = Controls();
  controls.erase(std::remove_if(controls.begin(), controls.end(), [&](const auto& c) { return c->window == window; }),
                 controls.end());
}

DWORD ButtonType(const ControlRecord& c) { return c.style & BS_TYPEMASK; }

LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || size == 0) return 0;
  const std::size_t count = std::min(text.size(), std::size_t(size) - 1);
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
  return LRESULT(count);
}

void Notify(HWND control, WORD code) {
  SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
               reinterpret_cast<LPARAM>(control));
}

LRESULT DialogCode(const ControlRecord& c) {
  switch (c.controlClass) {
    case ControlClass::Edit:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case ControlClass::Static:
      return DLGC_STATIC;
    case ControlClass::Button:
      if (IsRadioButton(c)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (IsPushButton(c)) return DLGC_BUTTON | (ButtonType(c) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return ButtonType(c) == BS_GROUPBOX ? DLGC_STATIC : DLGC_BUTTON;
  }
  return 0;
}

// EM_SETSEL's pair as the host takes it: -1 as the start selects nothing
// (the caret stays at the end of what was selected), -1 as the end is the
// text's end, both within the text, start first.
void SelectText(ControlRecord& c, WPARAM startParameter, LPARAM endParameter) {
  ReadHostText(c.window, c.text);
  const int length = int(c.text.size());
  const int start = int(startParameter), end = int(endParameter);
  int from = start, to = end < 0 ? length : end;
  if (start < 0) from = to = std::clamp(end < 0 ? length : end, 0, length);
  from = std::clamp(from, 0, length);
  to = std::clamp(to, 0, length);
  ReflectControlSelection(c.window, std::min(from, to), std::max(from, to));
}

void Click(ControlRecord& c) {
  const HWND window = c.window;
  if (!IsRadioButton(c) && !IsPushButton(c)) return;  // group boxes and the rest do not click
  // A click gives the button the focus first, as the mouse button going down does on Windows.
  if (DialogRecord* dialog = DialogOfControl(window)) SetDialogFocus(*dialog, window, FocusWay::Program);
  if (ButtonType(c) == BS_AUTORADIOBUTTON) {
    for (HWND other : GroupOf(window)) {
      const ControlRecord* o = LookUpControl(other);
      if (other != window && o && IsRadioButton(*o) && o->check != BST_UNCHECKED)
        SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessageA(window, BM_SETCHECK, BST_CHECKED, 0);
  }
  Notify(window, BN_CLICKED);
}

LRESULT ControlProc(ControlClass kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    ForgetControl(window);
    auto record = std::make_unique<ControlRecord>();
    record->window = window;
    record->controlClass = kind;
    record->style = DWORD(create->style);
    record->text = create->lpszName ? create->lpszName : "";
    record->check = BST_UNCHECKED;
    Controls().push_back(std::move(record));
    if (kind == ControlClass::Button) {
      const DWORD type = DWORD(create->style) & BS_TYPEMASK;
      if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_RADIOBUTTON &&
          type != BS_AUTORADIOBUTTON && type != BS_GROUPBOX)
        std::fprintf(stderr, "quorvellan: button style %lu is not offered: the control is shown as a label\n",
                     static_cast<unsigned long>(type));
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  ControlRecord* c = LookUpControl(window);
  if (message == WM_NCDESTROY || !c) {
    if (message == WM_NCDESTROY) ForgetControl(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_SETTEXT: {
      c->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      DefWindowProcA(window, message, wParam, lParam);  // the window's own copy, for whoever reads it there
      ReflectControlText(window, c->text.c_str());
      return TRUE;
    }
    case WM_GETTEXT:
      if (kind == ControlClass::Edit) ReadHostText(window, c->text);
      return CopyText(c->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      if (kind == ControlClass::Edit) ReadHostText(window, c->text);
      return LRESULT(c->text.size());
    case WM_GETDLGCODE:
      return DialogCode(*c);
    default:
      break;
  }
  if (kind == ControlClass::Edit) {
    switch (message) {
      case EM_SETSEL:
        SelectText(*c, wParam, lParam);
        return 0;
      case WM_SETFOCUS:
        Notify(window, EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        Notify(window, EN_KILLFOCUS);
        return 0;
      default:
        break;
    }
  }
  if (kind == ControlClass::Button) {
    switch (message) {
      case BM_GETCHECK:
        return IsRadioButton(*c) ? LRESULT(c->check) : 0;
      case BM_SETCHECK:
        if (IsRadioButton(*c)) {
          const WPARAM check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
          // Tab reaches a group's radio buttons by the checked one.
          const DWORD style = DWORD(GetWindowLongA(window, GWL_STYLE));
          SetWindowLongA(window, GWL_STYLE, LONG(check == BST_CHECKED ? style | WS_TABSTOP : style & ~WS_TABSTOP));
          if (check != c->check) {
            c->check = check;
            ReflectControlCheck(window, check == BST_CHECKED);
          }
        }
        return 0;
      case BM_GETSTATE: {
        const DialogRecord* dialog = DialogOfControl(window);
        return LRESULT(IsRadioButton(*c) ? c->check : 0) | (c->pushed ? BST_PUSHED : 0) |
               (dialog && dialog->focus == window ? BST_FOCUS : 0);
      }
      case BM_SETSTATE:
        c->pushed = wParam != 0 && (IsRadioButton(*c) || IsPushButton(*c));
        return 0;
      case BM_CLICK:
        Click(*c);
        return 0;
      case WM_KEYDOWN:
        if (wParam == WPARAM(VK_SPACE) && (IsRadioButton(*c) || IsPushButton(*c))) c->pushed = true;
        return 0;
      case WM_KEYUP:
        if (wParam == WPARAM(VK_SPACE) && c->pushed) {
          c->pushed = false;
          Click(*c);
        }
        return 0;
      case WM_KILLFOCUS:
        c->pushed = false;  // a button let go elsewhere does not click
        return 0;
      default:
        break;
    }
  }
  if (kind == ControlClass::Static) {
    switch (message) {
      case STM_SETICON: {
        const HICON previous = c->icon;
        c->icon = reinterpret_cast<HICON>(wParam);  // shown from the next CreateHostDialog; static afterwards
        return reinterpret_cast<LRESULT>(previous);
      }
      case STM_GETICON:
        return reinterpret_cast<LRESULT>(c->icon);
      default:
        break;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProc(ControlClass::Button, window, message, wParam, lParam);
}
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProc(ControlClass::Edit, window, message, wParam, lParam);
}
LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProc(ControlClass::Static, window, message, wParam, lParam);
}

bool Register(const char* name, WNDPROC procedure, int windowExtraBytes) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.cbWndExtra = windowExtraBytes;
  windowClass.lpszClassName = name;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  if (RegisterClassA(&windowClass)) return true;
  std::fprintf(stderr, "quorvellan: the window class %s cannot be registered\n", name);
  return false;
}

}  // namespace

bool RegisterDialogClasses() {
  if (theDialogManager.classesRegistered) return true;
  if (!Register(kDialogClassName, DialogWindowProc, DLGWINDOWEXTRA) || !Register("BUTTON", ButtonProc, 0) ||
      !Register("EDIT", EditProc, 0) || !Register("STATIC", StaticProc, 0))
    return false;
  // The dialog host shows dialogs; the top-level window host must not make a window for them.
  SetClassHost(kDialogClassName, nullptr);
  theDialogManager.classesRegistered = true;
  return true;
}

ControlRecord* LookUpControl(HWND window) {
  if (!window) return nullptr;
  for (const auto& c : Controls())
    if (c->window == window) return c.get();
  return nullptr;
}

bool IsRadioButton(const ControlRecord& c) {
  return c.controlClass == ControlClass::Button &&
         (ButtonType(c) == BS_RADIOBUTTON || ButtonType(c) == BS_AUTORADIOBUTTON);
}

bool IsPushButton(const ControlRecord& c) {
  return c.controlClass == ControlClass::Button &&
         (ButtonType(c) == BS_PUSHBUTTON || ButtonType(c) == BS_DEFPUSHBUTTON);
}

HostControlKind HostKindOfControl(const ControlRecord& c) {
  switch (c.controlClass) {
    case ControlClass::Edit:
      return HostControlKind::Edit;
    case ControlClass::Static:
      return (c.style & SS_TYPEMASK) == SS_ICON ? HostControlKind::Icon : HostControlKind::Label;
    case ControlClass::Button:
      switch (ButtonType(c)) {
        case BS_PUSHBUTTON: return HostControlKind::PushButton;
        case BS_DEFPUSHBUTTON: return HostControlKind::DefaultPushButton;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return HostControlKind::RadioButton;
        case BS_GROUPBOX: return HostControlKind::GroupBox;
        default: return HostControlKind::Label;
      }
  }
  return HostControlKind::Label;
}
