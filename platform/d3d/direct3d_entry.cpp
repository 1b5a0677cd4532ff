// direct3d_entry.cpp: Direct3D over DirectDraw's own surfaces: the entry
// DirectDraw calls, and the surface access through its seam.
#include "d3d/direct3d_object.h"

namespace {

const SurfaceAccess directDrawSurfaces = {&GetSurfaceMemory,      &GetAttachedZBuffer,       &GetSurfacePalette,
                                          &SetSurfacePendingWork, &ClearSurfacePendingWork, &RunSurfacePendingWork,
                                          &SetSurfacePresenter,   &ClearSurfacePresenter,
                                          &SetSurfaceLoss,        &ClearSurfaceLoss};

}  // namespace

const SurfaceAccess& DirectDrawSurfaceAccess() { return directDrawSurfaces; }

HRESULT CreateDirect3D(IDirectDraw7* directDraw, IDirect3D7** direct3D) {
  if (direct3D) *direct3D = nullptr;
  if (!directDraw || !direct3D) return DDERR_INVALIDPARAMS;
  return CreateDirect3DObject(directDraw, directDrawSurfaces, direct3D);
}
