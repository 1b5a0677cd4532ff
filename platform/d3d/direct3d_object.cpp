// direct3d_object.cpp: IDirect3D7 of the host platform. It offers the
// software rasterizer (IID_IDirect3DRGBDevice) always, and the hardware
// device on OpenGL (IID_IDirect3DHALDevice, and IID_IDirect3DTnLHalDevice
// for the same device) only when the renderer choice (gl/renderer_choice.h)
// says this machine's OpenGL is 3D hardware. Without it both answer
// D3DERR_INVALID_DEVICE, as Direct3D does on a display without 3D hardware,
// so the saver's device ladder falls through to software; nothing asks
// OpenGL anything before a hardware device is asked for.
#include "d3d/direct3d_object.h"

#include <new>

#include "d3d/device.h"
#include "d3d/hal_device.h"
#include "gl/gl_context.h"
#include "gl/renderer_choice.h"

namespace {

DDPIXELFORMAT Depth(DWORD bits, DWORD mask) {
  DDPIXELFORMAT f = {};
  f.dwSize = sizeof(DDPIXELFORMAT);
  f.dwFlags = DDPF_ZBUFFER;
  f.dwZBufferBitDepth = bits;  // bits per pixel of the z-buffer
  f.dwZBitMask = mask;
  return f;
}

class Direct3DObject final : public IDirect3D7 {
 public:
  Direct3DObject(IDirectDraw7* directDraw, const SurfaceAccess& access) : directDraw_(directDraw), access_(access) {
    if (directDraw_) directDraw_->AddRef();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IDirect3D7) {
      *object = static_cast<IDirect3D7*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = --references_;
    if (count == 0) delete this;
    return count;
  }

  HRESULT STDMETHODCALLTYPE CreateDevice(REFCLSID deviceKind, LPDIRECTDRAWSURFACE7 target,
                                         LPDIRECT3DDEVICE7* device) override {
    if (!device) return DDERR_INVALIDPARAMS;
    *device = nullptr;
    if (deviceKind == IID_IDirect3DHALDevice || deviceKind == IID_IDirect3DTnLHalDevice) {
      if (!HardwareRendererChosen()) return D3DERR_INVALID_DEVICE;  // no 3D hardware here
      return CreateHalDevice(this, access_, ProcessGlContext(), deviceKind, target, device);
    }
    if (deviceKind != IID_IDirect3DRGBDevice) return D3DERR_INVALID_DEVICE;
    // FIXME: a target of another DirectDraw object is not refused.
    return CreateSoftwareDevice(this, access_, directDraw_ ? GetDirectDrawWorkerPool(directDraw_) : nullptr, target,
                                device);
  }

  HRESULT STDMETHODCALLTYPE EnumZBufferFormats(REFCLSID deviceKind, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                               LPVOID context) override {
    if (!callback) return DDERR_INVALIDPARAMS;
    if (deviceKind == IID_IDirect3DHALDevice || deviceKind == IID_IDirect3DTnLHalDevice) {
      if (!HardwareRendererChosen()) return D3DERR_INVALID_DEVICE;
      for (const DDPIXELFORMAT& format : HalZBufferFormats) {
        DDPIXELFORMAT copy = format;
        if (callback(&copy, context) == DDENUMRET_CANCEL) break;
      }
      return D3D_OK;
    }
    if (deviceKind != IID_IDirect3DRGBDevice) return D3DERR_INVALID_DEVICE;
    for (const DDPIXELFORMAT& format : ZBufferFormats) {
      DDPIXELFORMAT copy = format;  // the callback may overwrite what it is given
      if (callback(&copy, context) == DDENUMRET_CANCEL) break;
    }
    return D3D_OK;
  }

 private:
  ~Direct3DObject() {
    if (directDraw_) directDraw_->Release();
  }

  ULONG references_ = 1;
  IDirectDraw7* directDraw_;  // referenced
  SurfaceAccess access_;
};

}  // namespace

const DDPIXELFORMAT ZBufferFormats[ZBufferFormatCount] = {
    Depth(16, 0xFFFF),
    Depth(32, 0xFFFFFF00u),  // 24 bits of depth in the top of 32
    Depth(32, 0xFFFFFFFFu),
};

HRESULT CreateDirect3DObject(IDirectDraw7* directDraw, const SurfaceAccess& access, IDirect3D7** direct3D) {
  if (!direct3D) return DDERR_INVALIDPARAMS;
  *direct3D = new (std::nothrow) Direct3DObject(directDraw, access);
  return *direct3D ? D3D_OK : DDERR_OUTOFMEMORY;
}
