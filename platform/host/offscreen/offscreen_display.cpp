// offscreen_display.cpp: the display-less host. A whole-desktop frame, and a
// frame of the desktop's size, land 1:1 on the screen memory; any other size
// (a display mode that is not the desktop's) is scaled onto the primary
// monitor with its aspect kept and black bars, as a real host would show it
// without changing the real mode.
// Copies run on the worker pool the frame brings along; the bars are drawn
// only when the picture's place on the screen changes.
#include "host/offscreen/offscreen_display.h"

#include <algorithm>

#include "common/rect_helpers.h"

namespace {

constexpr DWORD kRefreshRate = 60;

// The sizes offered besides the desktop's own, each at 16 and 32 bits.
constexpr HostMode kExtraSizes[] = {
    {640, 480, 0, kRefreshRate},  {800, 600, 0, kRefreshRate},   {1024, 768, 0, kRefreshRate},
    {1280, 720, 0, kRefreshRate}, {1920, 1080, 0, kRefreshRate},
};

}  // namespace

OffscreenDisplay::OffscreenDisplay(const OffscreenDisplayConfig& config)
    : desktop_{config.width, config.height, config.bitsPerPixel, kRefreshRate},
      screenView_{},
      screenPalette_{},
      videoMemoryBytes_(config.videoMemoryBytes) {
  DDPIXELFORMAT format{};
  if (!DisplayFormatOfDepth(config.bitsPerPixel, format) || config.width == 0 || config.height == 0) {
    // An unusable configuration falls back to the default desktop rather than failing later.
    desktop_ = HostMode{1024, 768, 32, kRefreshRate};
    DisplayFormatOfDepth(32, format);
  }
  whole_ = desktop_;
  whole_.width = std::max(desktop_.width, config.wholeWidth);
  whole_.height = std::max(desktop_.height, config.wholeHeight);
  screenView_.layout = LayoutOfSurfaceFormat(format);
  screenView_.width = whole_.width;
  screenView_.height = whole_.height;
  screenView_.pitch = LONG(whole_.width * screenView_.layout.bytesPerPixel);
  screen_.assign(std::size_t(screenView_.pitch) * whole_.height, 0);
  screenView_.bits = screen_.data();

  modes_.push_back(desktop_);
  for (DWORD depth : {16u, 32u}) {
    for (HostMode m : kExtraSizes) {
      m.bitsPerPixel = depth;
      if (m.width != desktop_.width || m.height != desktop_.height || depth != desktop_.bitsPerPixel)
        modes_.push_back(m);
    }
  }
  theHost.display = this;
}

OffscreenDisplay::~OffscreenDisplay() {
  if (theHost.display == this) theHost.display = nullptr;
}

HostMode OffscreenDisplay::DesktopMode() { return desktop_; }
HostMode OffscreenDisplay::WholeDesktop() { return whole_; }
DWORD OffscreenDisplay::ModeCount() { return DWORD(modes_.size()); }
HostMode OffscreenDisplay::ModeAt(DWORD index) { return index < modes_.size() ? modes_[index] : HostMode{}; }
HostDisplayState OffscreenDisplay::DisplayState() { return HostDisplayState{taken_, lossCount_}; }
std::uint64_t OffscreenDisplay::VideoMemoryBytes() { return videoMemoryBytes_; }

bool OffscreenDisplay::Present(const HostFrame& frame, const RECT& region) {
  PixelView source{const_cast<BYTE*>(frame.bits),       frame.pitch,  frame.width, frame.height,
                   LayoutOfSurfaceFormat(frame.format), frame.palette};
  if (!frame.bits || !CanConvert(source.layout, screenView_.layout)) return false;
  if (!SameLayout(source.layout, screenView_.layout) && source.layout.kind == PixelKind::Palette8 && !frame.palette) {
    return false;
  }
  if (frame.palette) {
    std::copy(frame.palette, frame.palette + 256, screenPalette_);
    havePalette_ = true;
  }
  const RECT whole{0, 0, LONG(frame.width), LONG(frame.height)};
  if (frame.wholeDesktop || (frame.width == desktop_.width && frame.height == desktop_.height)) {
    RECT r = IntersectRects(IntersectRects(region, whole), RECT{0, 0, LONG(whole_.width), LONG(whole_.height)});
    CopyPixels(source, r, screenView_, r, r, frame.pool);
    barsShown_ = RECT{};  // the frame may have covered the bars of a scaled mode
  } else {
    // The whole frame is shown again whatever the region: scaling makes
    // partial updates not worth their rounding at the edges. The bars are
    // black already when the last frame sat in the same place.
    RECT screen{0, 0, LONG(desktop_.width), LONG(desktop_.height)};
    RECT fit = FitKeepingAspect(frame.width, frame.height, screen);
    if (!SameRect(fit, barsShown_)) {
      FillPixels(screenView_, RECT{0, 0, screen.right, fit.top}, 0, frame.pool);
      FillPixels(screenView_, RECT{0, fit.bottom, screen.right, screen.bottom}, 0, frame.pool);
      FillPixels(screenView_, RECT{0, fit.top, fit.left, fit.bottom}, 0, frame.pool);
      FillPixels(screenView_, RECT{fit.right, fit.top, screen.right, fit.bottom}, 0, frame.pool);
      barsShown_ = fit;
    }
    CopyPixels(source, whole, screenView_, fit, fit, frame.pool);
  }
  ++presentCount_;
  return true;
}

bool OffscreenDisplay::WindowClientRect(HWND window, RECT& screenRect) {
  RECT client{};
  POINT origin{0, 0};
  if (IsWindow(window) && GetClientRect(window, &client) && ClientToScreen(window, &origin)) {
    screenRect = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    return true;
  }
  for (const Window& w : windows_) {
    if (w.handle == window) {
      screenRect = w.screenRect;
      return true;
    }
  }
  return false;
}

void OffscreenDisplay::TakeDisplay() {
  if (!taken_) ++lossCount_;
  taken_ = true;
}

void OffscreenDisplay::GiveBackDisplay() { taken_ = false; }

void OffscreenDisplay::SetWindowClientRect(HWND window, const RECT& screenRect) {
  for (Window& w : windows_) {
    if (w.handle == window) {
      w.screenRect = screenRect;
      return;
    }
  }
  windows_.push_back(Window{window, screenRect});
}

bool OffscreenDisplay::NativeWindow(HWND window, HostNativeWindow& native) {
  if (!offeredX11_ || window != offeredWindow_) return false;
  native.x11Window = offeredX11_;
  return true;
}

void OffscreenDisplay::PresentedNatively(HWND window) {
  if (window == offeredWindow_) ++nativePresentCount_;
}

void OffscreenDisplay::ForgetWindow(HWND window) {
  std::erase_if(windows_, [window](const Window& w) { return w.handle == window; });
}

DWORD OffscreenDisplay::ScreenPixel(DWORD x, DWORD y) const {
  return x < whole_.width && y < whole_.height ? ReadPixelRaw(screenView_, x, y) : 0;
}

DWORD OffscreenDisplay::ScreenArgb(DWORD x, DWORD y) const {
  return RawToArgb(screenView_.layout, ScreenPixel(x, y), havePalette_ ? screenPalette_ : nullptr);
}
