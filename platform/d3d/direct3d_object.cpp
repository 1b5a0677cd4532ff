// direct3d_object.cpp: placeholder until the software device lands: DirectDraw
// offers no Direct3D yet.
#include "d3d/direct3d_object.h"

HRESULT CreateDirect3D(IDirectDraw7*, IDirect3D7** direct3D) {
  if (direct3D) *direct3D = nullptr;
  return E_NOINTERFACE;  // FIXME: replaced by the software device's Direct3D object
}
