// directdraw_object.cpp: DirectDrawCreateEx and the DirectDraw object: its
// reference count, cooperative levels, display modes, TestCooperativeLevel,
// RestoreAllSurfaces, and QueryInterface for IDirectDraw7 and IDirect3D7.
//
// Display modes are never changed on the real display: a mode set here is the
// size and depth of the primary surface, and the host shows it scaled.
#include <new>
#include <thread>

#include "d3d/direct3d_object.h"
#include "ddraw/directdraw_objects.h"

DirectDrawRecord theDirectDraw{};

namespace {

constexpr DWORD kExclusiveLevel = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;
// Accepted with either level. DDSCL_FPUSETUP and DDSCL_FPUPRESERVE concern the
// x87 control word, which the host never touches; DDSCL_MULTITHREADED is moot
// on one thread; DDSCL_ALLOWREBOOT and DDSCL_NOWINDOWCHANGES ask nothing of us.
constexpr DWORD kOptionalLevelFlags =
    DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES | DDSCL_MULTITHREADED | DDSCL_FPUSETUP | DDSCL_FPUPRESERVE;

bool SameMode(const HostMode& a, const HostMode& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel;
}

}  // namespace

HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, REFIID iid, IUnknown* outer) {
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (driver || !IsEqualGUID(iid, IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;  // only the primary display driver
  if (!theHost.display) return DDERR_GENERIC;  // no host backend installed: there is no display to use
  const unsigned cores = std::thread::hardware_concurrency();
  auto* object = new (std::nothrow) DirectDrawObject(theHost.display, cores ? cores : 1);
  if (!object) return DDERR_OUTOFMEMORY;
  *directDraw = static_cast<IDirectDraw7*>(object);
  return DD_OK;
}

HRESULT DirectDrawObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (IsEqualGUID(riid, IID_IDirectDraw7)) {
    AddRef();
    *object = static_cast<IDirectDraw7*>(this);
    return S_OK;
  }
  if (IsEqualGUID(riid, IID_IDirect3D7)) {
    IDirect3D7* direct3D = nullptr;
    HRESULT result = CreateDirect3D(this, &direct3D);
    if (SUCCEEDED(result)) *object = direct3D;
    return result;
  }
  return E_NOINTERFACE;
}

ULONG DirectDrawObject::AddRef() { return ++refs_; }

ULONG DirectDrawObject::Release() {
  ULONG count = --refs_;
  if (count == 0) delete this;
  return count;
}

DirectDrawObject::~DirectDrawObject() {
  LeaveExclusiveMode();
  // Only dead back buffers can remain: every live surface holds a reference.
  while (surfaces_) surfaces_->FreeDead();
}

void DirectDrawObject::LeaveExclusiveMode() {
  if (!Exclusive()) return;
  if (theDirectDraw.modeSet) {
    theDirectDraw.modeSet = false;
    ++theDirectDraw.modeChanges;  // back to the desktop's mode: every surface is lost
  }
  theDirectDraw.exclusiveOwner = nullptr;
}

HRESULT DirectDrawObject::CooperativeError() const {
  if (host_->DisplayState().taken) return Exclusive() ? DDERR_NOEXCLUSIVEMODE : DDERR_EXCLUSIVEMODEALREADYSET;
  if (theDirectDraw.exclusiveOwner && !Exclusive()) return DDERR_EXCLUSIVEMODEALREADYSET;  // another object of ours
  return DD_OK;
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
  if (flags & ~(kExclusiveLevel | DDSCL_NORMAL | kOptionalLevelFlags)) return DDERR_INVALIDPARAMS;
  if ((flags & DDSCL_FPUSETUP) && (flags & DDSCL_FPUPRESERVE)) return DDERR_INVALIDPARAMS;
  const DWORD level = flags & (kExclusiveLevel | DDSCL_NORMAL);
  if (level == DDSCL_NORMAL) {
    LeaveExclusiveMode();
  } else if (level == kExclusiveLevel) {
    // DirectDraw only records the window; the host answers for it when it matters (clipping).
    if (!window) return DDERR_INVALIDPARAMS;
    if (theDirectDraw.exclusiveOwner && !Exclusive()) return DDERR_EXCLUSIVEMODEALREADYSET;
    if (host_->DisplayState().taken) return DDERR_EXCLUSIVEMODEALREADYSET;  // another program has the screen
    theDirectDraw.exclusiveOwner = this;
  } else {
    return DDERR_INVALIDPARAMS;  // neither level, both, or only half of the exclusive pair
  }
  window_ = window;
  level_ = flags;
  return DD_OK;
}

HRESULT DirectDrawObject::TestCooperativeLevel() { return CooperativeError(); }

HRESULT DirectDrawObject::GetDisplayMode(LPDDSURFACEDESC2 description) {
  if (!description || description->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  const HostMode mode = CurrentMode();
  DDSURFACEDESC2 out{};
  out.dwSize = sizeof(DDSURFACEDESC2);
  out.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  out.dwWidth = mode.width;
  out.dwHeight = mode.height;
  out.lPitch = LONG(mode.width * (mode.bitsPerPixel / 8));
  out.dwRefreshRate = mode.refreshRate;
  if (!DisplayFormatOfDepth(mode.bitsPerPixel, out.ddpfPixelFormat))
    return DDERR_GENERIC;  // a host reporting a depth we cannot describe
  *description = out;
  return DD_OK;
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                         DWORD flags) {
  if (flags != 0) return DDERR_INVALIDPARAMS;  // DDSDM_STANDARDVGAMODE is not offered
  if (!Exclusive() || host_->DisplayState().taken) return DDERR_NOEXCLUSIVEMODE;
  if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) return DDERR_UNSUPPORTEDMODE;
  const HostMode wanted{width, height, bitsPerPixel, refreshRate};
  for (DWORD i = 0, n = host_->ModeCount(); i < n; ++i) {
    const HostMode offered = host_->ModeAt(i);
    if (!SameMode(offered, wanted) || (refreshRate != 0 && refreshRate != offered.refreshRate)) continue;
    if (SameMode(offered, CurrentMode())) return DD_OK;  // no change, nothing is lost
    const bool desktop = SameMode(offered, host_->DesktopMode());
    theDirectDraw.modeSet = !desktop;
    theDirectDraw.currentMode = offered;
    ++theDirectDraw.modeChanges;
    return DD_OK;
  }
  return DDERR_INVALIDMODE;
}

HRESULT DirectDrawObject::RestoreDisplayMode() {
  if (!theDirectDraw.modeSet) return DD_OK;        // the desktop's mode is current already
  if (!Exclusive()) return DDERR_NOEXCLUSIVEMODE;  // another object changed it and owns it
  theDirectDraw.modeSet = false;
  ++theDirectDraw.modeChanges;
  return DD_OK;
}

HRESULT DirectDrawObject::RestoreAllSurfaces() {
  if (HRESULT error = CooperativeError(); FAILED(error)) return error;
  HRESULT first = DD_OK;
  for (Surface* s = surfaces_; s; s = s->next_) {
    if (s->Dead() || s->chainFront_) continue;  // a chain's front restores its back buffer
    HRESULT result = s->Restore();
    if (FAILED(result) && SUCCEEDED(first)) first = result;
  }
  return first;
}

void DirectDrawObject::Track(Surface* surface) {
  surface->previous_ = nullptr;
  surface->next_ = surfaces_;
  if (surfaces_) surfaces_->previous_ = surface;
  surfaces_ = surface;
}

void DirectDrawObject::Untrack(Surface* surface) {
  if (surface->previous_)
    surface->previous_->next_ = surface->next_;
  else if (surfaces_ == surface)
    surfaces_ = surface->next_;
  if (surface->next_) surface->next_->previous_ = surface->previous_;
  surface->next_ = surface->previous_ = nullptr;
}
