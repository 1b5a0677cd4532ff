// window_system_probe.cpp: a small program on the SDL host for the
// end-to-end test (sdl_host_end_to_end.sh). It makes one window, prints every
// message its procedure receives, one per line (`WM_KEYDOWN vk=0x41 ...`),
// and keeps the window filled with one colour through DirectDraw, a clipper
// on the primary surface as a windowed saver has it, so that a screenshot can
// check what the host showed.
//
//   window_system_probe [--caption TEXT] [--colour 0xRRGGBB]        a 320x240 window at (100, 100)
//                       [--fullscreen [--mode640]]                  a topmost pop-up over the screen;
//                                                                   --mode640: exclusive, 640x480x16
//                       [--child XID]                               a 160x120 child at (10, 10) inside X window XID
//                       [--idle]                                    no fill timer: the loop sleeps until input comes
//   window_system_probe --find CLASS CAPTION                        prints "found 0x<id>" (FindWindowA)
//
// Prints "ready" once the window is shown and "quit" when its loop ends.
// WM_TIMER (its own fill timer, which repaints every 100 ms) is not printed.
#include <ddraw.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/sdl/sdl_host.h"
#include "window_messages.h"

namespace {

constexpr char kClassName[] = "QuorvellanProbe";
constexpr UINT_PTR kFillTimer = 1;

struct ProbeState {
  IDirectDraw7* directDraw;
  IDirectDrawSurface7* primary;
  IDirectDrawClipper* clipper;
  DWORD fillColour;  // raw, in the primary's format
  bool exclusive;    // --mode640: the whole primary is filled, no clipper
};
ProbeState theProbe{};

void Print(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const char* name = MessageName(message);
  if (!name) {
    std::printf("msg=0x%04x wparam=0x%lx lparam=0x%lx\n", message, static_cast<unsigned long>(wParam),
                static_cast<unsigned long>(lParam));
    return;
  }
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
      std::printf("%s vk=0x%02lx repeat=%d alt=%d\n", name, static_cast<unsigned long>(wParam),
                  !up && ((lParam >> 30) & 1) ? 1 : 0, int((lParam >> 29) & 1));
      break;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      std::printf("%s ch=0x%02lx\n", name, static_cast<unsigned long>(wParam));
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      std::printf("%s x=%d y=%d keys=0x%lx\n", name, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                  static_cast<unsigned long>(wParam));
      break;
    case WM_MOUSEWHEEL: {
      // The point is on the screen; where the window system puts it in the
      // client area must be where the pointer is over the window.
      POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(window, &client);
      std::printf("%s delta=%d x=%d y=%d client=%ld,%ld\n", name, GET_WHEEL_DELTA_WPARAM(wParam), GET_X_LPARAM(lParam),
                  GET_Y_LPARAM(lParam), static_cast<long>(client.x), static_cast<long>(client.y));
      break;
    }
    case WM_ACTIVATEAPP:
      std::printf("%s active=%d\n", name, wParam ? 1 : 0);
      break;
    case WM_MOVE:
      std::printf("%s x=%d y=%d\n", name, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;
    case WM_ACTIVATE:
      std::printf("%s state=%lu\n", name, static_cast<unsigned long>(LOWORD(wParam)));
      break;
    case WM_SYSCOMMAND:
      std::printf("%s cmd=0x%04lx\n", name, static_cast<unsigned long>(wParam & 0xFFF0));
      break;
    default:
      std::printf("%s\n", name);
  }
}

// The window's part of the primary (or all of it when exclusive) in the colour.
void Fill(HWND window) {
  if (!theProbe.primary) return;
  DDBLTFX effects{};
  effects.dwSize = sizeof effects;
  effects.dwFillColor = theProbe.fillColour;
  RECT target{};
  RECT* destination = nullptr;
  if (!theProbe.exclusive) {
    POINT origin{0, 0};
    GetClientRect(window, &target);
    ClientToScreen(window, &origin);
    target = RECT{origin.x, origin.y, origin.x + target.right, origin.y + target.bottom};
    destination = &target;
  }
  const HRESULT result = theProbe.primary->Blt(destination, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects);
  if (FAILED(result)) std::printf("fill failed hr=0x%08x\n", static_cast<unsigned>(result));
}

LRESULT CALLBACK ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER) Print(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Fill(window);
      ValidateRect(window, nullptr);
      return 0;
    case WM_TIMER:
      Fill(window);
      return 0;
    case WM_DESTROY:
      KillTimer(window, kFillTimer);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool OpenDirectDraw(HWND window, bool mode640, DWORD colour) {
  if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&theProbe.directDraw), IID_IDirectDraw7, nullptr)))
    return false;
  IDirectDraw7* dd = theProbe.directDraw;
  if (mode640) {
    if (FAILED(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) ||
        FAILED(dd->SetDisplayMode(640, 480, 16, 0, 0)))
      return false;
    theProbe.exclusive = true;
  } else if (FAILED(dd->SetCooperativeLevel(window, DDSCL_NORMAL))) {
    return false;
  }
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (FAILED(dd->CreateSurface(&description, &theProbe.primary, nullptr))) return false;
  if (!mode640) {
    if (FAILED(dd->CreateClipper(0, &theProbe.clipper, nullptr)) || FAILED(theProbe.clipper->SetHWnd(0, window)) ||
        FAILED(theProbe.primary->SetClipper(theProbe.clipper)))
      return false;
  }
  // 0xRRGGBB into the primary's format: X8R8G8B8 on the desktop, R5G6B5 in the 640x480x16 mode.
  theProbe.fillColour = mode640 ? ((colour >> 8) & 0xF800) | ((colour >> 5) & 0x07E0) | ((colour >> 3) & 0x001F)
                                : colour;
  return true;
}

