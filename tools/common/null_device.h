// null_device.h: a Direct3D 7 device that accepts every call and draws
// nothing, for tools and tests that run the arena without a display. It lives
// on the stack of its user: AddRef and Release count but never free.
#pragma once

#include <windows.h>
#include <d3d.h>

class NullDevice : public IDirect3DDevice7 {
 public:
  // Refuses every interface id, including the device's own, so no reference is added and the count
  // stays as it was.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Stops at zero, since the unsigned count would otherwise wrap to 4294967295 on one Release too
  // many. Reaching zero destroys nothing.
  ULONG STDMETHODCALLTYPE Release() override { return references_ > 0 ? --references_ : 0; }

  HRESULT STDMETHODCALLTYPE SetLight(DWORD, LPD3DLIGHT7) override { return S_OK; }

  // Lets an object of a derived class be deleted through a NullDevice pointer; Release never does
  // so.
  virtual ~NullDevice() = default;

 private:
  // Starts at 1 for the creator's own reference, as COM objects do.
  ULONG references_ = 1;
};
