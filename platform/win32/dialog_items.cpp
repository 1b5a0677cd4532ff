// dialog_items.cpp: the calls that address a dialog's controls by id. Each is
// a window call on the control GetDlgItem finds, as on Windows, so a dialog
// procedure and SendMessageA on the control window see the same state.
#include "win32/dialog_manager.h"

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  const DialogRecord* record = LookUpDialog(dialog);
  if (!record) return nullptr;
  // Ids are 16 bits in a template: -1 and 0xFFFF name the same controls.
  for (HWND control : record->controls)
    if (WORD(GetDlgCtrlID(control)) == WORD(id)) return control;
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND control) { return IsWindow(control) ? int(GetWindowLongA(control, GWL_ID)) : 0; }

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowTextA(control, text) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  const HWND control = GetDlgItem(dialog, id);
  if (!control) {
    text[0] = '\0';
    return 0;
  }
  return UINT(SendMessageA(control, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(text)));
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) { return UINT(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0)); }

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessageA(control, BM_SETCHECK, WPARAM(check), 0);
  return TRUE;
}
