// preview_parent.cpp: a window of our own for the saver's preview mode to
// draw in, as the system's display settings offer one to "quorvellan.scr /p".
//
//   preview-parent.exe [--child-of HWND] [--at X,Y] [--colour RRGGBB] WIDTH HEIGHT REPORT STOP
//
// Makes a top-level popup window whose client area is WIDTH x HEIGHT, at the
// screen point X, Y (64, 64 when not given), painted magenta (ff00ff, a
// colour the arena's lights hardly ever give) or the --colour given, so that
// a screenshot tells its own background from what another program draws in
// it. Shown, it becomes the foreground window, as a new top-level window
// does. With --child-of the window is instead a child at 0, 0 of the window
// HWND, which may be another process's: a probe of whether the system shows
// such a window at all.
//
// Once the window is on the screen, writes one line to the file REPORT:
//
//   HWND X Y WIDTH HEIGHT
//
// the window's handle in decimal (what the saver's command line takes) and its
// client area in screen pixels. Every 50 ms it then lists its child windows in
// the file REPORT.children, rewritten when the list changes, one line each,
// fields apart by tabs:
//
//   CLASS  CAPTION  X Y WIDTH HEIGHT  STYLE  OWNER
//
// the rectangle in our client area's pixels, the style in hex and OWNER
// "other" for a window of another process, else "ours". Files are written
// beside their name first and then renamed, so a reader never sees half of
// one. When the file STOP appears the window is destroyed (which ends a
// preview drawing inside it) and the program ends with 0. Without a STOP file
// it gives up after two minutes, destroys the window the same way and ends
// with 2, so a failed test leaves nothing behind. Any failure to set up: a
// message on stderr and the exit code 1.
//
// Depends on: USER32 and GDI32 only.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char ClassName[] = "QuorvellanPreviewParent";
constexpr COLORREF DefaultBackground = RGB(255, 0, 255);
constexpr UINT_PTR StopTimer = 1;
constexpr UINT StopTimerPeriod = 50;   // ms between looks for the STOP file and the children
constexpr DWORD GiveUpAfter = 120000;  // ms: a test that never says stop
constexpr int ExitStopped = 0, ExitFailed = 1, ExitGaveUp = 2;

struct ParentState {
  const char* stopFile;      // its appearance ends the window
  std::string childrenFile;  // REPORT.children
  std::string childrenList;  // what childrenFile holds now
  DWORD startTicks;          // GetTickCount when the window came up
  int exitCode;              // what WinMain returns once the window is gone
};

ParentState theParent{nullptr, {}, {}, 0, ExitStopped};

// `text` in the file `path`, whole or not at all: written beside it, then renamed.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) return false;
  return MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

BOOL CALLBACK ListChild(HWND child, LPARAM listAddress) {
  auto& list = *reinterpret_cast<std::string*>(listAddress);
  const HWND parent = GetParent(child);
  char className[128] = "", caption[128] = "";
  GetClassNameA(child, className, sizeof className);
  GetWindowTextA(child, caption, sizeof caption);
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  DWORD process = 0;
  GetWindowThreadProcessId(child, &process);
  char line[400];
  std::snprintf(line, sizeof line, "%s\t%s\t%ld %ld %ld %ld\t%08lx\t%s\n", className, caption, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top,
                static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)),
                process == GetCurrentProcessId() ? "ours" : "other");
  list += line;
  return TRUE;
}

void ReportChildren(HWND window) {
  std::string list;
  EnumChildWindows(window, ListChild, reinterpret_cast<LPARAM>(&list));
  if (list == theParent.childrenList) return;
  if (WriteWhole(theParent.childrenFile, list)) theParent.childrenList = list;
}

