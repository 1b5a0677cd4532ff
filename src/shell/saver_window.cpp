// saver_window.cpp: the saver window (full screen, or a preview inside a
// given window), its message loop, and the shell's side of its procedure:
// the few messages the shell handles before the application sees them.
// What the application leaves goes to the dismissal rules
// (dismissal_rules.cpp).
//
// Depends on: theShellState, the password hooks, AppWindowProc
// (saver/app_window.h).
// Not here: drawing (the application), the password dialog (the system's).
#include "shell/saver_window.h"

#include "resource.h"
#include "saver/app_window.h"
#include "shell/password_hooks.h"
#include "shell/shell_state.h"

namespace {

constexpr char FullScreenCaption[] = "Screen Saver";  // what a second start looks for
constexpr char PreviewCaption[] = "Preview";
constexpr char AutoPlayQuestion[] = "QueryCancelAutoPlay";

// The registration or creation of the window failed. The other failures the
// shell reports (a bad preview handle, an unknown mode) end with -1 too; 0
// would tell the caller that a saver ran and was dismissed.
constexpr int WindowFailedExitCode = -1;

// What differs between the two kinds of saver window.
struct WindowKind {
  DWORD exStyle;
  DWORD style;
  const char* caption;
};
constexpr WindowKind FullScreenWindow = {WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                         FullScreenCaption};
constexpr WindowKind PreviewWindow = {0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, PreviewCaption};

// Takes the window's input context away, so that no input-method window
// opens over the saver, and keeps it for WM_DESTROY. Only when the process
// already has the input-method library: it is never loaded for this.
void DetachInputMethod(HWND window) {
  theShellState.imeLibrary = GetModuleHandleA("IMM32.DLL");
  if (!theShellState.imeLibrary) return;
  const FARPROC associate = GetProcAddress(theShellState.imeLibrary, "ImmAssociateContext");
  theShellState.imeAssociate = reinterpret_cast<AssociateContextEntry>(reinterpret_cast<void (*)()>(associate));
  if (theShellState.imeAssociate) theShellState.savedImeContext = theShellState.imeAssociate(window, nullptr);
}

void RestoreInputMethod(HWND window) {
  if (theShellState.imeLibrary && theShellState.imeAssociate && theShellState.savedImeContext)
    theShellState.imeAssociate(window, theShellState.savedImeContext);
}

void HideCursorUnlessPreview() {
  if (!theShellState.isPreview) SetCursor(nullptr);
}

bool IsSwallowedCommand(WPARAM command) {
  return command == SC_NEXTWINDOW || command == SC_PREVWINDOW || command == SC_SCREENSAVE;
}

}  // namespace

int RunSaverWindow(HWND parent) {
  WNDCLASSA saverClass{};
  saverClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
  saverClass.lpfnWndProc = SaverWindowProc;
  saverClass.hInstance = theShellState.instance;
  saverClass.hIcon = LoadIconA(theShellState.instance, MAKEINTRESOURCEA(IDI_QUORVELLAN));
  saverClass.hCursor = nullptr;  // the saver hides it
  saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  saverClass.lpszClassName = SaverWindowClassName;

  RECT area{};
  WindowKind kind = FullScreenWindow;
  if (parent) {
    GetClientRect(parent, &area);  // taken once: the preview does not follow its parent's size
    theShellState.isPreview = 1;
    kind = PreviewWindow;
  } else {
    const HDC screen = GetDC(nullptr);
    GetClipBox(screen, &area);
    ReleaseDC(nullptr, screen);
    const HWND running = FindWindowA(SaverWindowClassName, FullScreenCaption);
    if (running && IsWindow(running)) {
      SetForegroundWindow(running);  // one saver at a time: show the one there is
      return 0;
    }
    LoadPasswordHook();
  }
  theShellState.autoPlayMessage = theShellState.isWindows9x ? RegisterWindowMessageA(AutoPlayQuestion) : 0;

  if (RegisterClassA(&saverClass)) {
    const int width = parent ? area.right : area.right - area.left;
    const int height = parent ? area.bottom : area.bottom - area.top;
    const int left = parent ? 0 : area.left;
    const int top = parent ? 0 : area.top;
    theShellState.saverWindow = CreateWindowExA(kind.exStyle, SaverWindowClassName, kind.caption, kind.style, left,
                                                top, width, height, parent, nullptr, theShellState.instance, nullptr);
  }

  int exitCode = WindowFailedExitCode;
  if (theShellState.saverWindow) {
    if (!theShellState.isPreview) SetForegroundWindow(theShellState.saverWindow);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    exitCode = int(message.wParam);  // WM_QUIT's code: 0, from WM_DESTROY
  }
  UnloadPasswordHook();  // after a failed creation too
  return exitCode;
}

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      DetachInputMethod(window);  // in both kinds of window
      GetCursorPos(&theShellState.referenceCursor);
      HideCursorUnlessPreview();
      break;
    case WM_DESTROY:
      RestoreInputMethod(window);
      PostQuitMessage(0);
      break;
    case WM_SETTEXT:
      return 0;  // the caption never changes: a second start finds the saver by it
    case WM_PAINT:
      if (theShellState.closeAccepted) return DefWindowProcA(window, message, wParam, lParam);
      HideCursorUnlessPreview();
      break;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (!theShellState.isPreview) break;
      if (const HWND parent = GetParent(window); parent && IsWindow(parent))
        PostMessageA(parent, message, WPARAM(parent), lParam);  // the request is the parent's, in its own name
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (theShellState.closeAccepted) return DefWindowProcA(window, message, wParam, lParam);  // closing: not the application's
      break;
    case WM_SYSCOMMAND:
      if (!theShellState.isPreview && IsSwallowedCommand(wParam)) return 0;  // no task switch, no second saver
      break;
    case WM_TIMER:
      if (theShellState.closeAccepted) return 0;  // closing: no more frames
      Sleep(0);  // the rest of the time slice goes to the others before the batch of frames
      break;
    default:
      break;
  }
  return AppWindowProc(window, message, wParam, lParam);
}
