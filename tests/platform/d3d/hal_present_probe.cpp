// hal_present_probe.cpp: the hardware device's frames on the SDL host, for
// hal_present_end_to_end.sh. It draws with the HAL (QUORVELLAN_SOFTWARE_GL=1
// lets llvmpipe in) as the saver does: a flip chain in full screen, a Blt to
// the clipped primary in a child of a foreign window. Every frame is the
// back colour with its top-left quarter in kCornerColour (so that a picture
// upside down shows). The first two frames have different back colours; after
// each, the memory the next reader sees is printed.
//
//   hal_present_probe --fullscreen [--mode640]   exclusive, the desktop's mode (or 640x480x32), Flip
//                     --child XID                a 320x240 child at (10, 10) inside X window XID, Blt
//                     --remake                   --fullscreen, then: the window destroyed and one more
//                                                Flip on its chain, and a second window, chain and device
//
// Prints, one per line:
//   front 0xCORNER 0xBACK   after a Flip: the front's memory at (4, 4) and (w-4, h-4), as 0xRRGGBB
//   shown 0xCORNER 0xBACK   after a Blt: the primary's memory at the window's same two points
//   swaps N                 PresentGlFramebuffer's swaps so far (GlFramebufferPresents)
//   offered N               whether the host offers the window for a swap (HostDisplay::NativeWindow)
//   ready                   the picture is up, frames keep coming every 50 ms until killed
//   flip after destroy hr=0x... swaps N, remade swaps N   (--remake)
//   no such window shown N      (--fullscreen) PresentGlFramebuffer on an X id nobody holds, which
//                               draws X errors on OpenGL's connection; then frames go on
// and "failed: WHAT hr=0x..." with status 1 when a step fails.
#include <d3d.h>
#include <ddraw.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gl/gl_context.h"
#include "host/sdl/sdl_host.h"

namespace {

constexpr char kClassName[] = "QuorvellanHalProbe";
constexpr UINT_PTR kFrameTimer = 1;
constexpr DWORD kCornerColour = 0x20C040;
constexpr DWORD kFirstBack = 0xC02020;
constexpr DWORD kBack = 0x2040C0;

// One window's DirectDraw objects and device.
struct Display3D {
  HWND window;
  bool flips;  // a flip chain (full screen); else a Blt to the clipped primary
  IDirectDraw7* directDraw;
  IDirectDrawSurface7* primary;
  IDirectDrawSurface7* back;  // referenced (the chain's back buffer, or an off-screen surface)
  IDirect3D7* direct3D;
  IDirect3DDevice7* device;
  RECT screenRect;  // the window's client area on the screen (Blt)
  DWORD width, height;
};
Display3D theDisplay{};

int Fail(const char* what, HRESULT result) {
  std::printf("failed: %s hr=0x%08x\n", what, static_cast<unsigned>(result));
  std::exit(1);
}

void Check(const char* what, HRESULT result) {
  if (FAILED(result)) Fail(what, result);
}

unsigned long Swaps() { return GlFramebufferPresents(ProcessGlContext()); }

void Open(Display3D& d, HWND window, bool flips, bool mode640) {
  d = Display3D{};
  d.window = window;
  d.flips = flips;
  Check("DirectDrawCreateEx",
        DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&d.directDraw), IID_IDirectDraw7, nullptr));
  DDSURFACEDESC2 primary{};
  primary.dwSize = sizeof primary;
  if (flips) {
    Check("SetCooperativeLevel", d.directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    d.width = mode640 ? 640 : DWORD(GetSystemMetrics(SM_CXSCREEN));
    d.height = mode640 ? 480 : DWORD(GetSystemMetrics(SM_CYSCREEN));
    Check("SetDisplayMode", d.directDraw->SetDisplayMode(d.width, d.height, 32, 0, 0));
    primary.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    primary.dwBackBufferCount = 1;
    primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    Check("CreateSurface (flip chain)", d.directDraw->CreateSurface(&primary, &d.primary, nullptr));
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    Check("GetAttachedSurface", d.primary->GetAttachedSurface(&caps, &d.back));
  } else {
    Check("SetCooperativeLevel", d.directDraw->SetCooperativeLevel(window, DDSCL_NORMAL));
    primary.dwFlags = DDSD_CAPS;
    primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    Check("CreateSurface (primary)", d.directDraw->CreateSurface(&primary, &d.primary, nullptr));
    IDirectDrawClipper* clipper = nullptr;
    Check("CreateClipper", d.directDraw->CreateClipper(0, &clipper, nullptr));
    Check("SetHWnd", clipper->SetHWnd(0, window));
    Check("SetClipper", d.primary->SetClipper(clipper));
    clipper->Release();
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    d.screenRect = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    d.width = DWORD(client.right), d.height = DWORD(client.bottom);
    DDSURFACEDESC2 back{};
    back.dwSize = sizeof back;
    back.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    back.dwWidth = d.width, back.dwHeight = d.height;
    back.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    Check("CreateSurface (back)", d.directDraw->CreateSurface(&back, &d.back, nullptr));
  }
  Check("QueryInterface (Direct3D)", d.directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d.direct3D)));
  Check("CreateDevice (HAL)", d.direct3D->CreateDevice(IID_IDirect3DHALDevice, d.back, &d.device));
}

