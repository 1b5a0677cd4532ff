// surface_access.h: how the software device reaches the memory of DirectDraw
// surfaces. The device asks through this record rather than calling the
// DirectDraw seam directly, so that tests can hand it memory of their own.
#pragma once

#include <ddraw.h>

#include "ddraw/surface_memory.h"

struct SurfaceAccess {
  bool (*memory)(IDirectDrawSurface7* surface, SurfaceMemory& memory);  // false: not a surface we can read
  IDirectDrawSurface7* (*attachedZBuffer)(IDirectDrawSurface7* surface);  // no reference added
  const PALETTEENTRY* (*palette)(IDirectDrawSurface7* surface);           // 256 entries, or null
  // Work put off on a surface's memory, run by whoever reads or writes it next
  // (SetSurfacePendingWork and friends). setPendingWork false: do it now.
  bool (*setPendingWork)(IDirectDrawSurface7* surface, void (*run)(void* context), void* context);
  void (*clearPendingWork)(IDirectDrawSurface7* surface, void* context);
  void (*runPendingWork)(IDirectDrawSurface7* surface);
  // The presenter a Flip asks to show the back buffer (SetSurfacePresenter);
  // null where the surfaces have none (tests' own memory).
  bool (*setPresenter)(IDirectDrawSurface7* surface, SurfacePresent present, void* context);
  void (*clearPresenter)(IDirectDrawSurface7* surface, void* context);
  // A loss of the neighbour's own on a surface (SetSurfaceLoss); null where
  // the surfaces have none: then only Restore's move of the content version
  // tells the device a lost target is back.
  bool (*setLoss)(IDirectDrawSurface7* surface, const SurfaceLoss& loss);
  void (*clearLoss)(IDirectDrawSurface7* surface, void* context);
};

// The real thing: DirectDraw's own surfaces (GetSurfaceMemory and friends).
const SurfaceAccess& DirectDrawSurfaceAccess();
