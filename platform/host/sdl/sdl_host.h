// sdl_host.h: the host backend for a real display. SDL2 shows the windows
// and reports their input; a second Xlib connection of our own handles what
// SDL does not offer: windows of other programs (the preview parent named on
// the command line), children inside them, and finding our windows from
// another process. One object serves both seams, host_windows.h and
// host_display.h, since presenting needs the windows and their surfaces.
//
// Files, by concern:
//   sdl_host.cpp      start-up, shut-down, waiting for events and delivering them
//   sdl_windows.cpp   SDL windows, cursor, screen, foreground of our own windows
//   sdl_present.cpp   the display seam: modes, presents into SDL's window surfaces, pacing
//   frame_scaler.cpp  a frame of another size scaled and converted onto a window's pixels
//   sdl_keys.cpp      SDL keys -> VK_* codes
//   x11_foreign.cpp   our Xlib connection, foreign windows, children inside them
//   x11_discovery.cpp window tags, icons and placement, FindOtherProcessWindow, foreign foreground
//   x11_monitors.cpp  the desktop's monitors; black covers of the other monitors
//                     while a full-screen window covers the primary one
//   monitor_layout.cpp which monitors the server's lists describe
//
// Several monitors: screen pixels are the root window's. The screen of
// ScreenRect and DesktopMode is the primary monitor, where full-screen
// windows go; the whole desktop (every monitor) is what a primary surface of
// the normal level spans, so a window on any monitor shows its frames.
//
// Depends on: SDL2 with its X11 driver, Xlib, win32/window_system.h (where
// events go), common/pixel_formats.h (the converter into the windows' formats).
// Not here: modal dialogs (gtk/), display mode changes (a mode is shown scaled,
// the real display never changes), suspend and resume (SDL's X11 driver does
// not report them; logind/ does).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_display.h"
#include "host/host_windows.h"
#include "host/sdl/frame_scaler.h"
#include "host/sdl/monitor_layout.h"
#include "host_backends.h"  // InstallSdlHost, RemoveSdlHost, ClaimX11Handlers

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;
struct _XDisplay;  // Xlib's Display
union _XEvent;     // Xlib's XEvent

class SdlHost final : public HostWindowSystem, public HostDisplay {
 public:
  bool Start();  // SDL video and our X connection; false (reason on stderr) when either fails
  void Stop();   // everything made since Start, in reverse

  // host_windows.h
  bool CreateHostWindow(const HostWindowRequest& request) override;
  void DestroyHostWindow(HWND window) override;
  void ShowHostWindow(HWND window, bool visible) override;
  void SetHostWindowCaption(HWND window, const char* caption) override;
  void WaitForEvents(DWORD milliseconds) override;
  void WakeUp() override;
  bool CursorPosition(POINT& screenPoint) override;
  void SetCursorVisible(HWND window, bool visible) override;
  RECT ScreenRect() override;
  bool SetForeground(HWND window) override;
  HWND ForegroundWindow() override;
  bool ForeignWindowExists(DWORD foreignWindow) override;
  bool ForeignClientRect(DWORD foreignWindow, RECT& clientRect, POINT& screenOrigin) override;
  DWORD FindOtherProcessWindow(const char* className, const char* caption) override;

  // host_display.h
  HostMode DesktopMode() override;
  HostMode WholeDesktop() override;
  DWORD ModeCount() override;
  HostMode ModeAt(DWORD index) override;
  bool Present(const HostFrame& frame, const RECT& region) override;
  HostDisplayState DisplayState() override;
  bool WindowClientRect(HWND window, RECT& screenRect) override;
  std::uint64_t VideoMemoryBytes() override;
  const char* X11DisplayName() override;
  void KeepX11ErrorsQuiet(_XDisplay* connection) override;
  bool NativeWindow(HWND window, HostNativeWindow& native) override;
  void PresentedNatively(HWND window) override;

 private:
  // One window the window system asked us to show.
  struct HostedWindow {
    HWND handle;                    // the window system's handle
    SDL_Window* sdl;                // SDL's window (for a foreign child: wrapped around ours)
    std::uint32_t sdlId;            // SDL_GetWindowID, to route SDL's events
    unsigned long xWindow;          // its X window (SDL's, or the child we made)
    unsigned long foreignParent;    // X window of the foreign parent; 0 for a top-level window
    bool fullScreen;                // covers the display (DisplayState watches it)
    bool visible;                   // as the window system last asked
    bool parentGone;                // HostForeignParentGone has been reported
    // The window's pixels (SDL's window surface, SDL's to free): fetched by
    // every present, which starts afresh when SDL has made a new one.
    SDL_Surface* surface;
    int surfaceWidth, surfaceHeight;
    bool refused;                   // no surface, or one the converter cannot write: dark until resized
    bool scaled;                    // holds a whole frame of another size than the desktop
    RECT placed;                    // 1:1: the frame rectangle the window stands for; scaled: where the
                                    //   frame lies on the window (window pixels)
    bool filled;                    // holds pixels that can be shown again on an expose
    std::string className;          // for the discovery tag, which a caption change rewrites
  };

  // A black window over a monitor other than the primary, while its owner (a
  // full-screen window of ours) covers the primary.
  struct Cover {
    unsigned long xWindow;  // on our connection
    HWND owner;
  };

