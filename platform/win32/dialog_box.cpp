// dialog_box.cpp: modal dialog boxes. DialogBoxParamA reads the template,
// makes the dialog window (class "#32770") and a control window per item,
// has the dialog host build its widgets, sends WM_INITDIALOG, shows the
// dialog and runs a message loop of its own until EndDialog. The loop
// dispatches every window's messages, so the saver window's timers keep
// firing behind the dialog.
//
// The dialog procedure sees each message first; when it returns 0 the
// default handling runs: WM_CLOSE posts WM_COMMAND IDCANCEL, the close box
// (WM_SYSCOMMAND SC_CLOSE) sends WM_CLOSE. The keys the dialog manager takes
// (Tab, arrows, Enter, Escape: dialog_keys.cpp) are taken by the modal loop
// before dispatch, as IsDialogMessage takes them on Windows. A message a
// procedure handles answers with DWL_MSGRESULT, except WM_INITDIALOG, which
// answers with the procedure's own result; when that is non-zero the first
// WS_TABSTOP control gets the focus.
#include <algorithm>
#include <cstdio>

#include "host/host_display.h"
#include "win32/dialog_manager.h"
#include "win32/module_table.h"
#include "win32/resource_table.h"
#include "win32/window_system.h"

namespace {

// The program's instance for loading what a template names (null means the program there).
HINSTANCE ProgramInstance(HINSTANCE instance) {
  return instance ? instance : reinterpret_cast<HINSTANCE>(std::uintptr_t(kHostInstanceValue));
}

unsigned TemplateNumber(LPCSTR name) {
  return IS_INTRESOURCE(name) ? unsigned(reinterpret_cast<std::uintptr_t>(name)) : 0u;
}

void ForgetDialog(DialogRecord* record) {
  auto& dialogs = theDialogManager.dialogs;
  dialogs.erase(std::remove_if(dialogs.begin(), dialogs.end(), [&](const auto& d) { return d.get() == record; }),
                dialogs.end());
}

// Tears down what DialogBoxParamA made, in reverse.
void CloseDialog(DialogRecord* record) {
  if (record->host) record->host->DestroyHostDialog(record->window);
  record->host = nullptr;
  if (record->window && IsWindow(record->window)) DestroyWindow(record->window);
  ForgetDialog(record);
}

// The dialog a key message is for: its window's or its control's.
DialogRecord* DialogOfMessage(const MSG& message) {
  if (DialogRecord* dialog = LookUpDialog(message.hwnd)) return dialog;
  return DialogOfControl(message.hwnd);
}

// The procedure's answer for messages whose result it returns itself.
bool AnswersDirectly(UINT message) { return message == WM_INITDIALOG; }

LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessageA(dialog, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(dialog, message, wParam, lParam);
}

}  // namespace

// [SECTION] Records
DialogRecord* LookUpDialog(HWND window) {
  if (!window) return nullptr;
  for (const auto& d : theDialogManager.dialogs)
    if (d->window == window) return d.get();
  return nullptr;
}

DialogRecord* DialogOfControl(HWND control) {
  if (!control || !LookUpControl(control)) return nullptr;
  DialogRecord* dialog = LookUpDialog(GetParent(control));
  if (!dialog) return nullptr;
  return std::find(dialog->controls.begin(), dialog->controls.end(), control) != dialog->controls.end() ? dialog
                                                                                                        : nullptr;
}

std::vector<HWND> GroupOf(HWND control) {
  const DialogRecord* dialog = DialogOfControl(control);
  if (!dialog) return {control};
  const auto& controls = dialog->controls;
  auto at = std::find(controls.begin(), controls.end(), control);
  auto startsGroup = [](HWND c) { return (DWORD(GetWindowLongA(c, GWL_STYLE)) & WS_GROUP) != 0; };
  auto first = at;
  while (first != controls.begin() && !startsGroup(*first)) --first;
  auto last = at + 1;
  while (last != controls.end() && !startsGroup(*last)) ++last;
  return std::vector<HWND>(first, last);
}

