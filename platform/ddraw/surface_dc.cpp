// surface_dc.cpp: GetDC and ReleaseDC on a surface. The device context is one
// of the GDI subset's (win32/gdi_objects.h) and draws straight into the
// surface's memory in the surface's format; while it is out the surface counts
// as locked (Lock, Blt and Flip answer DDERR_SURFACEBUSY).
#include "ddraw/directdraw_objects.h"
#include "win32/gdi_objects.h"

HRESULT Surface::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  if (dead_) return DDERR_INVALIDOBJECT;
  RunPendingWork();
  if (LostNow()) return DDERR_SURFACELOST;
  if (dc_) return DDERR_DCALREADYCREATED;
  if (locked_) return DDERR_SURFACEBUSY;
  if (shape_.layout.kind == PixelKind::Depth) return DDERR_CANTCREATEDC;  // GDI draws colours, not depths
  HDC made = CreateSurfaceDC(View());
  if (!made) return DDERR_CANTCREATEDC;  // the GDI handle table is full
  dc_ = made;
  *dc = made;
  return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (!dc_) return DDERR_NODC;
  if (dc != dc_) return DDERR_INVALIDPARAMS;
  DeleteSurfaceDC(dc_);
  dc_ = nullptr;
  ContentChanged();
  // GDI drawing on the primary is on the screen, as on Windows.
  const HRESULT shown = PresentRegion(RECT{0, 0, LONG(shape_.width), LONG(shape_.height)});
  return shown == DDERR_SURFACELOST ? DD_OK : shown;
}
