// dialog_probe.cpp: the configuration dialog on the GTK dialog host, for
// dialog_end_to_end.sh. Its dialog procedure prints what it gets, one line
// each, flushed at once:
//   RECT <id> <left> <top> <right> <bottom>   each control, in dialog client pixels (at WM_INITDIALOG)
//   INITDIALOG
//   COMMAND <id> <notification>
//   STATE <1011> <1012> <1013> <1014> <1025> <1026> TEXT=<edit field>   before EndDialog
//   RESULT <DialogBoxParamA's value> TICKS <timer messages another window got meanwhile>
//   BACKGROUND CLICK <x> <y>                  the window behind the dialog was clicked
// It opens like the saver: desktop settings, 3D hardware, static view, 50 balls.
// OK ends the dialog with 1, Cancel with 2. Exit 0, or 1 when GTK or SDL cannot start.
// With --with-window the window behind the dialog is a real SDL window
// ("DialogProbeBackground", 200x120 at 700,500), so both hosts feed one queue.
#include <windows.h>

#include <cstdio>

#include <cstring>

#include "host/gtk/gtk_dialogs.h"
#include "host/sdl/sdl_host.h"
#include "resource.h"

namespace {

constexpr int kRadios[] = {IDC_DESKTOP_MODE, IDC_FIXED_MODE, IDC_HARDWARE, IDC_SOFTWARE_ONLY, IDC_STATIC_VIEW,
                           IDC_PANNING_VIEW};
constexpr int kControls[] = {IDOK, IDCANCEL, IDC_DESKTOP_MODE, IDC_FIXED_MODE, IDC_HARDWARE, IDC_SOFTWARE_ONLY,
                             IDC_BALL_COUNT, IDC_STATIC_VIEW, IDC_PANNING_VIEW};

struct ProbeRecord {
  int ticks;  // WM_TIMER messages of the background window
};
ProbeRecord theProbe{};

void PrintRects(HWND dialog) {
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  for (int id : kControls) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    std::printf("RECT %d %ld %ld %ld %ld\n", id, long(r.left - origin.x), long(r.top - origin.y),
                long(r.right - origin.x), long(r.bottom - origin.y));
  }
}

void PrintState(HWND dialog) {
  std::printf("STATE");
  for (int id : kRadios) std::printf(" %u", IsDlgButtonChecked(dialog, id));
  char text[64];
  GetDlgItemTextA(dialog, IDC_BALL_COUNT, text, sizeof text);
  std::printf(" TEXT=%s\n", text);
}

INT_PTR CALLBACK ProbeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      PrintRects(dialog);
      std::printf("INITDIALOG\n");
      SetDlgItemTextA(dialog, IDC_BALL_COUNT, "50");
      SendDlgItemMessageA(dialog, IDC_STATIC_VIEW, BM_SETCHECK, BST_CHECKED, 0);
      SendDlgItemMessageA(dialog, IDC_DESKTOP_MODE, BM_SETCHECK, BST_CHECKED, 0);
      SendDlgItemMessageA(dialog, IDC_HARDWARE, BM_SETCHECK, BST_CHECKED, 0);
      std::fflush(stdout);
      return 1;
    case WM_COMMAND:
      std::printf("COMMAND %u %u\n", unsigned(LOWORD(wParam)), unsigned(HIWORD(wParam)));
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        PrintState(dialog);
        EndDialog(dialog, LOWORD(wParam));
      }
      std::fflush(stdout);
      return LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL;
    default:
      return 0;
  }
}

LRESULT CALLBACK BackgroundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) ++theProbe.ticks;
  if (message == WM_LBUTTONDOWN) {
    std::printf("BACKGROUND CLICK %d %d\n", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    std::fflush(stdout);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const bool withWindow = argc > 1 && std::strcmp(argv[1], "--with-window") == 0;
  if (withWindow && !InstallSdlHost()) return 1;
  if (!InstallGtkDialogs()) return 1;
  const HINSTANCE program = GetModuleHandleA(nullptr);
  // A window behind the dialog whose timer must keep running, as the saver's does.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = BackgroundProc;
  windowClass.hInstance = program;
  windowClass.lpszClassName = "DialogProbeBackground";
  RegisterClassA(&windowClass);
  HWND background = withWindow ? CreateWindowExA(0, windowClass.lpszClassName, windowClass.lpszClassName,
                                                 WS_POPUP | WS_VISIBLE, 700, 500, 200, 120, nullptr, nullptr,
                                                 program, nullptr)
                                 : CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr,
                                                   nullptr, program, nullptr);
  if (!background) return 1;
  SetTimer(background, 1, 20, nullptr);

  const INT_PTR result =
      DialogBoxParamA(program, MAKEINTRESOURCEA(IDD_CONFIGURE), nullptr, ProbeDialogProc, 0);
  std::printf("RESULT %ld TICKS %d\n", long(result), theProbe.ticks);
  std::fflush(stdout);
  DestroyWindow(background);
  RemoveGtkDialogs();
  if (withWindow) RemoveSdlHost();
  return 0;
}
