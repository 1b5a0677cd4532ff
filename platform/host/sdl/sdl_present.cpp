// sdl_present.cpp: the display seam. The primary surface is the screen: made
// at the normal level it spans the whole desktop, every monitor, and its
// pixel (x, y) is screen pixel (x, y); in a display mode of the desktop's
// size it is the primary monitor, pixel for pixel. Each of our windows shows
// the part of it that lies on the window's client area. In any other mode
// (640x480 at 16 bits) the frame fills the primary monitor scaled with its
// aspect kept and black bars, and each window shows its part of that picture.
//
// Every window draws into its own pixels, SDL's window surface (an XShm
// image when the server is local; SDL_HINT_FRAMEBUFFER_ACCELERATION is off,
// sdl_host.cpp, so no renderer or OpenGL stands behind it), fetched by the
// first present and again once SDL has made a new one (a size change). 1:1,
// only the changed rectangle is converted into it and put on the window;
// scaled, the whole frame is (frame_scaler.h), and the bars around it are
// written only when the surface is new. A surface SDL cannot make, or one of
// a format the converter cannot write (8 bits with a colour map), leaves the
// window dark: presents skip it.
//
// Presents are paced to the refresh rate by sleeping (window surfaces do not
// wait for a vertical blank, nor does Xvfb have one), so a running saver
// costs what a frame at the refresh rate costs and no more.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "common/pixel_formats.h"
#include "common/rect_helpers.h"
#include "host/sdl/sdl_host.h"
#include "win32/window_system.h"

