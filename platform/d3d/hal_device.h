// hal_device.h: the hardware IDirect3DDevice7 (IID_IDirect3DHALDevice, and
// IID_IDirect3DTnLHalDevice, the same device: its transform and lighting run
// on the card either way), drawn by OpenGL into framebuffers that mirror the
// DirectDraw surfaces, for the Direct3D object that creates it and for tests.
#pragma once

#include <d3d.h>

#include "d3d/surface_access.h"

struct GlContext;

// A new device (one reference) drawing into `target` and its attached
// z-buffer with `context`'s OpenGL. Fails like CreateDevice, as
// CreateSoftwareDevice does, and with D3DERR_INVALID_DEVICE when OpenGL
// cannot be used (no context, a program the driver refuses) and
// DDERR_OUTOFVIDEOMEMORY when it has no room for the framebuffer.
// `kind` is the identifier asked for, which GetCaps reports.
HRESULT CreateHalDevice(IDirect3D7* parent, const SurfaceAccess& access, GlContext* context, const GUID& kind,
                        IDirectDrawSurface7* target, IDirect3DDevice7** device);

// The z-buffer formats the device draws with, in EnumZBufferFormats's
// order: 16 bits, and 24 bits in the top of 32.
inline constexpr int HalZBufferFormatCount = 2;
extern const DDPIXELFORMAT HalZBufferFormats[HalZBufferFormatCount];
