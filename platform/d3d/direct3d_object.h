// direct3d_object.h: the seam through which DirectDraw hands out Direct3D:
// IDirectDraw7::QueryInterface(IID_IDirect3D7) calls this.
#pragma once

#include <d3d.h>

#include "d3d/surface_access.h"

// A new IDirect3D7 (one reference) that creates devices for the surfaces of
// `directDraw`, which it keeps a reference to.
HRESULT CreateDirect3D(IDirectDraw7* directDraw, IDirect3D7** direct3D);

// The same over surfaces reached through `access` (tests hand in their
// own); `directDraw` may then be null.
HRESULT CreateDirect3DObject(IDirectDraw7* directDraw, const SurfaceAccess& access, IDirect3D7** direct3D);

// The z-buffer formats EnumZBufferFormats offers, in its order: 16 bits,
// 24 bits in 32, 32 bits.
inline constexpr int ZBufferFormatCount = 3;
extern const DDPIXELFORMAT ZBufferFormats[ZBufferFormatCount];