namespace {

constexpr DWORD kAssumedRefreshRate = 60;  // when the display does not say

RECT Offset(const RECT& r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

SDL_Rect SdlRect(const RECT& r) { return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The converter's layout of a window surface's format; Unsupported for
// formats DirectDraw has no name for (8 bits with a colour map, 24-bit
// packed pixels, BGR orders).
PixelLayout LayoutOfWindowSurface(const SDL_PixelFormat& format) {
  if (SDL_ISPIXELFORMAT_INDEXED(format.format) || format.BytesPerPixel < 2) return PixelLayout{};
  DDPIXELFORMAT f{};
  f.dwSize = sizeof f;
  f.dwFlags = DDPF_RGB | (format.Amask ? DDPF_ALPHAPIXELS : 0);
  f.dwRGBBitCount = DWORD(format.BytesPerPixel) * 8;
  f.dwRBitMask = format.Rmask;
  f.dwGBitMask = format.Gmask;
  f.dwBBitMask = format.Bmask;
  f.dwRGBAlphaBitMask = format.Amask;
  return LayoutOfSurfaceFormat(f);
}

}  // namespace

void SdlHost::BuildModes() {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode = SDL_DisplayMode{SDL_PIXELFORMAT_RGB888, 1024, 768, 0, nullptr};
  // The primary monitor's size, at the refresh rate SDL gives its first display.
  const RECT primary = layout_.monitors[layout_.primary];  // read by now (Start)
  desktop_ = HostMode{DWORD(primary.right - primary.left), DWORD(primary.bottom - primary.top), DesktopDepth(),
                      DWORD(mode.refresh_rate > 0 ? mode.refresh_rate : 0)};
  const DWORD pacedRate = desktop_.refreshRate ? desktop_.refreshRate : kAssumedRefreshRate;
  refreshPeriod_ = std::chrono::nanoseconds(1'000'000'000 / pacedRate);
  modes_.clear();
  const auto offer = [this](DWORD width, DWORD height, DWORD bits) {
    for (const HostMode& m : modes_)
      if (m.width == width && m.height == height && m.bitsPerPixel == bits) return;
    // Every mode is shown on the desktop, so its refresh rate is the desktop's.
    modes_.push_back(HostMode{width, height, bits, desktop_.refreshRate});
  };
  offer(desktop_.width, desktop_.height, desktop_.bitsPerPixel);
  offer(640, 480, 16);
  offer(640, 480, 32);
  for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    const int bits = SDL_BITSPERPIXEL(mode.format);
    if (bits >= 24) offer(DWORD(mode.w), DWORD(mode.h), 32);
    else if (bits >= 15) offer(DWORD(mode.w), DWORD(mode.h), 16);
  }
}

HostMode SdlHost::DesktopMode() { return desktop_; }

HostMode SdlHost::WholeDesktop() {
  HostMode whole = desktop_;
  if (!layout_.monitors.empty()) {
    whole.width = DWORD(layout_.desktop.right);
    whole.height = DWORD(layout_.desktop.bottom);
  }
  return whole;
}
DWORD SdlHost::ModeCount() { return DWORD(modes_.size()); }
HostMode SdlHost::ModeAt(DWORD index) { return index < modes_.size() ? modes_[index] : HostMode{}; }
HostDisplayState SdlHost::DisplayState() { return HostDisplayState{taken_, lossCount_}; }
std::uint64_t SdlHost::VideoMemoryBytes() { return 0; }

// The window system knows where every window is, ours and children of
// foreign ones alike; DirectDraw's clipper asks the same question.
bool SdlHost::WindowClientRect(HWND window, RECT& screenRect) {
  RECT client{};
  POINT origin{0, 0};
  if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return false;
  screenRect = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  return true;
}

bool SdlHost::Present(const HostFrame& frame, const RECT& region) {
  const PixelLayout layout = LayoutOfSurfaceFormat(frame.format);
  if (!frame.bits || frame.pitch <= 0 || frame.width == 0 || frame.height == 0) return false;
  if (layout.kind != PixelKind::Rgb && layout.kind != PixelKind::Palette8) return false;
  if (layout.kind == PixelKind::Palette8 && !frame.palette) return false;
  // The rest of a batch of frames after SIGTERM would cost a refresh period
  // each before the closes are posted.
  if (TerminationPending()) return true;
  // Paced whenever a window could show frames, even when this one changed
  // nothing there (a window off every monitor): unpaced, the saver would
  // draw as fast as the processor goes for nobody to see.
  bool showing = false;
  for (HostedWindow& w : windows_) {
    if (!w.visible || w.parentGone || w.refused) continue;
    showing = true;
    ShowOn(w, frame, region);
  }
  if (showing) PaceToRefresh();
  return true;
}

// Only a top-level window of ours that is the one window a Present would
// show the frame on. A child inside a foreign window (XScreenSaver's preview)
// never is: its parent can vanish at any moment, between two requests of a
// connection that is not ours to watch, so its frames keep to Present, whose
// copies into SDL's surface survive that (and are tested so under ASan).
bool SdlHost::NativeWindow(HWND window, HostNativeWindow& native) {
  if (TerminationPending()) return false;  // Present drops the frame; so must the neighbour
  const HostedWindow* only = nullptr;
  for (const HostedWindow& w : windows_) {
    if (!w.visible || w.parentGone || w.refused) continue;
    if (only) return false;  // Present would show the frame on several windows
    only = &w;
  }
  if (!only || only->handle != window || only->foreignParent || !only->xWindow) return false;
  native.x11Window = only->xWindow;
  return true;
}

void SdlHost::PresentedNatively(HWND window) {
  // SDL's surface no longer holds what the window shows: an expose waits
  // for the next frame rather than putting an old one back.
  if (HostedWindow* w = Find(window)) w->filled = false;
  PaceToRefresh();
}

bool SdlHost::WindowPixels(HostedWindow& w, PixelView& pixels, bool& fresh) {
  if (w.refused) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(w.sdl);
  const PixelLayout layout = surface ? LayoutOfWindowSurface(*surface->format) : PixelLayout{};
  if (layout.kind != PixelKind::Rgb || !surface->pixels || surface->w <= 0 || surface->h <= 0) {
    // Until its size changes: SDL would make (and refuse) the surface again on every present.
    w.refused = true;
    std::fprintf(stderr, "quorvellan: cannot draw into a window (%s); it stays dark\n",
                 surface ? "its pixel format has no converter" : SDL_GetError());
    return false;
  }
  fresh = surface != w.surface || surface->w != w.surfaceWidth || surface->h != w.surfaceHeight;
  w.surface = surface;
  w.surfaceWidth = surface->w, w.surfaceHeight = surface->h;
  pixels = PixelView{static_cast<BYTE*>(surface->pixels), LONG(surface->pitch), DWORD(surface->w), DWORD(surface->h),
                     layout, nullptr};
  return true;
}

bool SdlHost::ShowOn(HostedWindow& w, const HostFrame& frame, const RECT& region) {
  RECT client{};
  if (!WindowClientRect(w.handle, client) || RectIsEmpty(client)) return false;
  PixelView into{};
  bool fresh = false;
  if (!WindowPixels(w, into, fresh)) return false;
  const PixelView from{const_cast<BYTE*>(frame.bits), frame.pitch, frame.width, frame.height,
                       LayoutOfSurfaceFormat(frame.format), frame.palette};
  const RECT screen = ScreenRect();
  const bool scaled = !frame.wholeDesktop && (frame.width != desktop_.width || frame.height != desktop_.height);
  // Where the frame's pixel (0, 0) is on the screen when shown 1:1.
  const POINT origin = frame.wholeDesktop ? POINT{0, 0} : POINT{screen.left, screen.top};
  const RECT wholeFrame{0, 0, LONG(frame.width), LONG(frame.height)};
  const RECT window{0, 0, LONG(into.width), LONG(into.height)};  // the surface's pixels, in window pixels

  // Scaled: where the frame lies on the window; 1:1: the frame rectangle the
  // window stands for. Either one moving makes every pixel of the window new.
  const RECT placed = scaled ? Offset(FitKeepingAspect(frame.width, frame.height, screen), -client.left, -client.top)
                             : Offset(client, -origin.x, -origin.y);
  fresh = fresh || !w.filled || w.scaled != scaled || !SameRect(w.placed, placed);
  // Bars, and the parts of a 1:1 window off the frame (off the screen), are black.
  if (fresh) FillPixels(into, window, ArgbToRaw(into.layout, 0xFF000000));
  w.scaled = scaled;
  w.placed = placed;

  RECT shown{};  // what changed, in window pixels
  if (scaled) {
    shown = IntersectRects(placed, window);
    if (!RectIsEmpty(shown) && !scaler_.Scale(from, into, placed, shown)) return false;
  } else {
    const RECT part = IntersectRects(wholeFrame, IntersectRects(placed, Offset(window, placed.left, placed.top)));
    const RECT update = fresh ? part : IntersectRects(part, region);  // the region is in frame pixels already
    shown = Offset(update, -placed.left, -placed.top);
    if (!RectIsEmpty(update) && !CopyPixels(from, update, into, shown, shown)) return false;
  }
  if (fresh) shown = window;
  if (RectIsEmpty(shown)) return false;  // nothing of this window changed
  w.filled = true;
  const SDL_Rect rect = SdlRect(shown);
  return SDL_UpdateWindowSurfaceRects(w.sdl, &rect, 1) == 0;
}

bool SdlHost::ShowAgain(HostedWindow& w) {
  // SDL refuses a surface it has dropped since (a size change): the next present makes the new one.
  return w.filled && w.surface && SDL_UpdateWindowSurface(w.sdl) == 0;
}

// A present that comes sooner than a refresh period after the last one did
// not wait for a vertical blank: the rest of the period is slept here.
void SdlHost::PaceToRefresh() {
  const auto due = lastPresent_ + refreshPeriod_;
  if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
  lastPresent_ = std::chrono::steady_clock::now();
}
