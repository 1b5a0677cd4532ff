// config_dialog.cpp: the configuration dialog's procedure. Opening loads the
// options and shows them: the ball count as text, one radio button of each
// pair checked. OK reads the controls back into the options and stores
// them; Cancel (also Escape and the close box) ends without writing.
//
// A store that fails is told in a message box with the system's reason, and
// the dialog then ends with a result of its own (SaveFailedResult). This
// saver once said nothing and ended with OK's result, which reported a
// failure as success.
//
// Depends on: theOptions and the options store, the dialog manager
// (template 2003 and its controls, resources/resource.h), MessageBoxA and
// FormatMessageA.
// Not here: range checks on the ball count (the arena start-up caps it).
#include "saver/config_dialog.h"

#include <cstdio>
#include <cstdlib>

#include "resource.h"
#include "saver/options_store.h"
#include "saver/saver_options.h"

namespace {

constexpr int BallCountTextSize = 12;  // "%i" of any 32-bit value, with its terminator
constexpr int BallCountReadSize = 5;   // only the first four characters of the field count
constexpr int ReasonSize = 256;        // the system's text for an error
constexpr char MessageCaption[] = "Quorvellan Screen Saver";
constexpr char FailedSaveText[] = "The settings could not be saved: ";

// A field's pair of radio buttons: `whenOne` is checked when the field is
// exactly 1, `otherwise` for every other value.
int ButtonFor(LONG field, int whenOne, int otherwise) { return field == 1 ? whenOne : otherwise; }

void CheckButton(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_SETCHECK, BST_CHECKED, 0); }

LONG CheckState(HWND dialog, int id) { return LONG(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0)); }

void ShowOptions(HWND dialog) {
  LoadSaverOptions(theOptions);  // nothing stored: the record keeps what it held

  char text[BallCountTextSize];
  std::snprintf(text, sizeof text, "%i", int(theOptions.ballCount));
  SetDlgItemTextA(dialog, IDC_BALL_COUNT, text);

  // The resolution pair runs the other way: 1 selects its second button.
  CheckButton(dialog, ButtonFor(theOptions.staticView, IDC_STATIC_VIEW, IDC_PANNING_VIEW));
  CheckButton(dialog, ButtonFor(theOptions.useFixedMode, IDC_FIXED_MODE, IDC_DESKTOP_MODE));
  CheckButton(dialog, ButtonFor(theOptions.useHardware, IDC_HARDWARE, IDC_SOFTWARE_ONLY));
}

// `reserved` is left as loaded, so it goes back as it was read.
HRESULT StoreControls(HWND dialog) {
  theOptions.useFixedMode = CheckState(dialog, IDC_FIXED_MODE);
  theOptions.useHardware = CheckState(dialog, IDC_HARDWARE);
  theOptions.staticView = CheckState(dialog, IDC_STATIC_VIEW);

  char text[BallCountReadSize] = {};
  GetDlgItemTextA(dialog, IDC_BALL_COUNT, text, sizeof text);
  theOptions.ballCount = LONG(std::atoi(text));  // blanks, a sign, digits; anything else ends it, no digits give 0

  return StoreSaverOptions(theOptions);
}

// The system's words for a failed store: the text of the registry's error,
// or of the result code itself, without the line break it ends with.
void DescribeFailure(HRESULT result, char (&reason)[ReasonSize]) {
  const DWORD code = HRESULT_FACILITY(result) == FACILITY_WIN32 ? DWORD(HRESULT_CODE(result)) : DWORD(result);
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                                sizeof reason, nullptr);
  while (length > 0 && (reason[length - 1] == '\r' || reason[length - 1] == '\n' || reason[length - 1] == ' '))
    reason[--length] = '\0';
  if (length == 0) std::snprintf(reason, sizeof reason, "error 0x%08lX", static_cast<unsigned long>(DWORD(result)));
}

void ReportFailedSave(HWND dialog, HRESULT result) {
  char reason[ReasonSize];
  DescribeFailure(result, reason);
  char text[sizeof FailedSaveText + ReasonSize];
  std::snprintf(text, sizeof text, "%s%s", FailedSaveText, reason);
  MessageBoxA(dialog, text, MessageCaption, MB_OK | MB_ICONERROR);
}

}  // namespace

LONG DialogClassHook(HINSTANCE /*instance*/) { return 1; }  // the dialog uses the system's classes only

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      ShowOptions(dialog);
      return 1;  // the system puts the focus on the first tab stop, OK
    case WM_COMMAND:
      switch (LOWORD(wParam)) {  // the control; the notification code does not matter
        case IDOK: {
          const HRESULT stored = StoreControls(dialog);
          if (FAILED(stored)) ReportFailedSave(dialog, stored);
          EndDialog(dialog, SUCCEEDED(stored) ? IDOK : SaveFailedResult);
          return 1;
        }
        case IDCANCEL:  // also Escape and the close box
          EndDialog(dialog, IDCANCEL);
          return 1;
        default:
          return 0;  // radio clicks and edits: the system's
      }
    default:
      return 0;
  }
}