void ReflectControlText(HWND control, const char* text) {
  DialogRecord* dialog = DialogOfControl(control);
  if (dialog && dialog->host) dialog->host->SetControlText(dialog->window, control, text);
}

void ReflectControlCheck(HWND control, bool checked) {
  DialogRecord* dialog = DialogOfControl(control);
  if (dialog && dialog->host) dialog->host->SetControlChecked(dialog->window, control, checked);
}

bool ReadHostText(HWND control, std::string& text) {
  DialogRecord* dialog = DialogOfControl(control);
  return dialog && dialog->host && dialog->host->ReadControlText(dialog->window, control, text);
}

void ReflectControlSelection(HWND control, int start, int end) {
  DialogRecord* dialog = DialogOfControl(control);
  if (dialog && dialog->host) dialog->host->SetControlSelection(dialog->window, control, start, end);
}

// [SECTION] The dialog class's procedure
LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogRecord* record = LookUpDialog(dialog);
  if (record && TakeHostInput(*record, message, wParam, lParam)) return 0;  // the dialog manager's own, never the procedure's
  if (record && record->procedure) {
    const INT_PTR handled = record->procedure(dialog, message, wParam, lParam);
    if (handled) return AnswersDirectly(message) ? LRESULT(handled) : LRESULT(GetWindowLongA(dialog, DWL_MSGRESULT));
  }
  return DefaultDialogHandling(dialog, message, wParam, lParam);
}

// [SECTION] Reports from the dialog host
void DialogHostClicked(HWND control) {
  if (DialogOfControl(control)) PostMessageA(control, BM_CLICK, 0, 0);
}

void DialogHostTextChanged(HWND control, const char* text) {
  ControlRecord* c = LookUpControl(control);
  DialogRecord* dialog = DialogOfControl(control);
  if (!c || !dialog || c->controlClass != ControlClass::Edit) return;
  c->text = text ? text : "";
  // The field already shows the text, so nothing is reflected back; the
  // dialog hears of it as an edit control tells its parent.
  PostMessageA(dialog->window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), EN_CHANGE),
               reinterpret_cast<LPARAM>(control));
}

void DialogHostClose(HWND dialog) {
  if (LookUpDialog(dialog)) HostCloseRequest(dialog);
}