void CloseDirectDraw() {
  if (theProbe.primary) theProbe.primary->Release();
  if (theProbe.clipper) theProbe.clipper->Release();
  if (theProbe.directDraw) theProbe.directDraw->Release();
  theProbe = ProbeState{};
}

int Find(const char* className, const char* caption) {
  const HWND found = FindWindowA(className, caption);
  std::printf("found 0x%lx\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(found)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the test reads the log while we run
  std::string caption = "quorvellan probe";
  DWORD colour = 0x20C060;
  bool fullScreen = false, mode640 = false, idle = false;
  unsigned long foreignParent = 0;
  const char* findClass = nullptr;
  const char* findCaption = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--caption" && more) {
      caption = argv[++i];
    } else if (a == "--colour" && more) {
      colour = DWORD(std::strtoul(argv[++i], nullptr, 0));
    } else if (a == "--fullscreen") {
      fullScreen = true;
    } else if (a == "--mode640") {
      mode640 = true;
    } else if (a == "--idle") {
      idle = true;
    } else if (a == "--child" && more) {
      foreignParent = std::strtoul(argv[++i], nullptr, 0);
    } else if (a == "--find" && i + 2 < argc) {
      findClass = argv[++i];
      findCaption = argv[++i];
    } else {
      std::fprintf(stderr, "window_system_probe: unknown argument %s\n", argv[i]);
      return 2;
    }
  }

  // Without a display the window must still be refused at creation (status 3).
  const bool haveDisplay = InstallSdlHost();
  if (findClass && !haveDisplay) return 3;
  if (findClass) {
    const int result = Find(findClass, findCaption);
    RemoveSdlHost();
    return result;
  }

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ProbeProcedure;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass)) {
    std::printf("RegisterClassA failed\n");
    return 4;
  }
  HWND window = nullptr;
  if (foreignParent) {
    window = CreateWindowExA(0, kClassName, caption.c_str(), WS_CHILD | WS_VISIBLE, 10, 10, 160, 120,
                             reinterpret_cast<HWND>(static_cast<std::uintptr_t>(foreignParent)), nullptr, nullptr,
                             nullptr);
  } else if (fullScreen) {
    window = CreateWindowExA(WS_EX_TOPMOST, kClassName, caption.c_str(), WS_POPUP | WS_VISIBLE, 0, 0,
                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr,
                             nullptr);
  } else {
    window = CreateWindowExA(0, kClassName, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320, 240,
                             nullptr, nullptr, nullptr, nullptr);
  }
  if (!window) {
    std::printf("CreateWindowExA failed\n");
    return haveDisplay ? 5 : 3;
  }
  if (!OpenDirectDraw(window, mode640, colour)) {
    std::printf("DirectDraw failed\n");
    return 6;
  }
  Fill(window);
  if (!idle) SetTimer(window, kFillTimer, 100, nullptr);
  std::printf("ready\n");

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  std::printf("quit\n");
  CloseDirectDraw();
  UnregisterClassA(kClassName, nullptr);
  RemoveSdlHost();
  return 0;
}