void Close(Display3D& d) {
  if (d.device) d.device->Release();
  if (d.direct3D) d.direct3D->Release();
  if (d.back) d.back->Release();
  if (d.primary) d.primary->Release();
  if (d.directDraw) d.directDraw->Release();
  d = Display3D{};
}

// One frame drawn and presented.
HRESULT Frame(Display3D& d, DWORD backColour) {
  Check("BeginScene", d.device->BeginScene());
  Check("Clear", d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | backColour, 1.0f, 0));
  D3DRECT corner{0, 0, LONG(d.width / 2), LONG(d.height / 2)};
  Check("Clear (corner)", d.device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000000 | kCornerColour, 1.0f, 0));
  Check("EndScene", d.device->EndScene());
  if (d.flips) return d.primary->Flip(nullptr, DDFLIP_WAIT);
  return d.primary->Blt(&d.screenRect, d.back, nullptr, DDBLT_WAIT, nullptr);
}

// What a reader of the primary's memory sees now at (x0 + 4, y0 + 4) and
// (x0 + w - 4, y0 + h - 4).
void PrintMemory(const char* label, IDirectDrawSurface7* surface, LONG x0, LONG y0, DWORD w, DWORD h) {
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  Check("Lock", surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
  const auto at = [&](LONG x, LONG y) {
    const BYTE* row = static_cast<const BYTE*>(locked.lpSurface) + std::ptrdiff_t(y) * locked.lPitch;
    DWORD value = 0;
    std::memcpy(&value, row + std::ptrdiff_t(x) * 4, 4);
    return value & 0xFFFFFF;
  };
  const DWORD corner = at(x0 + 4, y0 + 4), back = at(x0 + LONG(w) - 4, y0 + LONG(h) - 4);
  surface->Unlock(nullptr);
  std::printf("%s 0x%06x 0x%06x\n", label, static_cast<unsigned>(corner), static_cast<unsigned>(back));
}

void PrintShown(Display3D& d) {
  if (d.flips) PrintMemory("front", d.primary, 0, 0, d.width, d.height);
  else PrintMemory("shown", d.primary, d.screenRect.left, d.screenRect.top, d.width, d.height);
}

LRESULT CALLBACK ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (theDisplay.device && theDisplay.window == window) Frame(theDisplay, kBack);
      return 0;
    case WM_PAINT:
      ValidateRect(window, nullptr);
      return 0;
    case WM_DESTROY:  // SIGTERM closes the windows
      if (window == theDisplay.window) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND FullScreenWindow(const char* caption) {
  return CreateWindowExA(WS_EX_TOPMOST, kClassName, caption, WS_POPUP | WS_VISIBLE, 0, 0,
                         GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr,
                         nullptr);
}

// Frames until the window system has shown the window (its first frames may
// come before SDL has mapped it), then the two checked ones.
void FirstFrames(Display3D& d) {
  for (int i = 0; i < 5; ++i) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Check("present (warm-up)", Frame(d, kBack));
  }
  Check("present (first)", Frame(d, kFirstBack));
  PrintShown(d);
  Check("present (second)", Frame(d, kBack));
  PrintShown(d);
  std::printf("swaps %lu\n", Swaps());
  HostNativeWindow native{};
  std::printf("offered %d\n", theHost.display->NativeWindow(d.window, native) ? 1 : 0);
}

