// sdl_present.cpp: the display seam. The primary surface is the screen: made
// at the normal level it spans the whole desktop, every monitor, and its
// pixel (x, y) is screen pixel (x, y); in a display mode of the desktop's
// size it is the primary monitor, pixel for pixel. Each of our windows shows
// the part of it that lies on the window's client area. In any other mode
// (640x480 at 16 bits) the frame fills the primary monitor scaled with its
// aspect kept and black bars, and each window shows its part of that picture.
//
// Every window has a streaming texture of its own, made by the first present
// (and again only when its size or format changes): 1:1 it is the window's
// size and takes only the changed rectangle; scaled it is the frame's size
// and takes the whole frame. Formats the renderer takes natively are uploaded
// as they are; others (8-bit with palette, 16-bit layouts the renderer lacks)
// go through the shared converter into one 32-bit buffer first.
//
// Presents are vsync'd when the driver offers it. Where vsync does not block
// (Xvfb has no vertical blank, some drivers ignore it) presents are paced to
// the refresh rate by sleeping, so a running saver costs what a frame at the
// refresh rate costs and no more.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "ddraw/pixel_formats.h"
#include "host/sdl/sdl_host.h"
#include "win32/window_system.h"

namespace {

constexpr DWORD kAssumedRefreshRate = 60;  // when the display does not say

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT Offset(const RECT& r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

SDL_Rect SdlRect(const RECT& r) { return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The largest rectangle of the frame's aspect that fits the screen, centred.
RECT FitKeepingAspect(DWORD frameWidth, DWORD frameHeight, const RECT& screen) {
  const std::uint64_t screenWidth = std::uint64_t(screen.right - screen.left);
  const std::uint64_t screenHeight = std::uint64_t(screen.bottom - screen.top);
  std::uint64_t w = screenWidth, h = screenHeight;
  if (screenWidth * frameHeight > screenHeight * frameWidth) {
    w = screenHeight * frameWidth / frameHeight;  // screen wider than the frame: bars left and right
  } else {
    h = screenWidth * frameHeight / frameWidth;  // taller: bars above and below
  }
  const LONG left = screen.left + LONG((screenWidth - w) / 2), top = screen.top + LONG((screenHeight - h) / 2);
  return RECT{left, top, left + LONG(w), top + LONG(h)};
}

// The SDL format a frame of this layout can be uploaded as without
// conversion; alpha is dropped, since the screen shows colour only.
Uint32 SdlFormatOf(const PixelLayout& layout) {
  if (layout.kind != PixelKind::Rgb || (layout.bytesPerPixel != 2 && layout.bytesPerPixel != 4))
    return SDL_PIXELFORMAT_UNKNOWN;
  return SDL_MasksToPixelFormatEnum(layout.bytesPerPixel * 8, layout.red.mask, layout.green.mask, layout.blue.mask, 0);
}

bool RendererTakes(SDL_Renderer* renderer, Uint32 format) {
  SDL_RendererInfo info;
  if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_GetRendererInfo(renderer, &info) != 0) return false;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == format) return true;
  return false;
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
  if (SdlFormatOf(layout) == SDL_PIXELFORMAT_UNKNOWN) {
    // Shown through the converter, which needs a palette for 8-bit frames.
    if (!CanConvert(layout, LayoutOfSurfaceFormat(PixelFormatOf(PixelFormatId::X8R8G8B8)))) return false;
    if (layout.kind == PixelKind::Palette8 && !frame.palette) return false;
  }
  // The rest of a batch of frames after SIGTERM would cost a refresh period
  // each before the closes are posted.
  if (TerminationPending()) return true;
  // Paced whenever a window could show frames, even when this one changed
  // nothing there (a window off every monitor): unpaced, the saver would
  // draw as fast as the processor goes for nobody to see.
  bool showing = false;
  for (HostedWindow& w : windows_) {
    if (!w.visible || w.parentGone || !w.renderer) continue;
    showing = true;
    ShowOn(w, frame, region);
  }
  if (showing) PaceToRefresh();
  return true;
}

bool SdlHost::ShowOn(HostedWindow& w, const HostFrame& frame, const RECT& region) {
  RECT client{};
  if (!WindowClientRect(w.handle, client) || RectIsEmpty(client)) return false;
  const PixelLayout layout = LayoutOfSurfaceFormat(frame.format);
  const RECT screen = ScreenRect();
  const bool scaled = !frame.wholeDesktop && (frame.width != desktop_.width || frame.height != desktop_.height);
  // Where the frame's pixel (0, 0) is on the screen when shown 1:1.
  const POINT origin = frame.wholeDesktop ? POINT{0, 0} : POINT{screen.left, screen.top};
  const RECT wholeFrame{0, 0, LONG(frame.width), LONG(frame.height)};

  // Where the texture's pixels come from, and which of them to upload.
  int width = 0, height = 0;
  RECT source{}, update{};
  RECT placed{};
  if (scaled) {
    width = int(frame.width), height = int(frame.height);
    source = wholeFrame;
    update = wholeFrame;  // rounding at a scaled region's edges is not worth partial uploads
    placed = Offset(FitKeepingAspect(frame.width, frame.height, screen), -client.left, -client.top);
  } else {
    width = client.right - client.left, height = client.bottom - client.top;
    source = Offset(client, -origin.x, -origin.y);  // the window's client area in frame pixels
    placed = source;
  }

  Uint32 format = SdlFormatOf(layout);
  if (!RendererTakes(w.renderer, format)) format = SDL_PIXELFORMAT_RGB888;
  const bool fresh = !w.texture || w.textureWidth != width || w.textureHeight != height ||
                     w.textureFormat != format || w.scaled != scaled || !SameRect(w.placed, placed);
  if (fresh && (!w.texture || w.textureWidth != width || w.textureHeight != height || w.textureFormat != format)) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    w.texture = SDL_CreateTexture(w.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    w.filled = false;
    if (!w.texture) {
      std::fprintf(stderr, "quorvellan: cannot make a texture for a window: %s\n", SDL_GetError());
      return false;
    }
    w.textureWidth = width, w.textureHeight = height, w.textureFormat = format;
    SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);
  }
  if (fresh && !scaled) {
    // Parts of the window off the frame (off the screen) are black.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) == 0) {
      std::memset(pixels, 0, std::size_t(pitch) * std::size_t(height));
      SDL_UnlockTexture(w.texture);
    }
  }
  if (!scaled) {
    const RECT part = IntersectRects(source, wholeFrame);
    update = fresh ? part : IntersectRects(part, region);  // the region is in frame pixels already
    if (RectIsEmpty(update)) return false;  // nothing of this window changed
  }
  w.scaled = scaled;
  w.placed = placed;

  // The update in texture pixels.
  const RECT target = scaled ? update : Offset(update, -source.left, -source.top);
  const SDL_Rect targetRect = SdlRect(target);
  if (format == SdlFormatOf(layout)) {
    const BYTE* from = frame.bits + std::ptrdiff_t(update.top) * frame.pitch + update.left * layout.bytesPerPixel;
    SDL_UpdateTexture(w.texture, &targetRect, from, frame.pitch);
  } else {
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (converted_.size() < bytes) converted_.resize(bytes);  // grows with the largest window, then stays
    const PixelView from{const_cast<BYTE*>(frame.bits), frame.pitch, frame.width, frame.height, layout, frame.palette};
    const PixelView into{converted_.data(), LONG(width * 4), DWORD(width), DWORD(height),
                         LayoutOfSurfaceFormat(PixelFormatOf(PixelFormatId::X8R8G8B8)), nullptr};
    if (!CopyPixels(from, update, into, target, target, frame.pool)) return false;
    SDL_UpdateTexture(w.texture, &targetRect, converted_.data() + std::size_t(target.top) * width * 4 + target.left * 4,
                      width * 4);
  }
  w.filled = true;
  return ShowAgain(w);
}

bool SdlHost::ShowAgain(HostedWindow& w) {
  if (!w.renderer) return false;
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  if (w.texture && w.filled) {
    const SDL_Rect whole{0, 0, w.textureWidth, w.textureHeight};
    const SDL_Rect to = w.scaled ? SdlRect(w.placed) : whole;
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &to);
  }
  SDL_RenderPresent(w.renderer);
  return true;
}

// A present that comes sooner than a refresh period after the last one did
// not wait for a vertical blank: the rest of the period is slept here.
void SdlHost::PaceToRefresh() {
  const auto due = lastPresent_ + refreshPeriod_;
  if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
  lastPresent_ = std::chrono::steady_clock::now();
}