// [SECTION] Dialog boxes
namespace {

// The template's dialog units in pixels, by the font it is shown in.
struct DialogUnits {
  HostDialogFont font;
  int X(int units) const { return DialogUnitsToPixelsX(units, font); }
  int Y(int units) const { return DialogUnitsToPixelsY(units, font); }
};

// The template named, parsed; false when there is none, or one this dialog
// manager cannot show (a line on stderr says why).
bool ReadDialogTemplate(HINSTANCE instance, LPCSTR templateName, unsigned number, DialogTemplate& dialogTemplate) {
  const ResourceEntry* resource = FindProgramResource(instance, kResourceDialog, templateName);
  if (!resource) return false;
  std::string error;
  if (!ParseDialogTemplate(resource->data, resource->size, dialogTemplate, error)) {
    std::fprintf(stderr, "quorvellan: dialog %u: %s\n", number, error.c_str());
    return false;
  }
  if (dialogTemplate.menuResource || dialogTemplate.namedMenu || !dialogTemplate.className.empty()) {
    std::fprintf(stderr, "quorvellan: dialog %u: menus and dialog classes of its own are not offered\n", number);
    return false;
  }
  return true;
}

// The template's font as the host shows it, which sets the dialog units.
HostDialogFont TemplateFont(HostDialogs& host, const DialogTemplate& dialogTemplate) {
  HostDialogFont font = dialogTemplate.style & DS_SETFONT
                            ? host.DialogFont(dialogTemplate.faceName.c_str(), dialogTemplate.pointSize)
                            : host.DialogFont("System", 10);  // the system font of templates without one
  if (font.averageWidth <= 0 || font.height <= 0) font = HostDialogFont{6, 13};
  return font;
}

// A new record with the dialog window, hidden; null (and no record) when the
// window cannot be made.
DialogRecord* MakeDialogWindow(const DialogTemplate& dialogTemplate, HWND owner, bool ownerIsOwn, HINSTANCE program,
                               const DialogUnits& units, unsigned number) {
  // The template's position is in the owner's client area, or on the screen.
  POINT origin{units.X(dialogTemplate.x), units.Y(dialogTemplate.y)};
  if (ownerIsOwn) ClientToScreen(owner, &origin);

  theDialogManager.dialogs.push_back(std::make_unique<DialogRecord>());
  DialogRecord* record = theDialogManager.dialogs.back().get();
  record->window = CreateWindowExA(dialogTemplate.exStyle, kDialogClassName, dialogTemplate.title.c_str(),
                                   dialogTemplate.style & ~WS_VISIBLE, origin.x, origin.y, units.X(dialogTemplate.cx),
                                   units.Y(dialogTemplate.cy), owner, nullptr, program, nullptr);
  if (!record->window) {
    std::fprintf(stderr, "quorvellan: dialog %u: its window cannot be made\n", number);
    ForgetDialog(record);
    return nullptr;
  }
  return record;
}

// A control window per item, in the template's order; false at the first
// one that cannot be made.
bool MakeControls(DialogRecord& record, const DialogTemplate& dialogTemplate, HINSTANCE program,
                  const DialogUnits& units, unsigned number) {
  for (std::size_t i = 0; i < dialogTemplate.items.size(); ++i) {
    const DialogItemTemplate& item = dialogTemplate.items[i];
    const HWND control = CreateWindowExA(item.exStyle, item.className.c_str(), item.textResource ? "" : item.text.c_str(),
                                         item.style, units.X(item.x), units.Y(item.y), units.X(item.cx),
                                         units.Y(item.cy), record.window,
                                         reinterpret_cast<HMENU>(std::uintptr_t(item.id)), program, nullptr);
    ControlRecord* c = control ? LookUpControl(control) : nullptr;
    if (!c) {
      std::fprintf(stderr, "quorvellan: dialog %u: control %zu of class %s cannot be made\n", number, i,
                   item.className.c_str());
      return false;
    }
    record.controls.push_back(control);
    if (c->controlClass == ControlClass::Static && (item.style & SS_TYPEMASK) == SS_ICON && item.textResource)
      SendMessageA(control, STM_SETICON,
                   reinterpret_cast<WPARAM>(LoadIconA(program, MAKEINTRESOURCEA(item.textResource))), 0);
  }
  return true;
}

// Has the host build the dialog's widgets, one per control, grouped as the
// template's WS_GROUP marks say; the host is the record's from then on.
bool ShowOnHost(DialogRecord& record, HostDialogs& host, const DialogTemplate& dialogTemplate, HWND owner,
                bool ownerIsOwn, const DialogUnits& units) {
  std::vector<HostDialogControl> shown;
  int group = -1;
  for (std::size_t i = 0; i < record.controls.size(); ++i) {
    const DialogItemTemplate& item = dialogTemplate.items[i];
    const ControlRecord& c = *LookUpControl(record.controls[i]);
    if (i == 0 || (item.style & WS_GROUP)) ++group;
    const RECT rect{units.X(item.x), units.Y(item.y), units.X(item.x) + units.X(item.cx),
                    units.Y(item.y) + units.Y(item.cy)};
    shown.push_back(HostDialogControl{c.window, HostKindOfControl(c), rect, c.text.c_str(), c.check == BST_CHECKED,
                                      group, (item.style & WS_TABSTOP) != 0, IconImage(c.icon)});
  }
  const std::vector<HostIconImage>& icons = ProgramIconImages();
  const HostDialogRequest request{record.window,
                                  owner,
                                  ownerIsOwn,
                                  dialogTemplate.title.c_str(),
                                  units.X(dialogTemplate.cx),
                                  units.Y(dialogTemplate.cy),
                                  shown.data(),
                                  DWORD(shown.size()),
                                  icons.data(),
                                  DWORD(icons.size())};
  if (!host.CreateHostDialog(request)) return false;
  record.host = &host;
  return true;
}

// Sends WM_INITDIALOG and, unless the procedure ended the dialog there,
// shows it. WM_INITDIALOG names the control that gets the focus when it
// answers non-zero.
void InitialiseDialog(DialogRecord& record, HostDialogs& host, const DialogTemplate& dialogTemplate,
                      DLGPROC procedure, LPARAM initParameter) {
  const HWND dialog = record.window;
  HWND firstTabStop = nullptr;
  for (std::size_t i = 0; i < record.controls.size() && !firstTabStop; ++i)
    if (dialogTemplate.items[i].style & WS_TABSTOP) firstTabStop = record.controls[i];
  record.procedure = procedure;
  const LRESULT focusDefault =
      SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParameter);
  if (!record.ended && IsWindow(dialog)) {
    if (focusDefault && firstTabStop) SetDialogFocus(record, firstTabStop, FocusWay::Keyboard);
    ShowWindow(dialog, SW_SHOW);
    host.ShowHostDialog(dialog, true);
  }
}

