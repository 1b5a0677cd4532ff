// host_display.h: the seam between the platform layer and the machine's
// display. DirectDraw asks the host backend for the desktop mode and the modes
// it may switch to, hands it the primary surface's pixels to show, and asks
// whether the display has been taken away and where a window's client area is.
//
// A backend is one class deriving from HostDisplay, in its own folder under
// platform/host/ (offscreen/ now, sdl/ later). It installs itself in
// theHost.display; DirectDrawCreateEx takes the display installed at that
// moment, and a backend must outlive every DirectDraw object made on it.
//
// Template for a new backend (every function is required):
//
//   class MyDisplay final : public HostDisplay {
//    public:
//     HostMode DesktopMode() override;              // the primary monitor's mode, never changed by us
//     HostMode WholeDesktop() override;             // every monitor together, from screen pixel (0, 0),
//                                                   //   at the desktop's depth and refresh rate
//     DWORD ModeCount() override;                   // modes SetDisplayMode may choose
//     HostMode ModeAt(DWORD index) override;        //   (index < ModeCount())
//     bool Present(const HostFrame& frame, const RECT& region) override;
//                                                   // show `region` of the primary's pixels: a whole-
//                                                   // desktop frame 1:1 on every monitor; a display
//                                                   // mode's frame on the primary monitor, 1:1 at the
//                                                   // desktop's size, else scaled with its aspect kept
//                                                   // (bars black)
//     HostDisplayState DisplayState() override;     // taken away? how many times so far?
//     bool WindowClientRect(HWND window, RECT& screenRect) override;
//                                                   // client area in screen pixels; false: no such window
//     std::uint64_t VideoMemoryBytes() override;    // budget for video-memory surfaces; 0: no limit
//     const char* X11DisplayName() override;        // the X display our windows are on; null: none
//     void KeepX11ErrorsQuiet(_XDisplay* c) override;  // errors on a neighbour's connection: never fatal
//     bool NativeWindow(HWND window, HostNativeWindow& native) override;
//                                                   // the X window a neighbour may draw `window`'s frames
//                                                   // into itself; false: frames go through Present only
//     void PresentedNatively(HWND window) override; // a neighbour did: paced as Present is
//   };
//
// Not here: input, cursor, windows themselves (the window system's seam).
#pragma once

#include <ddraw.h>

#include <cstdint>

class WorkerPool;
struct _XDisplay;  // Xlib's Display

struct HostMode {
  DWORD width;
  DWORD height;
  DWORD bitsPerPixel;  // 8, 16 or 32
  DWORD refreshRate;   // Hz; 0 when the host does not know
};

// The pixels of a primary surface, in the format of the current display mode.
struct HostFrame {
  const BYTE* bits;       // row 0
  LONG pitch;             // bytes from one row to the next
  DWORD width;            // the current display mode's size, or the whole desktop's
  DWORD height;
  bool wholeDesktop;      // a primary of the normal cooperative level made while no mode was set:
                          // it spans every monitor, its pixel (x, y) is screen pixel (x, y)
  DDPIXELFORMAT format;   // 16/32-bit RGB or 8-bit palettised
  const DWORD* palette;   // 8-bit frames: 256 colours as 0xAARRGGBB, or null
  WorkerPool* pool;       // threads the host may split its copy over (CopyPixels), or null
};

struct HostDisplayState {
  bool taken;         // an exclusive owner has lost the display (another program holds it)
  DWORD lossCount;    // times the display has been taken away so far; surfaces older than
                      // the last loss are lost until restored
};

// One of our windows as a neighbour that draws into it itself sees it (the
// hardware device's swap, through EGL on its own X connection).
struct HostNativeWindow {
  unsigned long x11Window;  // the X window that shows the client area
};

class HostDisplay {
 public:
  virtual HostMode DesktopMode() = 0;
  virtual HostMode WholeDesktop() = 0;
  virtual DWORD ModeCount() = 0;
  virtual HostMode ModeAt(DWORD index) = 0;
  virtual bool Present(const HostFrame& frame, const RECT& region) = 0;  // false: cannot show that format
  virtual HostDisplayState DisplayState() = 0;
  virtual bool WindowClientRect(HWND window, RECT& screenRect) = 0;
  virtual std::uint64_t VideoMemoryBytes() = 0;
  // For OpenGL on the same display (platform/gl): it opens a connection of
  // its own to X11DisplayName, whose errors the host's process-wide Xlib
  // handlers must not take as fatal once told of it.
  virtual const char* X11DisplayName() = 0;
  virtual void KeepX11ErrorsQuiet(_XDisplay* connection) = 0;
  // Where a Flip (primary of `window`'s exclusive owner) may be shown by
  // the neighbour that drew it, with no copy through the primary's memory:
  // only a window that is the one place Present would show the frame.
  virtual bool NativeWindow(HWND window, HostNativeWindow& native) = 0;
  virtual void PresentedNatively(HWND window) = 0;

 protected:
  ~HostDisplay() = default;  // backends are owned by whoever made them, never deleted through the seam
};

class HostWindowSystem;  // host_windows.h
class HostDialogs;       // host_dialogs.h

// The process's host services; each is null until a backend installs itself.
struct HostRecord {
  HostDisplay* display;       // the backend DirectDraw shows on
  HostWindowSystem* windows;  // the backend that shows top-level windows and reports input
  HostDialogs* dialogs;       // the backend that shows modal dialogs
};
inline HostRecord theHost{};