LRESULT CALLBACK ParentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam != StopTimer) break;
      if (GetFileAttributesA(theParent.stopFile) != INVALID_FILE_ATTRIBUTES) {
        DestroyWindow(window);
      } else if (GetTickCount() - theParent.startTicks > GiveUpAfter) {
        theParent.exitCode = ExitGaveUp;
        DestroyWindow(window);
      } else {
        ReportChildren(window);
      }
      return 0;
    case WM_DESTROY:
      KillTimer(window, StopTimer);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int Fail(const char* what) {
  std::fprintf(stderr, "preview-parent: %s failed (error %lu)\n", what, GetLastError());
  return ExitFailed;
}

int Usage(const char* problem) {
  std::fprintf(stderr,
               "preview-parent: %s\nusage: preview-parent [--child-of HWND] [--at X,Y] [--colour RRGGBB] WIDTH HEIGHT "
               "REPORT STOP\n",
               problem);
  return ExitFailed;
}

// A whole number of `base` in 1..limit from all of `text`; 0 for anything else.
unsigned long NumberArgument(const char* text, int base, unsigned long limit) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, base);
  return *text != '\0' && *text != '-' && *end == '\0' && value <= limit ? value : 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HWND owner = nullptr;
  COLORREF background = DefaultBackground;
  int left = 64, top = 64;  // away from the screen's corner, so that the area around it is the desktop's
  int argument = 1;
  for (; argument + 1 < __argc && std::strncmp(__argv[argument], "--", 2) == 0; argument += 2) {
    if (std::strcmp(__argv[argument], "--child-of") == 0) {
      owner = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(NumberArgument(__argv[argument + 1], 10, 0xFFFFFFFFul)));
      if (owner == nullptr || !IsWindow(owner)) return Usage("--child-of needs the decimal handle of a window");
    } else if (std::strcmp(__argv[argument], "--at") == 0) {
      if (std::sscanf(__argv[argument + 1], "%d,%d", &left, &top) != 2) return Usage("--at needs X,Y");
    } else if (std::strcmp(__argv[argument], "--colour") == 0 && std::strlen(__argv[argument + 1]) == 6) {
      const unsigned long rgb = std::strtoul(__argv[argument + 1], nullptr, 16);
      background = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    } else {
      return Usage("unknown option");
    }
  }
  if (__argc - argument != 4) return Usage("wrong number of arguments");
  const int width = int(NumberArgument(__argv[argument], 10, 4096));
  const int height = int(NumberArgument(__argv[argument + 1], 10, 4096));
  if (width == 0 || height == 0) return Usage("WIDTH and HEIGHT must be whole numbers from 1 to 4096");
  const char* report = __argv[argument + 2];
  theParent.stopFile = __argv[argument + 3];
  theParent.childrenFile = std::string(report) + ".children";

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ParentWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  windowClass.hbrBackground = CreateSolidBrush(background);
  windowClass.lpszClassName = ClassName;
  if (windowClass.hbrBackground == nullptr) return Fail("CreateSolidBrush");
  if (RegisterClassA(&windowClass) == 0) return Fail("RegisterClassA");

  // Neither a popup nor a child has a frame: the client area is the whole window.
  const DWORD style = (owner != nullptr ? WS_CHILD : WS_POPUP) | WS_VISIBLE | WS_CLIPCHILDREN;
  if (owner != nullptr) left = top = 0;
  const HWND window = CreateWindowExA(0, ClassName, "Preview parent", style, left, top, width, height, owner, nullptr,
                                      instance, nullptr);
  if (window == nullptr) return Fail("CreateWindowExA");
  UpdateWindow(window);
  theParent.startTicks = GetTickCount();
  if (SetTimer(window, StopTimer, StopTimerPeriod, nullptr) == 0) return Fail("SetTimer");

  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  char line[128];
  std::snprintf(line, sizeof line, "%lu %ld %ld %d %d\n",
                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)), origin.x, origin.y, width, height);
  if (!WriteWhole(theParent.childrenFile, "") || !WriteWhole(report, line)) {
    DestroyWindow(window);
    return Fail("writing the report files");
  }

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return theParent.exitCode;
}
