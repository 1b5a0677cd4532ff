// dialog_controls.cpp: the predefined control classes BUTTON, EDIT and
// STATIC, registered by the dialog manager, and the dialog class itself.
// Each control keeps its text and state in a ControlRecord from WM_NCCREATE
// to WM_NCDESTROY and tells the dialog host about every change, so the
// widgets always show what the window says.
//
// Buttons: BM_SETCHECK / BM_GETCHECK for radio buttons; BM_CLICK (what a
// click of the user becomes) checks an automatic radio button, unchecks the
// other radio buttons of its WS_GROUP group and sends BN_CLICKED to the
// parent as WM_COMMAND. Edit fields answer WM_GETTEXT with the text the user
// has typed. Statics with SS_ICON hold the icon of STM_SETICON.
// Not here: check boxes and three-state buttons (shown as labels, with a line
// on stderr), text alignment of statics, edit styles (no length limit, no
// digit filter: the saver uses neither), painting (the dialog host draws).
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

void Click(ControlRecord& c) {
  const HWND window = c.window;
  if (!IsRadioButton(c) && !IsPushButton(c)) return;  // group boxes and the rest do not click
  if (ButtonType(c) == BS_AUTORADIOBUTTON) {
    for (HWND other : GroupOf(window)) {
      const ControlRecord* o = LookUpControl(other);
      if (other != window && o && IsRadioButton(*o) && o->check != BST_UNCHECKED)
        SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessageA(window, BM_SETCHECK, BST_CHECKED, 0);
  }
  SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
               reinterpret_cast<LPARAM>(window));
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
    default:
      break;
  }
  if (kind == ControlClass::Button) {
    switch (message) {
      case BM_GETCHECK:
        return IsRadioButton(*c) ? LRESULT(c->check) : 0;
      case BM_SETCHECK:
        if (IsRadioButton(*c)) {
          const WPARAM check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
          if (check != c->check) {
            c->check = check;
            ReflectControlCheck(window, check == BST_CHECKED);
          }
        }
        return 0;
      case BM_CLICK:
        Click(*c);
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
