// offscreen_display.h: a host display with no window system, for tests and
// headless tools. Its "screen" is a block of memory of the whole desktop's
// size and the desktop's depth that callers read back: the primary monitor at
// its top-left corner, other monitors (when the whole desktop is larger) to
// its right and below. Callers also take the display away and give it back
// (as when another program takes the screen), set a video-memory budget, and
// name bare rectangles as windows when they make none.
//
// Depends on: host_display.h (the seam it implements), common/pixel_formats.h
// (the converter that puts frames on the screen).
// Not here: real windows, input, vsync.
#pragma once

#include <vector>

#include "common/pixel_formats.h"
#include "host/host_display.h"

struct OffscreenDisplayConfig {
  DWORD width = 1024;                   // desktop size: the primary monitor's
  DWORD height = 768;
  DWORD bitsPerPixel = 32;              // desktop depth: 8, 16 or 32
  std::uint64_t videoMemoryBytes = 0;   // 0: no limit
  DWORD wholeWidth = 0;                 // every monitor together; 0: the desktop's (one monitor)
  DWORD wholeHeight = 0;
};

class OffscreenDisplay final : public HostDisplay {
 public:
  // Installs itself as theHost.display; the destructor uninstalls it.
  explicit OffscreenDisplay(const OffscreenDisplayConfig& config = {});
  ~OffscreenDisplay();
  OffscreenDisplay(const OffscreenDisplay&) = delete;
  OffscreenDisplay& operator=(const OffscreenDisplay&) = delete;

  // The seam.
  HostMode DesktopMode() override;
  HostMode WholeDesktop() override;
  DWORD ModeCount() override;
  HostMode ModeAt(DWORD index) override;
  bool Present(const HostFrame& frame, const RECT& region) override;
  HostDisplayState DisplayState() override;
  bool WindowClientRect(HWND window, RECT& screenRect) override;
  std::uint64_t VideoMemoryBytes() override;
  // No X display: OpenGL stays surfaceless, and every frame comes through
  // Present, unless a test offers a window (OfferNativeWindow).
  const char* X11DisplayName() override { return nullptr; }
  void KeepX11ErrorsQuiet(_XDisplay*) override {}
  bool NativeWindow(HWND window, HostNativeWindow& native) override;
  void PresentedNatively(HWND window) override;

  // For tests and tools.
  void TakeDisplay();      // another program now owns the screen
  void GiveBackDisplay();  // it has let go
  void SetVideoMemoryBytes(std::uint64_t bytes) { videoMemoryBytes_ = bytes; }
  // Windows the window system knows are asked of it (GetClientRect and
  // ClientToScreen); tests without windows may name bare rectangles here.
  void SetWindowClientRect(HWND window, const RECT& screenRect);
  void ForgetWindow(HWND window);

  const PixelView& Screen() const { return screenView_; }  // the whole desktop's pixels
  DWORD ScreenPixel(DWORD x, DWORD y) const;                // raw value in the desktop format
  DWORD ScreenArgb(DWORD x, DWORD y) const;                 // as 0xAARRGGBB (8-bit: 0 unless a palette came along)
  DWORD PresentCount() const { return presentCount_; }
  // For DirectDraw's presenter tests: NativeWindow offers `window` as X
  // window `x11Window` (0: offers nothing again), and PresentedNatively is counted.
  void OfferNativeWindow(HWND window, unsigned long x11Window) { offeredWindow_ = window, offeredX11_ = x11Window; }
  DWORD NativePresentCount() const { return nativePresentCount_; }

 private:
  struct Window {
    HWND handle;
    RECT screenRect;
  };

  HostMode desktop_;
  HostMode whole_;            // the desktop's depth and rate, every monitor's size
  std::vector<HostMode> modes_;
  std::vector<BYTE> screen_;
  PixelView screenView_;
  DWORD screenPalette_[256];  // the last 8-bit frame's palette, for ScreenArgb
  bool havePalette_ = false;
  RECT barsShown_{};          // a scaled frame's place when the bars around it are black; empty otherwise
  bool taken_ = false;
  DWORD lossCount_ = 0;
  std::uint64_t videoMemoryBytes_;
  DWORD presentCount_ = 0;
  HWND offeredWindow_ = nullptr;
  unsigned long offeredX11_ = 0;
  DWORD nativePresentCount_ = 0;
  std::vector<Window> windows_;
};
