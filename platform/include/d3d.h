// d3d.h (host target): the Direct3D 7 interfaces that src/ calls.
//
// The device is implemented by platform/d3d (the software device); tests and
// tools implement it with fakes. Every method returns a result code.
//
// Not here yet: IDirect3D7 and the device methods beyond lighting.
#pragma once

#include <windows.h>
#include <unknwn.h>
#include <d3dtypes.h>

struct IDirect3DDevice7 : IUnknown {
  // Lights: SetLight stores the record for light `lightIndex` (growing the
  // light table as needed); E_INVALIDARG for a null record.
  virtual HRESULT STDMETHODCALLTYPE SetLight(DWORD lightIndex, LPD3DLIGHT7 light) = 0;

 protected:
  ~IDirect3DDevice7() = default;
};
using LPDIRECT3DDEVICE7 = IDirect3DDevice7*;