// The modal loop, until EndDialog or the window's end; EndDialog's result, or
// 0 when the dialog went without it.
INT_PTR RunModalLoop(DialogRecord& record) {
  const HWND dialog = record.window;
  while (!record.ended && IsWindow(dialog)) {
    MSG message{};
    if (!NextModalMessage(message)) break;
    // Keys posted by the program itself: no Shift state is known for them.
    DialogRecord* keyDialog = message.message == WM_KEYDOWN ? DialogOfMessage(message) : nullptr;
    if (keyDialog && TakeDialogKey(*keyDialog, message, false)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return record.ended ? record.result : 0;
}

}  // namespace

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                               LPARAM initParameter) {
  const unsigned number = TemplateNumber(templateName);
  DialogTemplate dialogTemplate;
  if (!ReadDialogTemplate(instance, templateName, number, dialogTemplate)) return -1;
  HostDialogs* host = theHost.dialogs;
  if (!host) {
    std::fprintf(stderr, "quorvellan: dialog %u: no dialog host to show it on\n", number);
    return -1;
  }
  if (!RegisterDialogClasses()) return -1;

  const DialogUnits units{TemplateFont(*host, dialogTemplate)};
  const HINSTANCE program = ProgramInstance(instance);
  const bool ownerIsOwn = owner && IsWindow(owner);
  DialogRecord* record = MakeDialogWindow(dialogTemplate, owner, ownerIsOwn, program, units, number);
  if (!record) return -1;
  if (!MakeControls(*record, dialogTemplate, program, units, number) ||
      !ShowOnHost(*record, *host, dialogTemplate, owner, ownerIsOwn, units)) {
    CloseDialog(record);
    return -1;
  }
  InitialiseDialog(*record, *host, dialogTemplate, procedure, initParameter);
  const INT_PTR result = RunModalLoop(*record);
  CloseDialog(record);
  return result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  DialogRecord* record = LookUpDialog(dialog);
  if (!record) return FALSE;
  record->ended = true;
  record->result = result;
  if (record->host) record->host->ShowHostDialog(dialog, false);  // gone from the screen at once, as on Windows
  PostMessageA(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

bool NextModalMessage(MSG& message) {
  const BOOL got = GetMessageA(&message, nullptr, 0, 0);
  if (got == 0) PostQuitMessage(int(message.wParam));  // for the loop outside, which ends too
  return got > 0;
}
