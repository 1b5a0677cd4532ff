// blit.cpp: Blt (whole or partial copies with nearest-neighbour stretching and
// format conversion, DDBLT_COLORFILL, clipping through a clipper bound to a
// window) and Flip, and the step that shows a primary surface's pixels through
// the host. Both are on the frame path: they allocate nothing, copies between
// identical formats are a memcpy per row (pixel_formats.cpp), and large copies
// run in bands on the DirectDraw object's worker pool. A Blt onto the primary
// shows only the rectangle it wrote; a Flip swaps memory, so the host's copy of
// the whole frame is the only copy it makes, and none at all when the back
// buffer's presenter (surface_memory.h) shows it on the window itself.
//
// Not offered: colour keys, raster operations, blit effects (DDBLTFX other
// than the fill colour): their flags are refused with DDERR_INVALIDPARAMS.
#include <utility>

#include "ddraw/directdraw_objects.h"

namespace {

bool Inside(const RECT& r, const RECT& bounds) {
  return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom;
}

bool Overlap(const RECT& a, const RECT& b) { return !RectIsEmpty(IntersectRects(a, b)); }

}  // namespace

HRESULT Surface::PresentRegion(const RECT& region) {
  if (!IsPrimary()) return DD_OK;
  if (LostNow()) return DDERR_SURFACELOST;
  const HostFrame frame{memory_,       pitch_,       shape_.width,
                        shape_.height, shape_.wholeDesktop, shape_.format,
                        palette_ ? palette_->Argb() : nullptr, owner_->Pool()};
  return owner_->Host()->Present(frame, region) ? DD_OK : DDERR_UNSUPPORTED;  // the host cannot show this format
}

HRESULT Surface::Blt(LPRECT destination, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
                     LPDDBLTFX effects) {
  if (flags & ~(DDBLT_COLORFILL | DDBLT_WAIT)) return DDERR_INVALIDPARAMS;
  if (dead_) return DDERR_INVALIDOBJECT;
  const bool fill = (flags & DDBLT_COLORFILL) != 0;
  Surface* from = nullptr;
  if (fill) {
    if (!effects || effects->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
  } else {
    if (!(from = FromInterface(source))) return DDERR_INVALIDPARAMS;
    if (from->dead_) return DDERR_INVALIDOBJECT;
    from->RunPendingWork();
  }
  RunPendingWork();
  if (LostNow() || (from && from->LostNow())) return DDERR_SURFACELOST;
  if (Busy() || (from && from->Busy())) return DDERR_SURFACEBUSY;
  const bool wait = (flags & DDBLT_WAIT) != 0;
  if (HRESULT busy = WaitUntilIdle(wait); FAILED(busy)) return busy;
  if (from && from != this) {
    if (HRESULT busy = from->WaitUntilIdle(wait); FAILED(busy)) return busy;
  }

  const RECT whole{0, 0, LONG(shape_.width), LONG(shape_.height)};
  const RECT target = destination ? *destination : whole;
  if (RectIsEmpty(target)) return DDERR_INVALIDRECT;
  RECT clip = target;
  if (clipper_) {
    RECT window{};
    if (HRESULT none = clipper_->ClipRect(window); FAILED(none)) return none;
    clip = IntersectRects(IntersectRects(target, window), whole);
    if (RectIsEmpty(clip)) return DD_OK;  // nothing of the window is visible
  } else if (!Inside(target, whole)) {
    return DDERR_INVALIDRECT;  // without a clipper the rectangle must fit
  }

  const PixelView view = View();
  ContentChanged();
  if (fill) {
    FillPixels(view, clip, effects->dwFillColor, owner_->Pool());
  } else {
    const RECT sourceWhole{0, 0, LONG(from->shape_.width), LONG(from->shape_.height)};
    const RECT sourceArea = sourceRect ? *sourceRect : sourceWhole;
    if (RectIsEmpty(sourceArea) || !Inside(sourceArea, sourceWhole)) return DDERR_INVALIDRECT;
    if (from == this && Overlap(sourceArea, target))
      return DDERR_UNSUPPORTED;  // FIXME: overlapping copies within one surface are not offered
    const PixelView sourceView = from->View();
    if (!CanConvert(sourceView.layout, view.layout))
      return DDERR_UNSUPPORTED;  // e.g. RGB into palettised, z into colour
    if (!CopyPixels(sourceView, sourceArea, view, target, clip, owner_->Pool()))
      return DDERR_UNSUPPORTED;  // a palettised source without its palette
  }
  return PresentRegion(clip);
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) {
  if (flags & ~DDFLIP_WAIT) return DDERR_INVALIDPARAMS;
  if (dead_) return DDERR_INVALIDOBJECT;
  if (!backBuffer_) return DDERR_NOTFLIPPABLE;  // only the front of a flip chain flips
  if (target && FromInterface(target) != backBuffer_) return DDERR_INVALIDPARAMS;
  // The checks come before the pending work so that a presenter can show
  // the back buffer before its read-back runs; a refused Flip still runs it.
  const bool wait = (flags & DDFLIP_WAIT) != 0;
  HRESULT refused = LostNow()                       ? DDERR_SURFACELOST
                    : !owner_->Exclusive()          ? DDERR_NOEXCLUSIVEMODE
                    : Busy() || backBuffer_->Busy() ? DDERR_SURFACEBUSY
                                                    : DD_OK;
  if (SUCCEEDED(refused)) refused = WaitUntilIdle(wait);
  if (SUCCEEDED(refused)) refused = backBuffer_->WaitUntilIdle(wait);
  // Shown by the neighbour that drew it: only the window the host offers.
  HostNativeWindow native{};
  const bool presented = SUCCEEDED(refused) && backBuffer_->presenter_ &&
                         owner_->Host()->NativeWindow(owner_->Window(), native) &&
                         backBuffer_->presenter_(backBuffer_->presenterContext_, this, native);
  if (!presented) {
    RunPendingWork();
    backBuffer_->RunPendingWork();
  }
  if (FAILED(refused)) return refused;
  std::swap(memory_, backBuffer_->memory_);  // the surfaces stay, their memory changes places
  ContentChanged();
  backBuffer_->ContentChanged();
  if (presented) {
    owner_->Host()->PresentedNatively(owner_->Window());
    return DD_OK;
  }
  return PresentRegion(RECT{0, 0, LONG(shape_.width), LONG(shape_.height)});
}
