// surface_memory.h: the seam between DirectDraw and its neighbours in the
// platform (the software device, GDI device contexts, the host backends): what
// they may know of a surface beyond the COM interface.
#pragma once

#include <ddraw.h>

#include <cstdint>

#include "host/host_display.h"  // HostNativeWindow

struct SurfaceMemory {
  BYTE* bits;            // first byte of row 0; null while the surface is lost
  LONG pitch;            // bytes from one row to the next
  DWORD width;
  DWORD height;
  DDPIXELFORMAT format;  // RGB, palettised (8-bit) or z-buffer format
  bool lost;             // the display was taken away and not yet restored
  // Moves whenever DirectDraw lets the memory be changed: Unlock after a
  // lock that could write, ReleaseDC, a Blt into it, Flip (for both surfaces,
  // whose memory swaps), Restore (lost or not). A copy of the memory kept elsewhere (the
  // hardware device's textures) is current while the version is the same.
  std::uint64_t version;
};

// Fills `memory` for one of our surfaces; false for anything else (null,
// another implementation's object).
bool GetSurfaceMemory(IDirectDrawSurface7* surface, SurfaceMemory& memory);

// The z-buffer attached to `surface` (AddAttachedSurface), or null. No
// reference is added.
IDirectDrawSurface7* GetAttachedZBuffer(IDirectDrawSurface7* surface);

// The 256 entries of the palette set on a palettised surface, or null.
const PALETTEENTRY* GetSurfacePalette(IDirectDrawSurface7* surface);

// Work a neighbour has put off on a surface's memory (the software device
// keeps a Clear of its target for its next drawing pass). Every DirectDraw call
// that reads or writes the memory runs it first: Lock, GetDC, Blt on either
// side, Flip of the chain, Restore and RestoreAllSurfaces, and the release
// that frees the memory. The hook is forgotten before `run` is called, so
// `run` may use the surface through any call. Work that another context left
// pending is run before it is replaced. False (nothing kept) when the surface
// is not ours, is dead, or is locked or has a device context out: its holder
// may be looking at the memory, so the work has to be done at once.
bool SetSurfacePendingWork(IDirectDrawSurface7* surface, void (*run)(void* context), void* context);

// Forgets the work of `context` (its owner did it itself); another context's
// work stays.
void ClearSurfacePendingWork(IDirectDrawSurface7* surface, void* context);

// Runs and forgets whatever is pending, for a neighbour about to read the
// memory without a DirectDraw call (the device sampling a texture).
void RunSurfacePendingWork(IDirectDrawSurface7* surface);

// A neighbour that can show the back buffer of a flip chain on the screen
// itself, with no copy through memory (the hardware device, whose drawing is
// in OpenGL's framebuffer; a Flip on Direct3D 7's HAL is a swap in video
// memory too). Flip calls `present` with the chain's front and the window
// the host offers (HostDisplay::NativeWindow) before any pending work runs.
// It answers true only when it showed the back buffer's newest contents (no
// other neighbour's work is pending there) and has seen to both surfaces'
// memory: its own work on the back buffer dropped (after a Flip the back
// buffer's contents are undefined), and the front's memory made to read as
// the frame just shown (through pending work of its own). Flip then runs
// no pending work, swaps the memory and tells the host
// (PresentedNatively) instead of presenting. False: nothing changed, and
// Flip goes on as without a presenter: pending work, memory swap, Present.
using SurfacePresent = bool (*)(void* context, IDirectDrawSurface7* front, const HostNativeWindow& window);
// False when the surface is not ours or is dead; one presenter per surface.
bool SetSurfacePresenter(IDirectDrawSurface7* surface, SurfacePresent present, void* context);
// Forgets the presenter of `context`; another context's stays.
void ClearSurfacePresenter(IDirectDrawSurface7* surface, void* context);

// A neighbour whose own copy of a surface can be lost apart from the display
// (the hardware device, whose drawing dies with a reset OpenGL context):
// while `lost` answers true the surface is lost as DirectDraw's own loss
// makes it, for IsLost, Lock, Blt, Flip and GetSurfaceMemory alike, and a
// flip chain is lost whole when either surface is. Restore (and
// RestoreAllSurfaces) calls `restored` once it has given the memory back,
// and the neighbour then answers false until its next loss. `lost` runs
// inside those calls: it may use the surface's seam functions, never its
// COM interface.
struct SurfaceLoss {
  bool (*lost)(void* context);
  void (*restored)(void* context);
  void* context;
};
// False when the surface is not ours or is dead; one loss hook per surface.
bool SetSurfaceLoss(IDirectDrawSurface7* surface, const SurfaceLoss& loss);
// Forgets the loss hook of `context`; another context's stays.
void ClearSurfaceLoss(IDirectDrawSurface7* surface, void* context);

class WorkerPool;

// The threads of the DirectDraw object, or null for anything else. Whatever
// draws for that object's surfaces (the software device) runs on them too, so
// one display has one set of threads and its drawing and copies never compete.
WorkerPool* GetDirectDrawWorkerPool(IDirectDraw7* directDraw);
