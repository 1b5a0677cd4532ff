// memory_surface.h: a DirectDraw surface made of plain memory, and the
// surface access that lets the software device draw into it. The device's
// tests use it so that they depend on nothing but the device itself. Like
// DirectDraw's surfaces it runs work put off on it (a deferred Clear) before
// its pixels are read through Row or Pixel, or it is restored.
#pragma once

#include <vector>

#include <ddraw.h>

#include "d3d/surface_access.h"

class MemorySurface final : public IDirectDrawSurface7 {
 public:
  MemorySurface(DWORD width, DWORD height, const DDPIXELFORMAT& format, DWORD caps) : caps_(caps) {
    const DWORD bytes = (format.dwFlags & DDPF_ZBUFFER) ? format.dwZBufferBitDepth / 8 : format.dwRGBBitCount / 8;
    memory.pitch = static_cast<LONG>((width * bytes + 7) & ~7u);  // padded, so that code must honour the pitch
    storage_.assign(static_cast<std::size_t>(memory.pitch) * height, 0xCD);
    memory.bits = storage_.data();
    memory.width = width;
    memory.height = height;
    memory.format = format;
    memory.lost = false;
  }

  // Loss as DirectDraw shows it: no memory until restored.
  void SetLost(bool lost) {
    memory.lost = lost;
    memory.bits = lost ? nullptr : storage_.data();
  }
  ULONG References() const { return references_; }
  MemorySurface* zBuffer = nullptr;  // attached, referenced
  PALETTEENTRY palette[256] = {};
  bool hasPalette = false;
  SurfaceMemory memory = {};

  void (*pendingRun)(void* context) = nullptr;
  void* pendingContext = nullptr;
  void RunPending() {
    if (!pendingRun) return;
    void (*run)(void*) = pendingRun;
    pendingRun = nullptr;
    run(pendingContext);
  }

  // Whoever asks for a row may write it: the content version moves, as
  // DirectDraw's does on Unlock.
  BYTE* Row(DWORD y) {
    RunPending();
    ++memory.version;
    return storage_.data() + static_cast<std::size_t>(y) * memory.pitch;
  }
  DWORD Pixel(DWORD x, DWORD y) {
    const DWORD bytes = memory.format.dwRGBBitCount == 16 || memory.format.dwZBufferBitDepth == 16 ? 2 : 4;
    if (bytes == 2) return reinterpret_cast<const WORD*>(Row(y))[x];
    return reinterpret_cast<const DWORD*>(Row(y))[x];
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = --references_;
    if (count == 0) delete this;
    return count;
  }
  HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) override {
    auto* z = dynamic_cast<MemorySurface*>(surface);
    if (!z) return DDERR_INVALIDPARAMS;
    if (zBuffer) return DDERR_SURFACEALREADYATTACHED;
    zBuffer = z;
    z->AddRef();
    return DD_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2, LPDIRECTDRAWSURFACE7* surface) override {
    if (surface) *surface = nullptr;
    return DDERR_NOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE Blt(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDBLTFX) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 d) override {
    if (!d || d->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    d->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    d->dwWidth = memory.width;
    d->dwHeight = memory.height;
    d->lPitch = memory.pitch;
    d->ddpfPixelFormat = memory.format;
    d->ddsCaps.dwCaps = caps_;
    return DD_OK;
  }
  HRESULT STDMETHODCALLTYPE Lock(LPRECT, LPDDSURFACEDESC2, DWORD, HANDLE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unlock(LPRECT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDC(HDC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsLost() override { return memory.lost ? DDERR_SURFACELOST : DD_OK; }
  HRESULT STDMETHODCALLTYPE Restore() override {
    RunPending();
    SetLost(false);
    ++memory.version;
    return DD_OK;
  }

 private:
  ~MemorySurface() {
    if (zBuffer) zBuffer->Release();
  }
  ULONG references_ = 1;
  DWORD caps_;
  std::vector<BYTE> storage_;
};

inline const SurfaceAccess& MemorySurfaceAccess() {
  static const SurfaceAccess access = {
      [](IDirectDrawSurface7* surface, SurfaceMemory& memory) {
        auto* s = dynamic_cast<MemorySurface*>(surface);
        if (!s) return false;
        memory = s->memory;
        return true;
      },
      [](IDirectDrawSurface7* surface) -> IDirectDrawSurface7* {
        auto* s = dynamic_cast<MemorySurface*>(surface);
        return s ? s->zBuffer : nullptr;
      },
      [](IDirectDrawSurface7* surface) -> const PALETTEENTRY* {
        auto* s = dynamic_cast<MemorySurface*>(surface);
        return s && s->hasPalette ? s->palette : nullptr;
      },
      [](IDirectDrawSurface7* surface, void (*run)(void*), void* context) {
        auto* s = dynamic_cast<MemorySurface*>(surface);
        if (!s) return false;
        if (s->pendingRun && (s->pendingRun != run || s->pendingContext != context)) s->RunPending();
        s->pendingRun = run;
        s->pendingContext = context;
        return true;
      },
      [](IDirectDrawSurface7* surface, void* context) {
        auto* s = dynamic_cast<MemorySurface*>(surface);
        if (s && s->pendingContext == context) s->pendingRun = nullptr;
      },
      [](IDirectDrawSurface7* surface) {
        if (auto* s = dynamic_cast<MemorySurface*>(surface)) s->RunPending();
      },
      nullptr,  // no flip chains: nothing to present
      nullptr,
      nullptr,  // no loss of the device's own: Restore's version move is what it waits for
      nullptr,
  };
  return access;
}
