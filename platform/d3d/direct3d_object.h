// direct3d_object.h: the seam through which DirectDraw hands out Direct3D:
// IDirectDraw7::QueryInterface(IID_IDirect3D7) calls this.
#pragma once

#include <d3d.h>

// A new IDirect3D7 (one reference) that creates devices for the surfaces of
// `directDraw`, which it keeps a reference to.
HRESULT CreateDirect3D(IDirectDraw7* directDraw, IDirect3D7** direct3D);
