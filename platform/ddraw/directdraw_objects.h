// directdraw_objects.h: the classes behind IDirectDraw7, IDirectDrawSurface7,
// IDirectDrawClipper and IDirectDrawPalette, shared by the files of
// platform/ddraw (one file per concept: directdraw_object.cpp, surface.cpp,
// blit.cpp, surface_dc.cpp, clipper.cpp, palette.cpp, surface_memory.cpp).
//
// Lifetimes, as COM has them in DirectDraw 7:
//  - Every surface, clipper and palette made by a DirectDraw object holds one
//    reference to it, so the object outlives them; its final Release restores
//    the desktop mode and leaves exclusive mode.
//  - A surface holds one reference to its attached z-buffer, its clipper and
//    its palette.
//  - A flip chain is one object for lifetime purposes: the front (primary)
//    owns its implicit back buffer and holds the chain's one reference to the
//    DirectDraw object. The back buffer's own count covers only references
//    handed out (GetAttachedSurface, AddRef); when the front goes, the chain
//    goes, and a back buffer still referenced stays behind as a dead object
//    (no memory, every call DDERR_INVALIDOBJECT) until its count reaches zero
//    or the DirectDraw object ends, which frees it. This is what lets the usual
//    "GetAttachedSurface, AddRef, Release once" holder end with a zero count.
//  - The DirectDraw object keeps a list of its surfaces for RestoreAllSurfaces
//    and for the dead back buffers above.
//
// Each DirectDraw object owns a worker pool, one thread per core, started when
// the object is made: Blt splits large copies, conversions and fills over it,
// and hands it to the host with every frame for the copy onto the screen.
//
// Surface loss: every surface is lost when the host takes the display away or
// the display mode changes (the host has one kind of memory and treats it all
// as display memory). A surface remembers the host's loss count and the mode
// change count when it was made or restored; lost = the display is taken now,
// or either count has moved on. Memory stays allocated while lost; Restore
// clears it (memory comes back, contents do not). A neighbour may lose a
// surface too (SurfaceLoss, surface_memory.h); Restore tells it.
#pragma once

#include <ddraw.h>

#include <cstdint>

#include "common/pixel_formats.h"
#include "common/worker_pool.h"
#include "ddraw/surface_memory.h"  // SurfacePresent
#include "host/host_display.h"

class DirectDrawObject;
class Surface;
class Clipper;
class Palette;

// The display as all DirectDraw objects of the process share it.
struct DirectDrawRecord {
  DirectDrawObject* exclusiveOwner;  // holds DDSCL_EXCLUSIVE, or null
  HostMode currentMode;              // the mode set by exclusiveOwner, when modeSet
  bool modeSet;                      // false: the desktop's mode is current
  DWORD modeChanges;                 // display-mode changes so far; each one loses every surface
  std::uint64_t videoBytesInUse;     // bytes of video-memory surfaces, against the host's budget
};
extern DirectDrawRecord theDirectDraw;

// When a surface was last made whole.
struct SurfaceEpoch {
  DWORD lossCount;    // the host's DisplayState().lossCount
  DWORD modeChanges;  // theDirectDraw.modeChanges
};