  HostedWindow* Find(HWND window);
  HostedWindow* FindSdl(std::uint32_t sdlId);
  HostedWindow* FindX(unsigned long xWindow);
  void Forget(HWND window);  // the SDL window and its surface; the X child is the caller's

  // sdl_host.cpp
  bool DeliverPending();     // everything that has arrived; true when anything did (or a wake-up)
  bool DeliverSdl(const SDL_Event& event);  // true when it reached a window of ours
  bool DeliverWindowEvent(const SDL_Event& event);
  WPARAM KeysState() const;  // MK_* of the buttons we saw and the modifiers now

  // sdl_windows.cpp
  bool CreateSdlWindow(const HostWindowRequest& request, HostedWindow& made);
  unsigned long SyncSdlConnection(SDL_Window* window);  // notes SDL's X connection; the window's X id

  // sdl_present.cpp
  void BuildModes();
  // The window's surface as a view; `fresh` when it is new since the last
  // present (its pixels are undefined). False when the window stays dark.
  bool WindowPixels(HostedWindow& w, PixelView& pixels, bool& fresh);
  bool ShowOn(HostedWindow& w, const HostFrame& frame, const RECT& region);
  bool ShowAgain(HostedWindow& w);  // the last pixels again (expose), without a new frame
  void PaceToRefresh();

  // x11_foreign.cpp
  bool OpenX11();
  void CloseX11();
  bool CreateForeignChild(const HostWindowRequest& request, HostedWindow& made);  // unplaced: a child of the root
  bool PlaceForeignChild(const HostWindowRequest& request, HostedWindow& made);   // into the parent, once SDL is done
  void DestroyForeignChild(HostedWindow& w);
  bool DeliverX11(_XEvent& event);  // true when it reached a window of ours
  void ShowForeignChild(HostedWindow& w, bool visible);
  bool ReportParentGone(unsigned long xWindow);  // the window that ended: a parent, or a child of ours
  bool QueryPointer(POINT& screenPoint);          // the server's pointer now, on our connection

  // x11_monitors.cpp
  void ReadMonitors();
  DWORD DesktopDepth() const;  // the X server's default depth as a DirectDraw depth: 8, 16 or 32
  void CoverOtherMonitors(const HostedWindow& owner);
  void ShowCovers(HWND owner, bool visible);
  void RemoveCovers(HWND owner);
  const Cover* FindCover(unsigned long xWindow) const;
  void SetCoversCursor(bool visible);
  unsigned long BlankCursor();  // made on first use, freed with the connection

  // x11_discovery.cpp
  void TagWindow(const HostedWindow& w, const char* className, const char* caption);
  void SetWindowIcon(const HostedWindow& w, const HostIconImage* icons, DWORD iconCount);
  // The claim of a class and caption (see x11_discovery.cpp).
  unsigned long ClaimAtom(const char* className, const char* caption);
  DWORD ClaimOrFindHolder(const char* className, const char* caption);  // another process's holder, or 0
  void HoldClaim(const HostedWindow& w, const char* className, const char* caption);
  void KeepClientWhereAsked(const HostedWindow& w);  // static gravity, before the first show
  void AskForFullScreen(const HostedWindow& w);      // _NET_WM_STATE_FULLSCREEN, before the first show
  bool ActivateForeign(unsigned long xWindow);
  unsigned long ActiveX11Window();  // _NET_ACTIVE_WINDOW of the root, 0 when the WM does not say

  std::vector<HostedWindow> windows_;
  std::vector<Cover> covers_;

  // Our Xlib connection (SDL keeps its own) and what it needs.
  _XDisplay* x_ = nullptr;
  _XDisplay* sdlX_ = nullptr;        // SDL's connection, known once it has made a window
  unsigned long windowTagAtom_ = 0;  // _QUORVELLAN_WINDOW: "className\ncaption" on our top-level windows
  unsigned long utf8Atom_ = 0;       // UTF8_STRING
  unsigned long pidAtom_ = 0;        // _NET_WM_PID
  unsigned long activeAtom_ = 0;     // _NET_ACTIVE_WINDOW
  unsigned long claimWindow_ = 0;    // holds our claims until their windows are made

  // Waiting: WakeUp writes a byte into the pipe, which the wait polls with the X connections.
  int wakePipe_[2] = {-1, -1};

  // Input state SDL does not keep per event.
  WPARAM buttons_ = 0;        // MK_LBUTTON / MK_RBUTTON / MK_MBUTTON held, as the events said

  // The display.
  MonitorLayout layout_{};    // read at start-up
  HostMode desktop_{};        // the primary monitor's size, the server's depth
  bool cursorHidden_ = false;  // as SetCursorVisible last said
  unsigned long blankCursor_ = 0;
  std::vector<HostMode> modes_;
  bool taken_ = false;        // the full-screen window is minimised or hidden by someone else
  DWORD lossCount_ = 0;
  FrameScaler scaler_;        // its buffers are sized by the first scaled present, then kept
  std::chrono::steady_clock::time_point lastPresent_{};
  std::chrono::nanoseconds refreshPeriod_{};
  bool started_ = false;
};
