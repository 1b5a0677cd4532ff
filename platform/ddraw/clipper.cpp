// clipper.cpp: IDirectDrawClipper bound to a window. Blt to a surface with a
// clipper writes only inside the window's client area (screen coordinates),
// as the host reports it at the time of the blit.
//
// FIXME: windows covering the bound window are not subtracted; the host's
// seam reports one rectangle per window until the window system can say more.
#include <new>

#include "ddraw/directdraw_objects.h"

HRESULT DirectDrawObject::CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (flags != 0) return DDERR_INVALIDPARAMS;
  auto* made = new (std::nothrow) Clipper(this);
  if (!made) return DDERR_OUTOFMEMORY;
  AddRef();  // the clipper keeps its DirectDraw object alive
  *clipper = made;
  return DD_OK;
}

Clipper* Clipper::FromInterface(IDirectDrawClipper* clipper) { return dynamic_cast<Clipper*>(clipper); }

HRESULT Clipper::QueryInterface(REFIID, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return E_NOINTERFACE;  // no clipper interface identifier is offered on the host
}

ULONG Clipper::AddRef() { return ++refs_; }

ULONG Clipper::Release() {
  const ULONG count = --refs_;
  if (count == 0) {
    DirectDrawObject* owner = owner_;
    delete this;
    owner->Release();
  }
  return count;
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND window) {
  if (flags != 0) return DDERR_INVALIDPARAMS;
  // Not checked against the host here: a window may become known to it later;
  // ClipRect answers for it at blit time.
  window_ = window;
  return DD_OK;
}

HRESULT Clipper::ClipRect(RECT& screenRect) const {
  if (!window_ || !owner_->Host()->WindowClientRect(window_, screenRect)) return DDERR_NOCLIPLIST;
  return DD_OK;
}
