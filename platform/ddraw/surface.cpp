// surface.cpp: surfaces from a DDSURFACEDESC2 (the primary alone or with a
// flip chain of one back buffer, off-screen plain surfaces, textures,
// z-buffers), their reference counts and lifetimes (see directdraw_objects.h),
// GetSurfaceDesc, attachments, Lock/Unlock, clipper and palette binding,
// GetDDInterface, loss and Restore, and work put off on the memory by a
// neighbour. Blt and Flip are in blit.cpp, GetDC and ReleaseDC in surface_dc.cpp.
//
// Not offered (FIXME where a caller could reasonably ask): mipmaps, off-screen
// flip chains, more than one back buffer, surfaces on the caller's memory.
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "ddraw/directdraw_objects.h"
#include "win32/gdi_objects.h"

namespace {

constexpr DWORD kMaxDimension = 16384;
constexpr DWORD kStageCount = 8;  // texture stages of the device
constexpr DWORD kKindCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER;
constexpr DWORD kVideoCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
constexpr DWORD kAcceptedCaps =
    DDSCAPS_COMPLEX | DDSCAPS_FLIP | DDSCAPS_SYSTEMMEMORY | DDSCAPS_3DDEVICE | kKindCaps | kVideoCaps;
constexpr DWORD kAcceptedFlags =
    DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_BACKBUFFERCOUNT | DDSD_TEXTURESTAGE;

LONG PitchOf(DWORD width, const PixelLayout& layout) {
  return LONG((std::size_t(width) * layout.bytesPerPixel + 3) & ~std::size_t(3));  // rows start on 4-byte boundaries
}

// Checks a description and works out what it asks for.
HRESULT DescribeSurface(const DirectDrawObject& owner, const DDSURFACEDESC2& d, SurfaceShape& shape,
                        DWORD& backBuffers) {
  const DWORD flags = d.dwFlags;
  if (flags & (DDSD_LPSURFACE | DDSD_PITCH))
    return DDERR_UNSUPPORTED;  // FIXME: surfaces on the caller's memory are not offered
  if (flags & ~kAcceptedFlags) return DDERR_INVALIDPARAMS;
  const DDSCAPS2 caps = (flags & DDSD_CAPS) ? d.ddsCaps : DDSCAPS2{};
  if (caps.dwCaps & DDSCAPS_MIPMAP)
    return DDERR_UNSUPPORTED;  // FIXME: mipmaps are not offered; the device samples one level
  if ((caps.dwCaps & ~kAcceptedCaps) || (caps.dwCaps2 & ~DDSCAPS2_TEXTUREMANAGE) || caps.dwCaps3 || caps.dwCaps4) {
    return DDERR_INVALIDCAPS;  // includes BACKBUFFER, FRONTBUFFER, VISIBLE: those are given, not asked for
  }
  if (std::popcount(caps.dwCaps & kKindCaps) > 1) return DDERR_INVALIDCAPS;
  if ((caps.dwCaps & DDSCAPS_SYSTEMMEMORY) && (caps.dwCaps & kVideoCaps)) return DDERR_INVALIDCAPS;
  if ((caps.dwCaps & DDSCAPS_LOCALVIDMEM) && !(caps.dwCaps & DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
  const bool managed = (caps.dwCaps2 & DDSCAPS2_TEXTUREMANAGE) != 0;
  if (managed && (!(caps.dwCaps & DDSCAPS_TEXTURE) || (caps.dwCaps & (DDSCAPS_SYSTEMMEMORY | kVideoCaps)))) {
    return DDERR_INVALIDCAPS;  // managed textures leave placement to us
  }

  const bool primary = (caps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
  const bool flip = (caps.dwCaps & DDSCAPS_FLIP) != 0;
  backBuffers = 0;
  if (flip) {
    if (!primary) return DDERR_UNSUPPORTED;  // FIXME: off-screen flip chains are not offered
    if (!(caps.dwCaps & DDSCAPS_COMPLEX)) return DDERR_INVALIDCAPS;
    if (!(flags & DDSD_BACKBUFFERCOUNT) || d.dwBackBufferCount == 0) return DDERR_INVALIDPARAMS;
    if (d.dwBackBufferCount > 1) return DDERR_UNSUPPORTED;  // FIXME: one back buffer only; no triple buffering yet
    backBuffers = 1;
  } else if ((caps.dwCaps & DDSCAPS_COMPLEX) || (flags & DDSD_BACKBUFFERCOUNT)) {
    return DDERR_INVALIDCAPS;  // complex without a chain would be mipmaps
  }
  if ((flags & DDSD_TEXTURESTAGE) && d.dwTextureStage >= kStageCount) return DDERR_INVALIDPARAMS;

  DDPIXELFORMAT format{};
  if (primary) {
    if (flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;  // the mode decides
    if (caps.dwCaps & DDSCAPS_SYSTEMMEMORY) return DDERR_INVALIDCAPS;
    if (flip && !owner.Exclusive()) return DDERR_NOEXCLUSIVEMODE;
    if (HRESULT error = owner.CooperativeError(); FAILED(error)) return error;
    const HostMode mode = owner.PrimaryMode();
    shape.width = mode.width;
    shape.height = mode.height;
    shape.wholeDesktop = owner.PrimarySpansDesktop();
    if (!DisplayFormatOfDepth(mode.bitsPerPixel, format)) return DDERR_GENERIC;
  } else {
    if ((flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (d.dwWidth == 0 || d.dwHeight == 0 || d.dwWidth > kMaxDimension || d.dwHeight > kMaxDimension) {
      return DDERR_INVALIDPARAMS;
    }
    shape.width = d.dwWidth;
    shape.height = d.dwHeight;
    if (flags & DDSD_PIXELFORMAT)
      format = d.ddpfPixelFormat;
    else if (caps.dwCaps & DDSCAPS_ZBUFFER)
      return DDERR_INVALIDPARAMS;  // a z-buffer needs its depth format
    else if (!DisplayFormatOfDepth(owner.CurrentMode().bitsPerPixel, format))
      return DDERR_GENERIC;
  }
  shape.layout = LayoutOfSurfaceFormat(format);
  if (shape.layout.kind == PixelKind::Unsupported) return DDERR_INVALIDPIXELFORMAT;
  if (((caps.dwCaps & DDSCAPS_ZBUFFER) != 0) != (shape.layout.kind == PixelKind::Depth))
    return DDERR_INVALIDPIXELFORMAT;
  if (shape.layout.kind == PixelKind::Rgb && !(format.dwFlags & DDPF_ALPHAPIXELS)) format.dwRGBAlphaBitMask = 0;
  if (shape.layout.kind == PixelKind::Palette8)
    format.dwRBitMask = format.dwGBitMask = format.dwBBitMask = format.dwRGBAlphaBitMask = 0;
  shape.format = format;

  shape.videoMemory = !(caps.dwCaps & DDSCAPS_SYSTEMMEMORY) && !managed;
  shape.caps = caps.dwCaps;
  if (shape.videoMemory) shape.caps |= kVideoCaps;
  if (!(caps.dwCaps & kKindCaps)) shape.caps |= DDSCAPS_OFFSCREENPLAIN;  // no kind asked: a plain off-screen surface
  if (primary) shape.caps |= DDSCAPS_VISIBLE | (flip ? DDSCAPS_FRONTBUFFER : 0);
  shape.caps2 = caps.dwCaps2;
  shape.hasTextureStage = (flags & DDSD_TEXTURESTAGE) != 0;
  shape.textureStage = shape.hasTextureStage ? d.dwTextureStage : 0;
  return DD_OK;
}

}  // namespace

HRESULT DirectDrawObject::CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!description || description->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  // A DirectDraw object with no cooperative level yet is taken to be in the
  // normal level, rather than refusing as Windows does (DDERR_NOCOOPERATIVELEVELSET).
  SurfaceShape shape{};
  DWORD backBuffers = 0;
  if (HRESULT error = DescribeSurface(*this, *description, shape, backBuffers); FAILED(error)) return error;

  const LONG pitch = PitchOf(shape.width, shape.layout);
  const std::size_t bytes = std::size_t(pitch) * shape.height;
  if (shape.videoMemory) {
    const std::uint64_t budget = host_->VideoMemoryBytes();
    if (budget != 0 && theDirectDraw.videoBytesInUse + std::uint64_t(bytes) * (1 + backBuffers) > budget) {
      return DDERR_OUTOFVIDEOMEMORY;
    }
  }
  const HRESULT noMemory = shape.videoMemory ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
  BYTE* frontMemory = new (std::nothrow) BYTE[bytes]();
  BYTE* backMemory = backBuffers ? new (std::nothrow) BYTE[bytes]() : nullptr;
  if (!frontMemory || (backBuffers && !backMemory)) {
    delete[] frontMemory;
    delete[] backMemory;
    return noMemory;
  }
  auto* front = new (std::nothrow) Surface(this, shape, pitch, frontMemory, nullptr);
  if (!front) {
    delete[] frontMemory;
    delete[] backMemory;
    return DDERR_OUTOFMEMORY;
  }
  if (backBuffers) {
    SurfaceShape backShape = shape;
    backShape.caps =
        (shape.caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
    auto* back = new (std::nothrow) Surface(this, backShape, pitch, backMemory, front);
    if (!back) {
      delete[] backMemory;
      front->Release();
      return DDERR_OUTOFMEMORY;
    }
    front->backBuffer_ = back;
  }
  *surface = front;
  return DD_OK;
}

Surface::Surface(DirectDrawObject* owner, const SurfaceShape& shape, LONG pitch, BYTE* memory, Surface* chainFront)
    : refs_(chainFront ? 0 : 1),  // an implicit back buffer counts only the references handed out
      owner_(owner),
      shape_(shape),
      pitch_(pitch),
      memory_(memory),
      bytes_(std::size_t(pitch) * shape.height),
      epoch_(owner->CurrentEpoch()),
      chainFront_(chainFront) {
  if (!chainFront_) owner_->AddRef();  // one reference per surface; a chain's back buffer shares its front's
  if (shape_.videoMemory) theDirectDraw.videoBytesInUse += bytes_;
  owner_->Track(this);
}

Surface::~Surface() = default;

Surface* Surface::FromInterface(IDirectDrawSurface7* surface) { return dynamic_cast<Surface*>(surface); }

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualGUID(riid, IID_IDirectDrawSurface7)) return E_NOINTERFACE;
  AddRef();
  *object = static_cast<IDirectDrawSurface7*>(this);
  return S_OK;
}

ULONG Surface::AddRef() { return ++refs_; }

ULONG Surface::Release() {
  if (refs_ == 0) return 0;  // an implicit back buffer with nothing handed out: its front decides
  const ULONG count = --refs_;
  if (count != 0) return count;
  if (dead_) {
    owner_->Untrack(this);
    delete this;
  } else if (!chainFront_) {
    Destroy();
  }
  return 0;
}

void Surface::ReleaseResources() {
  RunPendingWork();  // the memory is about to go; whatever was put off on it happens first
  if (dc_) {
    DeleteSurfaceDC(dc_);
    dc_ = nullptr;
  }
  if (zBuffer_) std::exchange(zBuffer_, nullptr)->Release();
  if (clipper_) std::exchange(clipper_, nullptr)->Release();
  if (palette_) std::exchange(palette_, nullptr)->Release();
  loss_ = SurfaceLoss{};
  delete[] memory_;
  memory_ = nullptr;
  if (shape_.videoMemory) theDirectDraw.videoBytesInUse -= bytes_;
  bytes_ = 0;
}

void Surface::Destroy() {
  ReleaseResources();
  if (Surface* back = std::exchange(backBuffer_, nullptr)) {
    back->chainFront_ = nullptr;
    if (back->refs_ == 0) {
      back->ReleaseResources();
      owner_->Untrack(back);
      delete back;
    } else {
      back->MakeDead();
    }
  }
  owner_->Untrack(this);
  DirectDrawObject* owner = owner_;
  delete this;
  owner->Release();  // last: it may end the DirectDraw object
}

void Surface::MakeDead() {
  ReleaseResources();
  dead_ = true;
}

void Surface::FreeDead() {
  ReleaseResources();
  owner_->Untrack(this);
  delete this;
}

bool Surface::DisplayLost() const {
  const HostDisplayState state = owner_->Host()->DisplayState();
  return state.taken || state.lossCount != epoch_.lossCount || theDirectDraw.modeChanges != epoch_.modeChanges;
}

bool Surface::NeighbourLost() const { return loss_.lost && loss_.lost(loss_.context); }

// A chain is lost as a whole, as the display memory it stands for is.
bool Surface::LostNow() const {
  if (DisplayLost() || NeighbourLost()) return true;
  return (backBuffer_ && backBuffer_->NeighbourLost()) || (chainFront_ && chainFront_->NeighbourLost());
}

void Surface::TellRestored() {
  for (Surface* s : {this, backBuffer_})
    if (s && s->loss_.restored && s->NeighbourLost()) s->loss_.restored(s->loss_.context);
}

bool Surface::SetPendingWork(void (*run)(void* context), void* context) {
  if (dead_ || Busy()) return false;
  if (pendingRun_ && (pendingRun_ != run || pendingContext_ != context)) RunPendingWork();  // one hook: the old goes first
  if (dead_ || Busy()) return false;
  pendingRun_ = run;
  pendingContext_ = context;
  return true;
}

void Surface::ClearPendingWork(void* context) {
  if (pendingContext_ != context) return;
  pendingRun_ = nullptr;
  pendingContext_ = nullptr;
}

void Surface::RunPendingWork() {
  if (!pendingRun_) return;
  // Forgotten first: the work reaches the surface through calls that run it again.
  void (*run)(void*) = std::exchange(pendingRun_, nullptr);
  run(std::exchange(pendingContext_, nullptr));
}

PixelView Surface::View() const {
  return PixelView{memory_, pitch_, shape_.width, shape_.height, shape_.layout, palette_ ? palette_->Argb() : nullptr};
}

HRESULT Surface::WaitUntilIdle(bool wait) {
  if (busyRefusals_ == 0) return DD_OK;
  if (wait) {
    busyRefusals_ = 0;  // waiting lasts until the surface is idle
    return DD_OK;
  }
  --busyRefusals_;
  return DDERR_WASSTILLDRAWING;
}

HRESULT Surface::AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) {
  if (dead_) return DDERR_INVALIDOBJECT;
  Surface* z = FromInterface(surface);
  if (!z || z == this) return DDERR_INVALIDPARAMS;
  if (z->dead_) return DDERR_INVALIDOBJECT;
  // FIXME: only a z-buffer can be attached to a colour surface; flip chains
  // are made whole by CreateSurface and mipmaps are not offered.
  if (z->owner_ != owner_ || !(z->shape_.caps & DDSCAPS_ZBUFFER) || (shape_.caps & DDSCAPS_ZBUFFER)) {
    return DDERR_CANNOTATTACHSURFACE;
  }
  if (zBuffer_) return DDERR_SURFACEALREADYATTACHED;
  if (z->shape_.width != shape_.width || z->shape_.height != shape_.height) return DDERR_CANNOTATTACHSURFACE;
  z->AddRef();
  zBuffer_ = z;
  return DD_OK;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (!caps) return DDERR_INVALIDPARAMS;
  if (dead_) return DDERR_INVALIDOBJECT;
  // The chain closes on itself: the back buffer's flip attachment is the front.
  Surface* candidates[] = {backBuffer_ ? backBuffer_ : chainFront_, zBuffer_};
  for (Surface* c : candidates) {
    if (c && (c->shape_.caps & caps->dwCaps) == caps->dwCaps && (c->shape_.caps2 & caps->dwCaps2) == caps->dwCaps2) {
      c->AddRef();
      *surface = c;
      return DD_OK;
    }
  }
  return DDERR_NOTFOUND;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 description) {
  if (!description || description->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  if (dead_) return DDERR_INVALIDOBJECT;
  DDSURFACEDESC2 out{};
  out.dwSize = sizeof(DDSURFACEDESC2);
  out.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  out.dwWidth = shape_.width;
  out.dwHeight = shape_.height;
  out.lPitch = pitch_;
  if (backBuffer_) {
    out.dwFlags |= DDSD_BACKBUFFERCOUNT;
    out.dwBackBufferCount = 1;
  }
  if (shape_.hasTextureStage) {
    out.dwFlags |= DDSD_TEXTURESTAGE;
    out.dwTextureStage = shape_.textureStage;
  }
  out.ddpfPixelFormat = shape_.format;
  out.ddsCaps.dwCaps = shape_.caps;
  out.ddsCaps.dwCaps2 = shape_.caps2;
  *description = out;
  return DD_OK;
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) {
  if (!description || description->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  if (event || (flags & ~(DDLOCK_WAIT | DDLOCK_READONLY | DDLOCK_WRITEONLY))) return DDERR_INVALIDPARAMS;
  if (dead_) return DDERR_INVALIDOBJECT;
  RunPendingWork();
  if (LostNow()) return DDERR_SURFACELOST;
  if (Busy()) return DDERR_SURFACEBUSY;  // locked already, or a device context is out
  if (HRESULT busy = WaitUntilIdle((flags & DDLOCK_WAIT) != 0); FAILED(busy)) return busy;
  const RECT whole{0, 0, LONG(shape_.width), LONG(shape_.height)};
  const RECT area = rect ? *rect : whole;
  if (RectIsEmpty(area) || area.left < 0 || area.top < 0 || area.right > whole.right || area.bottom > whole.bottom) {
    return DDERR_INVALIDRECT;
  }
  GetSurfaceDesc(description);
  description->dwFlags |= DDSD_LPSURFACE;
  description->lpSurface =
      memory_ + std::ptrdiff_t(area.top) * pitch_ + std::size_t(area.left) * shape_.layout.bytesPerPixel;
  locked_ = true;
  lockRect_ = area;
  lockWrites_ = !(flags & DDLOCK_READONLY);
  return DD_OK;
}

HRESULT Surface::Unlock(LPRECT rect) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (!locked_) return DDERR_NOTLOCKED;
  if (rect && std::memcmp(rect, &lockRect_, sizeof(RECT)) != 0) return DDERR_INVALIDRECT;
  locked_ = false;
  if (lockWrites_) ContentChanged();
  // What was written into the primary is on the screen, as on Windows.
  const HRESULT shown = IsPrimary() ? PresentRegion(lockRect_) : DD_OK;
  return shown == DDERR_SURFACELOST ? DD_OK : shown;  // a lost primary shows nothing; the unlock itself worked
}

HRESULT Surface::SetClipper(LPDIRECTDRAWCLIPPER clipper) {
  if (dead_) return DDERR_INVALIDOBJECT;
  Clipper* ours = nullptr;
  if (clipper && !(ours = Clipper::FromInterface(clipper))) return DDERR_INVALIDPARAMS;
  if (ours) ours->AddRef();
  if (clipper_) clipper_->Release();
  clipper_ = ours;
  return DD_OK;
}

HRESULT Surface::SetPalette(LPDIRECTDRAWPALETTE palette) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (dc_) return DDERR_SURFACEBUSY;  // the device context converts through the palette it was given
  Palette* ours = nullptr;
  if (palette) {
    if (!(ours = Palette::FromInterface(palette))) return DDERR_INVALIDPARAMS;
    if (shape_.layout.kind != PixelKind::Palette8) return DDERR_NOTPALETTIZED;
    ours->AddRef();
  }
  if (palette_) palette_->Release();
  palette_ = ours;
  return DD_OK;
}

HRESULT Surface::GetDDInterface(LPVOID* directDraw) {
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (dead_) return DDERR_INVALIDOBJECT;
  owner_->AddRef();
  *directDraw = static_cast<IDirectDraw7*>(owner_);
  return DD_OK;
}

HRESULT Surface::IsLost() {
  if (dead_) return DDERR_INVALIDOBJECT;
  return LostNow() ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::RestoreMemory() {
  std::memset(memory_, 0, bytes_);  // the memory comes back, not what was in it
  epoch_ = owner_->CurrentEpoch();
  ContentChanged();
  return DD_OK;
}

HRESULT Surface::Restore() {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (chainFront_) return chainFront_->Restore();  // a chain is restored as a whole
  RunPendingWork();
  if (backBuffer_) backBuffer_->RunPendingWork();
  if (!DisplayLost()) {
    // Nothing to give back, but the version still moves: a neighbour that lost
    // its own copy of the memory (the hardware device after a reset) waits for this.
    ContentChanged();
    if (backBuffer_) backBuffer_->ContentChanged();
    TellRestored();
    return DD_OK;
  }
  if (HRESULT error = owner_->CooperativeError(); FAILED(error)) return error;
  if (IsPrimary()) {
    const HostMode mode = owner_->PrimaryMode();
    DDPIXELFORMAT now{};
    DisplayFormatOfDepth(mode.bitsPerPixel, now);
    if (mode.width != shape_.width || mode.height != shape_.height ||
        !SameLayout(LayoutOfSurfaceFormat(now), shape_.layout)) {
      return DDERR_WRONGMODE;  // made for another display mode: only a new primary fits
    }
  }
  RestoreMemory();
  if (backBuffer_) backBuffer_->RestoreMemory();
  TellRestored();
  return DD_OK;
}
