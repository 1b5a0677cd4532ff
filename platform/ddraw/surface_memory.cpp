// surface_memory.cpp: the seam functions of surface_memory.h and
// surface_test_hooks.h. They are called per draw by the software device, so
// they only read fields: no allocation, no locking (SetDirectDrawCopyThreads,
// for tests and benchmarks, restarts the pool's threads).
#include "ddraw/surface_memory.h"

#include "ddraw/directdraw_objects.h"
#include "ddraw/surface_test_hooks.h"

// Answers from the surface's current state and leaves put-off work alone, so a caller that needs
// finished pixels calls RunSurfacePendingWork first. On false, `memory` is left untouched, and its
// fields mean nothing unless the caller set them.
bool GetSurfaceMemory(IDirectDrawSurface7* surface, SurfaceMemory& memory) {
  const Surface* s = Surface::FromInterface(surface);
  if (!s || s->Dead()) return false;
  // Asked once and kept, so that `bits` and `lost` agree within one answer: a lost surface gives
  // null bits, yet its size, pitch, format and version are still filled in.
  const bool lost = s->LostNow();
  memory.bits = lost ? nullptr : s->Memory();
  memory.pitch = s->Pitch();
  memory.width = s->Shape().width;
  memory.height = s->Shape().height;
  memory.format = s->Shape().format;
  memory.lost = lost;
  memory.version = s->ContentVersion();
  return true;
}

IDirectDrawSurface7* GetAttachedZBuffer(IDirectDrawSurface7* surface) {
  const Surface* s = Surface::FromInterface(surface);
  return s ? s->ZBuffer() : nullptr;
}

const PALETTEENTRY* GetSurfacePalette(IDirectDrawSurface7* surface) {
  const Surface* s = Surface::FromInterface(surface);
  // Null covers both a surface that is not ours and one with no palette set, so the caller cannot
  // tell the two apart.
  return s && s->SurfacePalette() ? s->SurfacePalette()->Entries() : nullptr;
}

bool SetSurfacePendingWork(IDirectDrawSurface7* surface, void (*run)(void* context), void* context) {
  Surface* s = Surface::FromInterface(surface);
  return s && run && s->SetPendingWork(run, context);
}

void ClearSurfacePendingWork(IDirectDrawSurface7* surface, void* context) {
  // `context` is the key here: the surface compares it with the owner of the work it holds.
  if (Surface* s = Surface::FromInterface(surface)) s->ClearPendingWork(context);
}

void RunSurfacePendingWork(IDirectDrawSurface7* surface) {
  if (Surface* s = Surface::FromInterface(surface)) s->RunPendingWork();
}

bool SetSurfacePresenter(IDirectDrawSurface7* surface, SurfacePresent present, void* context) {
  Surface* s = Surface::FromInterface(surface);
  // `present` is checked here, at registration, so a null one never replaces a presenter already
  // set.
  if (!s || s->Dead() || !present) return false;
  s->SetPresenter(present, context);
  return true;
}

void ClearSurfacePresenter(IDirectDrawSurface7* surface, void* context) {
  if (Surface* s = Surface::FromInterface(surface)) s->ClearPresenter(context);
}

bool SetSurfaceLoss(IDirectDrawSurface7* surface, const SurfaceLoss& loss) {
  Surface* s = Surface::FromInterface(surface);
  // Both callbacks are required, because a loss reported through `lost` ends only after `restored`
  // has told the neighbour that the memory is back.
  if (!s || s->Dead() || !loss.lost || !loss.restored) return false;
  s->SetLoss(loss);
  return true;
}

void ClearSurfaceLoss(IDirectDrawSurface7* surface, void* context) {
  if (Surface* s = Surface::FromInterface(surface)) s->ClearLoss(context);
}

WorkerPool* GetDirectDrawWorkerPool(IDirectDraw7* directDraw) {
  // The cast gives null for a null pointer as well as for another implementation's object, so one
  // test covers both.
  auto* object = dynamic_cast<DirectDrawObject*>(directDraw);
  return object ? object->Pool() : nullptr;
}

HRESULT SetSurfaceBusy(IDirectDrawSurface7* surface, DWORD refusals) {
  Surface* s = Surface::FromInterface(surface);
  if (!s || s->Dead()) return DDERR_INVALIDPARAMS;
  s->SetBusyRefusals(refusals);
  return DD_OK;
}

HRESULT SetDirectDrawCopyThreads(IDirectDraw7* directDraw, unsigned threads) {
  auto* object = dynamic_cast<DirectDrawObject*>(directDraw);
  // 0 is turned away before the pool is touched; 1 is the smallest count that reaches Resize.
  if (!object || threads == 0) return DDERR_INVALIDPARAMS;
  object->Pool()->Resize(threads);
  return DD_OK;
}