// An X window that does not exist: the X errors on OpenGL's connection must
// not end the process (Xlib's default handler would), and nothing is shown.
void NoSuchWindow() {
  constexpr unsigned long kNobodys = 0x1FFFFFF0;
  const bool shown = PresentGlFramebuffer(ProcessGlContext(), 0, theDisplay.width, theDisplay.height, kNobodys);
  std::printf("no such window shown %d\n", shown ? 1 : 0);
  Check("present (after no such window)", Frame(theDisplay, kBack));
}

// The window goes under its chain; then another window, chain and device.
void Remake() {
  const HWND first = theDisplay.window;
  theDisplay.window = nullptr;  // its end is not the probe's
  KillTimer(first, kFrameTimer);
  DestroyWindow(first);
  const unsigned long before = Swaps();
  const HRESULT flipped = Frame(theDisplay, kBack);
  std::printf("flip after destroy hr=0x%08x swaps %lu\n", static_cast<unsigned>(flipped), Swaps() - before);
  Close(theDisplay);
  HWND second = FullScreenWindow("hal probe again");
  if (!second) Fail("CreateWindowExA (again)", E_FAIL);
  Open(theDisplay, second, true, false);
  const unsigned long again = Swaps();
  for (int i = 0; i < 5; ++i) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Check("present (again)", Frame(theDisplay, kBack));
  }
  std::printf("remade swaps %lu\n", Swaps() - again);
  SetTimer(second, kFrameTimer, 50, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the script reads the log while we run
  bool fullScreen = false, mode640 = false, remake = false;
  unsigned long foreignParent = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--fullscreen") fullScreen = true;
    else if (a == "--mode640") mode640 = true;
    else if (a == "--remake") fullScreen = remake = true;
    else if (a == "--child" && i + 1 < argc) foreignParent = std::strtoul(argv[++i], nullptr, 0);
    else {
      std::fprintf(stderr, "hal_present_probe: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (fullScreen == (foreignParent != 0)) {
    std::fprintf(stderr, "hal_present_probe: --fullscreen, --remake or --child XID\n");
    return 2;
  }
  if (!InstallSdlHost()) return 3;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ProbeProcedure;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass)) Fail("RegisterClassA", E_FAIL);
  HWND window = fullScreen ? FullScreenWindow("hal probe")
                           : CreateWindowExA(0, kClassName, "hal probe", WS_CHILD | WS_VISIBLE, 10, 10, 320, 240,
                                             reinterpret_cast<HWND>(static_cast<std::uintptr_t>(foreignParent)),
                                             nullptr, nullptr, nullptr);
  if (!window) Fail("CreateWindowExA", E_FAIL);
  Open(theDisplay, window, fullScreen, mode640);
  FirstFrames(theDisplay);
  SetTimer(window, kFrameTimer, 50, nullptr);
  if (fullScreen && !mode640 && !remake) NoSuchWindow();
  if (remake) Remake();
  std::printf("ready\n");

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  Close(theDisplay);
  RemoveSdlHost();
  return 0;
}