class DirectDrawObject final : public IDirectDraw7 {
 public:
  DirectDrawObject(HostDisplay* host, unsigned copyThreads) : host_(host), pool_(copyThreads) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2 description) override;
  HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                           DWORD flags) override;
  HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override;
  HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                                          IUnknown* outer) override;  // surface.cpp
  HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper,
                                          IUnknown* outer) override;  // clipper.cpp
  HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                          IUnknown* outer) override;  // palette.cpp
  HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() override;

  HostDisplay* Host() const { return host_; }
  HWND Window() const { return window_; }  // named by SetCooperativeLevel; null before
  WorkerPool* Pool() { return &pool_; }  // for the copies of Blt, Flip and the host's present
  bool Exclusive() const { return theDirectDraw.exclusiveOwner == this; }
  HostMode CurrentMode() const { return theDirectDraw.modeSet ? theDirectDraw.currentMode : host_->DesktopMode(); }
  // A primary made now spans the whole desktop, every monitor, at the normal
  // level while no mode is set, since a window it is clipped to may lie on
  // any monitor; otherwise it is the display mode's.
  bool PrimarySpansDesktop() const { return !Exclusive() && !theDirectDraw.modeSet; }
  HostMode PrimaryMode() const { return PrimarySpansDesktop() ? host_->WholeDesktop() : CurrentMode(); }
  SurfaceEpoch CurrentEpoch() const { return {host_->DisplayState().lossCount, theDirectDraw.modeChanges}; }
  // What TestCooperativeLevel answers while the display is not ours; DD_OK otherwise.
  HRESULT CooperativeError() const;

  void Track(Surface* surface);
  void Untrack(Surface* surface);

 private:
  ~DirectDrawObject();
  void LeaveExclusiveMode();

  ULONG refs_ = 1;
  HostDisplay* host_;
  HWND window_ = nullptr;        // the window named by SetCooperativeLevel
  DWORD level_ = 0;              // the last cooperative level set, 0 before any
  Surface* surfaces_ = nullptr;  // every surface made by this object, linked through Surface::next_
  WorkerPool pool_;              // threads for large copies; the calling thread is one of them
};

// What CreateSurface decided a description asks for.
struct SurfaceShape {
  DWORD caps;  // as GetSurfaceDesc reports them
  DWORD caps2;
  DWORD width;
  DWORD height;
  DDPIXELFORMAT format;
  PixelLayout layout;
  DWORD textureStage;
  bool hasTextureStage;
  bool videoMemory;  // counts against the host's video-memory budget
  bool wholeDesktop;  // a primary spanning every monitor (PrimarySpansDesktop when made)
};

