// surface_memory.h: the seam between DirectDraw and its neighbours in the
// platform (the software device, GDI device contexts, the host backends): what
// they may know of a surface beyond the COM interface.
#pragma once

#include <ddraw.h>

struct SurfaceMemory {
  BYTE* bits;            // first byte of row 0; null while the surface is lost
  LONG pitch;            // bytes from one row to the next
  DWORD width;
  DWORD height;
  DDPIXELFORMAT format;  // RGB, palettised (8-bit) or z-buffer format
  bool lost;             // the display was taken away and not yet restored
};

// Fills `memory` for one of our surfaces; false for anything else (null,
// another implementation's object).
bool GetSurfaceMemory(IDirectDrawSurface7* surface, SurfaceMemory& memory);

// The z-buffer attached to `surface` (AddAttachedSurface), or null. No
// reference is added.
IDirectDrawSurface7* GetAttachedZBuffer(IDirectDrawSurface7* surface);

// The 256 entries of the palette set on a palettised surface, or null.
const PALETTEENTRY* GetSurfacePalette(IDirectDrawSurface7* surface);

class WorkerPool;

// The threads of the DirectDraw object, or null for anything else. Whatever
// draws for that object's surfaces (the software device) runs on them too, so
// one display has one set of threads and its drawing and copies never compete.
WorkerPool* GetDirectDrawWorkerPool(IDirectDraw7* directDraw);