class Surface final : public IDirectDrawSurface7 {
 public:
  // `memory` is pitch x height bytes from new[]; the surface owns it.
  Surface(DirectDrawObject* owner, const SurfaceShape& shape, LONG pitch, BYTE* memory, Surface* chainFront);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) override;
  HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) override;
  HRESULT STDMETHODCALLTYPE Blt(LPRECT destination, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
                                LPDDBLTFX effects) override;                          // blit.cpp
  HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) override;  // blit.cpp
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 description) override;
  HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) override;
  HRESULT STDMETHODCALLTYPE Unlock(LPRECT rect) override;
  HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) override;     // surface_dc.cpp
  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override;  // surface_dc.cpp
  HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
  HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE palette) override;
  HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID* directDraw) override;
  HRESULT STDMETHODCALLTYPE IsLost() override;
  HRESULT STDMETHODCALLTYPE Restore() override;

  // For the rest of platform/ddraw and the seam functions.
  static Surface* FromInterface(IDirectDrawSurface7* surface);  // null for null or foreign objects
  bool Dead() const { return dead_; }
  bool LostNow() const;  // the display's loss, or a neighbour's on this surface or its chain
  bool Busy() const { return locked_ || dc_ != nullptr; }  // locked, or a device context is out
  PixelView View() const;
  const SurfaceShape& Shape() const { return shape_; }
  LONG Pitch() const { return pitch_; }
  BYTE* Memory() const { return memory_; }
  Surface* ZBuffer() const { return zBuffer_; }
  Palette* SurfacePalette() const { return palette_; }
  bool IsPrimary() const { return (shape_.caps & DDSCAPS_PRIMARYSURFACE) != 0; }
  std::uint64_t ContentVersion() const { return version_; }  // surface_memory.h
  void ContentChanged() { ++version_; }
  // DDERR_WASSTILLDRAWING while refusals of the busy hook remain and `wait` is false.
  HRESULT WaitUntilIdle(bool wait);
  void SetBusyRefusals(DWORD refusals) { busyRefusals_ = refusals; }
  // Shows `region` of a primary surface through the host.
  HRESULT PresentRegion(const RECT& region);
  // Called by the DirectDraw object as it ends: frees a dead back buffer.
  void FreeDead();
  // Work a neighbour put off on the memory (surface_memory.h): run by every
  // call that reads or writes it, before anything else.
  bool SetPendingWork(void (*run)(void* context), void* context);
  void ClearPendingWork(void* context);
  void RunPendingWork();
  // The presenter of surface_memory.h, asked by Flip when this is the back buffer.
  void SetPresenter(SurfacePresent present, void* context) { presenter_ = present, presenterContext_ = context; }
  void ClearPresenter(void* context) {
    if (presenterContext_ == context) presenter_ = nullptr, presenterContext_ = nullptr;
  }
  // The neighbour's loss of surface_memory.h.
  void SetLoss(const SurfaceLoss& loss) { loss_ = loss; }
  void ClearLoss(void* context) {
    if (loss_.context == context) loss_ = SurfaceLoss{};
  }

 private:
  friend class DirectDrawObject;
  ~Surface();
  void Destroy();           // count reached zero (or the chain ended): give everything back and delete
  void MakeDead();          // the chain's front ended while this back buffer is still referenced
  void ReleaseResources();  // device context, z-buffer, clipper, palette and memory
  HRESULT RestoreMemory();
  bool DisplayLost() const;     // the host's loss or a mode change since the epoch
  bool NeighbourLost() const;   // this surface's loss hook answers lost
  void TellRestored();          // the loss hooks of the chain, after a Restore

  ULONG refs_;
  DirectDrawObject* owner_;
  SurfaceShape shape_;
  LONG pitch_;
  BYTE* memory_;
  std::size_t bytes_;
  SurfaceEpoch epoch_;
  Surface* chainFront_;            // implicit back buffer: the front that owns it
  Surface* backBuffer_ = nullptr;  // front of a flip chain: its implicit back buffer
  Surface* zBuffer_ = nullptr;     // attached z-buffer, one reference
  Clipper* clipper_ = nullptr;     // one reference
  Palette* palette_ = nullptr;     // one reference
  bool dead_ = false;
  bool locked_ = false;
  RECT lockRect_{};
  bool lockWrites_ = false;  // the lock held was not DDLOCK_READONLY
  std::uint64_t version_ = 1;  // see SurfaceMemory::version
  HDC dc_ = nullptr;  // the device context handed out by GetDC
  DWORD busyRefusals_ = 0;
  void (*pendingRun_)(void* context) = nullptr;
  void* pendingContext_ = nullptr;
  SurfacePresent presenter_ = nullptr;
  void* presenterContext_ = nullptr;
  SurfaceLoss loss_ = {};
  Surface* next_ = nullptr;  // the owner's list
  Surface* previous_ = nullptr;
};

class Clipper final : public IDirectDrawClipper {
 public:
  explicit Clipper(DirectDrawObject* owner) : owner_(owner) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE SetHWnd(DWORD flags, HWND window) override;

  static Clipper* FromInterface(IDirectDrawClipper* clipper);
  // The visible part of the window in screen pixels; DDERR_NOCLIPLIST when
  // no window is set or the host does not know it.
  HRESULT ClipRect(RECT& screenRect) const;

 private:
  ~Clipper() = default;
  ULONG refs_ = 1;
  DirectDrawObject* owner_;
  HWND window_ = nullptr;
};

class Palette final : public IDirectDrawPalette {
 public:
  Palette(DirectDrawObject* owner, DWORD caps, const PALETTEENTRY* entries);
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) override;

  static Palette* FromInterface(IDirectDrawPalette* palette);
  const PALETTEENTRY* Entries() const { return entries_; }
  const DWORD* Argb() const { return argb_; }  // the entries as 0xAARRGGBB for the converter

 private:
  ~Palette() = default;
  ULONG refs_ = 1;
  DirectDrawObject* owner_;
  PALETTEENTRY entries_[256];
  DWORD argb_[256];
};
