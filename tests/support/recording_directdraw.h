// recording_directdraw.h: a DirectDraw 7 with its Direct3D 7 that writes down
// every call made on it, one line of text per call in call order, and fails
// whichever calls a test names. One RecordingDirectDraw holds the script, the
// record and every object it handed out; objects count their references but
// live as long as it does, so tests read the counts after the last Release.
//
// A test program reaches it through DirectDrawCreateEx: the program defines
// that entry point itself (it then never links the platform's) and hands the
// call to theRecordingDirectDraw->Create.
//
// The lines, for example:
//   DirectDrawCreateEx driver null iid IDirectDraw7 outer null
//   dd.SetCooperativeLevel window 0x813
//   dd.SetDisplayMode 800x600x32 rate 75 flags 0
//   dd.CreateSurface primary flags 0x21 caps 0x2218 backbuffers 1
//   primary.GetAttachedSurface caps 0x4 0x0 0x0 0x0
//   d3d.CreateDevice HAL target back
//   device.SetViewport 0,0 800x600 z 0..1
// Handles print as the names tests give them (NameWindow), else in hex.
//
// Not here: pixels. Nothing is drawn, blitted or flipped for real; devices
// are NullDevices that also record GetCaps, SetViewport, SetRenderTarget,
// LightEnable, AddRef and Release.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <initializer_list>
#include <utility>
#include <vector>

#include "directdraw_double_bases.h"
#include "null_device.h"

// Stands in for DirectDraw by turning each call into a line of text, looking that line up in the
// scripted failures, and only then carrying out the call's effect on plain bookkeeping objects.
// Control enters at Create, which makes a DirectDraw; that makes surfaces, clippers and a
// Direct3D, which in turn makes devices. The objects share one RecordingDirectDraw through world_,
// and it owns them in deques, so it must outlive each pointer it handed out. Set failures and
// window names before the calls they should affect, because both are consulted while a call is
// being recorded.
class RecordingDirectDraw;

namespace recording_directdraw {

// Upper-case digits without leading zeros, so 0x00000813 becomes "0x813"; expected lines and Fail
// prefixes have to be written the same way.
inline std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", unsigned(value));
  return text;
}

// Pieces joined by appending; GCC 12 warns falsely (-Wrestrict) about some
// literal + std::string chains.
inline std::string Cat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  // The views may point into temporaries such as a std::to_string result. These live until the end
  // of the caller's full expression, and the text is copied out before then.
  for (std::string_view p : pieces) text.append(p);
  return text;
}

// Gives the name that stands in the recorded line, so a Fail prefix can single out one device
// kind, such as "d3d.CreateDevice TnLHal", and let another succeed.
inline std::string DeviceName(const GUID& id) {
  if (id == IID_IDirect3DHALDevice) return "HAL";
  if (id == IID_IDirect3DTnLHalDevice) return "TnLHal";
  if (id == IID_IDirect3DRGBDevice) return "RGB";
  return "unknown-device";
}

// Reference counting shared by every fake object: AddRef and Release made by
// the code under test are recorded; the fakes' own bookkeeping is not.
class Counted {
 public:
  // The name is the start of each line the object records, and it is what StillReferenced reports.
  Counted(RecordingDirectDraw* world, std::string name) : world_(world), name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  ULONG References() const { return references_; }
  ULONG CountedAddRef();
  ULONG CountedRelease();
  // Takes a reference on behalf of another fake or of a caller being handed the object; unlike
  // CountedAddRef it writes no line.
  void Hold() { ++references_; }
  void Drop() {
    // The test for zero comes first because the count is unsigned and would wrap. Gone runs just
    // on the step from 1 to 0.
    if (references_ > 0 && --references_ == 0) Gone();
  }

 protected:
  // Called when the count reaches zero, to give up references held on other objects. The object
  // itself is not destroyed and can be held again later, as a back buffer is.
  virtual void Gone() {}
  // Protected, so nobody can delete a fake through a Counted pointer; the deques own the storage.
  virtual ~Counted() = default;
  RecordingDirectDraw* world_;
  std::string name_;
  // Starts at 1, the reference that belongs to whoever receives the new object.
  ULONG references_ = 1;
};

}  // namespace recording_directdraw

// The script and the record, and the objects made from them.
class RecordingDirectDraw {
 public:
  // What the "display" and the "device" are like.
  DWORD desktopWidth = 1024;
  DWORD desktopHeight = 768;
  DWORD desktopBits = 32;                  // GetDisplayMode's depth
  DWORD rasterCaps = 0;                    // the device's dpcTriCaps.dwRasterCaps
  std::vector<DWORD> zBufferDepths{16, 32};  // EnumZBufferFormats offers these, in this order

  // Every call whose line starts with `prefix` answers `code` (the first
  // matching rule wins); it is still recorded, and creates nothing.
  void Fail(std::string prefix, HRESULT code) { failures_.emplace_back(std::move(prefix), code); }
  // Names are looked up when a line is written, so lines already recorded keep the hex form.
  void NameWindow(HWND window, std::string name) { windowNames_[window] = std::move(name); }

  // A test can note calls.size() before a step and pass it as `from` below to look at just that
  // step's lines.
  std::vector<std::string> calls;  // the record

  // Lines from `from` on whose text starts with one of `prefixes`.
  std::vector<std::string> CallsStartingWith(std::vector<std::string> prefixes, std::size_t from = 0) const {
    std::vector<std::string> picked;
    for (std::size_t i = from; i < calls.size(); ++i) {
      for (const std::string& p : prefixes) {
        if (calls[i].compare(0, p.size(), p) == 0) {
          picked.push_back(calls[i]);
          // Stops at the first matching prefix, so a line that fits two prefixes is picked once.
          break;
        }
      }
    }
    return picked;
  }

  // Names of the objects still referenced, for "everything was released".
  std::vector<std::string> StillReferenced() const;

  // DirectDrawCreateEx of the test program.
  HRESULT Create(GUID* driver, LPVOID* directDraw, REFIID iid, IUnknown* outer);

  // For the fakes.
  HRESULT Call(const std::string& line) {
    // Recorded before the rules are consulted, so a call that is made to fail still shows up in
    // the record.
    calls.push_back(line);
    // Rules are tried in the order they were added, so a narrow one must be added before a broad
    // one. "dd.CreateSurface primary" fails just the primary; "dd.CreateSurface" after it catches
    // the z and back surfaces too.
    for (const auto& [prefix, code] : failures_) {
      if (line.compare(0, prefix.size(), prefix) == 0) return code;
    }
    return S_OK;
  }
  std::string WindowName(HWND window) const {
    if (!window) return "null";
    auto found = windowNames_.find(window);
    // An unnamed handle is cut to its low 32 bits for printing. Its value can differ between runs,
    // so name a window whose line a test compares.
    return found != windowNames_.end() ? found->second : recording_directdraw::Hex(DWORD(reinterpret_cast<std::uintptr_t>(window)));
  }
  class Surface;
  class Clipper;
  class Direct3D;
  class Device;
  class DirectDraw;
  Surface* NewSurface(const std::string& name, const DDSURFACEDESC2& description);
  Clipper* NewClipper();
  Direct3D* NewDirect3D();
  Device* NewDevice(Surface* target);

  // Deques, because emplace_back leaves existing elements where they are; the raw pointers given
  // to the code under test stay valid as more objects are made.
  std::deque<DirectDraw> directDraws;
  std::deque<Surface> surfaces;
  std::deque<Clipper> clippers;
  std::deque<Direct3D> direct3Ds;
  std::deque<Device> devices;

 private:
  // Rules are only appended. A rule stays in force for the rest of this object's life, so a call
  // cannot fail once and then recover by it.
  std::vector<std::pair<std::string, HRESULT>> failures_;
  std::map<HWND, std::string> windowNames_;
};

// Null until a test points it at an instance; nothing in this header sets it. Being inline, it is
// one variable shared by all source files that include the header.
inline RecordingDirectDraw* theRecordingDirectDraw = nullptr;  // what the test program's DirectDrawCreateEx uses

inline ULONG recording_directdraw::Counted::CountedAddRef() {
  // The result of Call is ignored: a Fail rule that matches an AddRef or Release line changes
  // neither the count nor the return value.
  world_->Call(name_ + ".AddRef");
  return ++references_;
}

inline ULONG recording_directdraw::Counted::CountedRelease() {
  world_->Call(name_ + ".Release");
  // A Release too many is still in the record, but the count stays at 0 instead of wrapping round.
  if (references_ == 0) return 0;
  const ULONG count = --references_;
  if (count == 0) Gone();
  return count;
}

// Keeps no window and no clip list; its state is the name and the reference count.
class RecordingDirectDraw::Clipper final : public DirectDrawClipperDouble, public recording_directdraw::Counted {
 public:
  explicit Clipper(RecordingDirectDraw* world) : Counted(world, "clipper") {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    // No line is recorded and no reference is added for a refused query.
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return CountedAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return CountedRelease(); }
  HRESULT STDMETHODCALLTYPE SetHWnd(DWORD flags, HWND window) override {
    return world_->Call("clipper.SetHWnd flags " + recording_directdraw::Hex(flags) + " window " +
                        world_->WindowName(window));
  }
};

// A surface without pixels: a description, links to attached objects and a count. The pointers
// that its methods receive are cast straight to Surface or Clipper, so they must come from this
// same fake.
class RecordingDirectDraw::Surface final : public DirectDrawSurface7Double, public recording_directdraw::Counted {
 public:
  Surface(RecordingDirectDraw* world, std::string name, const DDSURFACEDESC2& description)
      : Counted(world, std::move(name)), description(description) {}

  // What GetSurfaceDesc hands back, fixed when the surface is made; a later SetDisplayMode does
  // not alter it.
  DDSURFACEDESC2 description;
  Surface* chainBack = nullptr;  // a flip chain's back buffer: it counts only the references handed out
  Clipper* clipper = nullptr;    // one reference held
  Surface* attachedZ = nullptr;  // one reference held

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return CountedAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return CountedRelease(); }

  HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) override {
    auto* z = static_cast<Surface*>(surface);
    const HRESULT result = world_->Call(name_ + ".AddAttachedSurface " + (z ? z->Name() : "null"));
    if (FAILED(result)) return result;
    // The surface takes its own reference, so a caller may release its z buffer right after
    // attaching it: the count goes 1, 2, then 1, and reaches 0 when Gone drops the last one.
    z->Hold();
    attachedZ = z;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) override {
    using recording_directdraw::Hex;
    *surface = nullptr;
    const HRESULT result = world_->Call(name_ + ".GetAttachedSurface caps " + Hex(caps->dwCaps) + " " +
                                        Hex(caps->dwCaps2) + " " + Hex(caps->dwCaps3) + " " + Hex(caps->dwCaps4));
    if (FAILED(result)) return result;
    // Compares the whole caps word, so the request must be exactly DDSCAPS_BACKBUFFER; an extra
    // bit gives DDERR_NOTFOUND. So does a surface made without a flip chain.
    if (!chainBack || caps->dwCaps != DDSCAPS_BACKBUFFER) return DDERR_NOTFOUND;
    // The caller owns this reference and must release it. No AddRef line appears for it.
    chainBack->Hold();
    *surface = chainBack;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Blt(LPRECT destination, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
                                LPDDBLTFX effects) override {
    // The line tells whether an effects block was passed, not what is in it.
    std::string line = name_ + ".Blt dest " + RectText(destination) + " source " +
                       (source ? static_cast<Surface*>(source)->Name() : "null") + " rect " + RectText(sourceRect) +
                       " flags " + recording_directdraw::Hex(flags) + " fx " + (effects ? "set" : "null");
    return world_->Call(line);
  }
  HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) override {
    return world_->Call(name_ + ".Flip target " + (target ? static_cast<Surface*>(target)->Name() : "null") +
                        " flags " + recording_directdraw::Hex(flags));
  }
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 out) override {
    const HRESULT result = world_->Call(name_ + ".GetSurfaceDesc");
    if (FAILED(result)) return result;
    // The caller must fill in dwSize before the call, as DirectDraw demands; the check comes after
    // recording, so the line is there either way.
    if (out->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    *out = description;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Lock(LPRECT, LPDDSURFACEDESC2, DWORD, HANDLE) override { return Unexpected("Lock"); }
  HRESULT STDMETHODCALLTYPE Unlock(LPRECT) override { return Unexpected("Unlock"); }
  HRESULT STDMETHODCALLTYPE GetDC(HDC*) override { return Unexpected("GetDC"); }
  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return Unexpected("ReleaseDC"); }
  HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER newClipper) override {
    auto* c = static_cast<Clipper*>(newClipper);
    const HRESULT result = world_->Call(name_ + ".SetClipper " + (c ? c->Name() : "null"));
    if (FAILED(result)) return result;
    // Hold before Drop, so that setting the clipper already in place goes from 1 to 2 and back to
    // 1 without touching zero. A null clipper just detaches the old one.
    if (c) c->Hold();
    if (clipper) clipper->Drop();
    clipper = c;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override { return Unexpected("SetPalette"); }
  HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID*) override { return Unexpected("GetDDInterface"); }
  // Answers S_OK unless a rule says otherwise; a test plays a lost surface with Fail and
  // DDERR_SURFACELOST.
  HRESULT STDMETHODCALLTYPE IsLost() override { return world_->Call(name_ + ".IsLost"); }
  HRESULT STDMETHODCALLTYPE Restore() override { return world_->Call(name_ + ".Restore"); }

 private:
  // Prints left, top, right, bottom, not a width and height. "null" means no rectangle was given,
  // which for Blt stands for the whole surface.
  static std::string RectText(const RECT* r) {
    if (!r) return "null";
    return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
           std::to_string(r->bottom);
  }
  HRESULT Unexpected(const char* method) {
    // The remark becomes part of the line, so a test that compares the record shows the stray
    // call. The answer is DDERR_UNSUPPORTED whatever the Fail rules say.
    world_->Call(name_ + "." + method + " (not expected of the framework)");
    return DDERR_UNSUPPORTED;
  }
  // As DirectDraw does: the last release of a surface gives up what is
  // attached to it, and a flip chain's implicit back buffer goes with its
  // primary (whatever references to it are still around).
  void Gone() override {
    // The pointer is cleared before the Drop, so if Gone runs again it finds nothing left to give
    // up twice.
    if (clipper) std::exchange(clipper, nullptr)->Drop();
    if (attachedZ) std::exchange(attachedZ, nullptr)->Drop();
    if (chainBack) {
      Surface* back = std::exchange(chainBack, nullptr);
      // The back buffer's own count is left alone: a reference the caller forgot still shows in
      // StillReferenced after the primary is gone, while the z buffer attached to it is let go
      // here.
      if (back->attachedZ) std::exchange(back->attachedZ, nullptr)->Drop();
    }
  }
};

// Overrides just the device calls that matter to setting up and tearing down; the remaining ones
// are inherited from NullDevice and leave no line.
class RecordingDirectDraw::Device final : public NullDevice, public recording_directdraw::Counted {
 public:
  Device(RecordingDirectDraw* world, Surface* target) : Counted(world, "device"), target(target) {}
  Surface* target;  // not referenced: the fake never reads it after its owner let it go

  ULONG STDMETHODCALLTYPE AddRef() override { return CountedAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return CountedRelease(); }
  HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 description) override {
    const HRESULT result = world_->Call("device.GetCaps");
    if (FAILED(result)) return result;
    *description = D3DDEVICEDESC7{};
    // The one field a test controls; the rest of the description has just been zeroed.
    description->dpcTriCaps.dwRasterCaps = world_->rasterCaps;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7 v) override {
    char text[128];
    // %g drops trailing zeros, so a depth range of 0.0 to 1.0 prints as "z 0..1".
    std::snprintf(text, sizeof text, "device.SetViewport %u,%u %ux%u z %g..%g", unsigned(v->dwX), unsigned(v->dwY),
                  unsigned(v->dwWidth), unsigned(v->dwHeight), double(v->dvMinZ), double(v->dvMaxZ));
    return world_->Call(text);
  }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7 surface, DWORD flags) override {
    return world_->Call("device.SetRenderTarget " + (surface ? static_cast<Surface*>(surface)->Name() : "null") +
                        " flags " + recording_directdraw::Hex(flags));
  }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, BOOL enable) override {
    return world_->Call("device.LightEnable " + std::to_string(index) + " " + std::to_string(enable));
  }
};

// Reached through DirectDraw's QueryInterface. It has its own reference count, separate from that
// of the DirectDraw object that made it.
class RecordingDirectDraw::Direct3D final : public Direct3D7Double, public recording_directdraw::Counted {
 public:
  explicit Direct3D(RecordingDirectDraw* world) : Counted(world, "d3d") {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return CountedAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return CountedRelease(); }
  HRESULT STDMETHODCALLTYPE CreateDevice(REFCLSID kind, LPDIRECTDRAWSURFACE7 target,
                                         LPDIRECT3DDEVICE7* device) override {
    *device = nullptr;
    auto* surface = static_cast<Surface*>(target);
    // The output was set to null first, so a scripted failure leaves the caller with a null device
    // and no new entry in devices.
    const HRESULT result = world_->Call("d3d.CreateDevice " + recording_directdraw::DeviceName(kind) + " target " +
                                        (surface ? surface->Name() : "null"));
    if (FAILED(result)) return result;
    *device = world_->NewDevice(surface);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumZBufferFormats(REFCLSID kind, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                               LPVOID context) override {
    const HRESULT result = world_->Call("d3d.EnumZBufferFormats " + recording_directdraw::DeviceName(kind));
    if (FAILED(result)) return result;
    // Follows the order of zBufferDepths, so a test can check which format the callback picks when
    // several are offered. An empty list returns S_OK without one callback.
    for (DWORD depth : world_->zBufferDepths) {
      DDPIXELFORMAT format{};
      format.dwSize = sizeof format;
      format.dwFlags = DDPF_ZBUFFER;
      format.dwZBufferBitDepth = depth;
      // A mask with `depth` low bits set: 16 gives 0xFFFF and 24 gives 0xFFFFFF. Depth 32 is
      // handled apart because shifting a 32-bit value by 32 is undefined.
      format.dwZBitMask = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
      // The format is a local that is gone after this turn, so the callback must copy what it
      // wants to keep. Any result other than DDENUMRET_CANCEL goes on to the next depth.
      if (callback(&format, context) == DDENUMRET_CANCEL) break;
    }
    return S_OK;
  }
};

// Remembers the display mode that was set and builds surface descriptions from it, so sizes and
// depths reported later agree with the SetDisplayMode call.
class RecordingDirectDraw::DirectDraw final : public DirectDraw7Double, public recording_directdraw::Counted {
 public:
  explicit DirectDraw(RecordingDirectDraw* world) : Counted(world, "dd") {}
  DWORD modeWidth = 0, modeHeight = 0, modeBits = 0;  // 0: the desktop's

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    const bool direct3D = iid == IID_IDirect3D7;
    const HRESULT result = world_->Call(std::string("dd.QueryInterface ") + (direct3D ? "IDirect3D7" : "other"));
    if (FAILED(result)) return result;
    // A refused interface comes after recording, so the line says "other". Each successful query
    // makes another Direct3D, starting with one reference for the caller.
    if (!direct3D) return E_NOINTERFACE;
    *object = static_cast<IDirect3D7*>(world_->NewDirect3D());
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return CountedAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return CountedRelease(); }

  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
    return world_->Call("dd.SetCooperativeLevel " + world_->WindowName(window) + " " + recording_directdraw::Hex(flags));
  }
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return world_->Call("dd.TestCooperativeLevel"); }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2 out) override {
    const HRESULT result = world_->Call("dd.GetDisplayMode");
    if (FAILED(result)) return result;
    if (out->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    *out = ColourDescription(Width(), Height(), Bits());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD rate, DWORD flags) override {
    const HRESULT result =
        world_->Call("dd.SetDisplayMode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                     std::to_string(bits) + " rate " + std::to_string(rate) + " flags " + recording_directdraw::Hex(flags));
    if (FAILED(result)) return result;
    // Reached only on success: a failed mode change leaves the earlier mode in place for
    // GetDisplayMode and for new surfaces.
    modeWidth = width;
    modeHeight = height;
    modeBits = bits;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override { return world_->Call("dd.RestoreDisplayMode"); }
  HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 d, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override {
    using recording_directdraw::Hex;
    *surface = nullptr;
    const DWORD caps = d->ddsCaps.dwCaps;
    // The primary bit is tested first, then the z bit; whatever has neither counts as "back",
    // including a plain offscreen surface.
    std::string kind = (caps & DDSCAPS_PRIMARYSURFACE) ? "primary" : (caps & DDSCAPS_ZBUFFER) ? "z" : "back";
    std::string line = "dd.CreateSurface " + kind + " flags " + Hex(d->dwFlags) + " caps " + Hex(caps);
    using recording_directdraw::Cat;
    // Optional parts are printed only if their flag is set, since without it the caller need not
    // have filled in the field. The height goes by the width's flag.
    if (d->dwFlags & DDSD_BACKBUFFERCOUNT) line += Cat({" backbuffers ", std::to_string(d->dwBackBufferCount)});
    if (d->dwFlags & DDSD_WIDTH) line += Cat({" ", std::to_string(d->dwWidth), "x", std::to_string(d->dwHeight)});
    if (d->dwFlags & DDSD_PIXELFORMAT) line += Cat({" depth ", std::to_string(d->ddpfPixelFormat.dwZBufferBitDepth)});
    if (outer) line += " outer set";
    const HRESULT result = world_->Call(line);
    if (FAILED(result)) return result;
    if (d->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;

    DDSURFACEDESC2 made = *d;
    // A z buffer keeps the request as its description, including the pixel format asked for, and
    // is only marked as having a pitch.
    if (kind == "z") {
      made.dwFlags |= DDSD_PITCH;
    } else if (kind == "primary") {
      // A primary takes its size and depth from the current mode, not from the request.
      made = ColourDescription(Width(), Height(), Bits());
      made.ddsCaps.dwCaps = caps;
    } else {
      // The size is the caller's but the depth is the display's; a pixel format in the request is
      // not used.
      made = ColourDescription(d->dwWidth, d->dwHeight, Bits());
      made.ddsCaps.dwCaps = caps;
    }
    Surface* created = world_->NewSurface(kind, made);
    // A flipping primary gets one back buffer here, whatever back buffer count was asked for.
    if (kind == "primary" && (caps & DDSCAPS_FLIP)) {
      DDSURFACEDESC2 back = made;
      // With caps 0x2218, clearing the primary bit 0x200 and adding the back buffer bit 0x4 gives
      // 0x201C.
      back.ddsCaps.dwCaps = (caps & ~DDSCAPS_PRIMARYSURFACE) | DDSCAPS_BACKBUFFER;
      created->chainBack = world_->NewSurface("back", back);
      // Takes the count from 1 to 0, so a chain whose back buffer was not asked for does not look
      // like a leak. The first GetAttachedSurface brings it to 1.
      created->chainBack->Drop();  // counts only the references handed out
    }
    *surface = created;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown*) override {
    *clipper = nullptr;
    const HRESULT result = world_->Call("dd.CreateClipper flags " + recording_directdraw::Hex(flags));
    if (FAILED(result)) return result;
    *clipper = world_->NewClipper();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE* palette, IUnknown*) override {
    *palette = nullptr;
    // The result of Call is dropped, so no Fail rule can change the answer.
    world_->Call("dd.CreatePalette (not expected of the framework)");
    return DDERR_UNSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() override { return world_->Call("dd.RestoreAllSurfaces"); }

 private:
  // Each of the three falls back on its own, so a zero passed to SetDisplayMode for one value
  // keeps the desktop's for that value.
  DWORD Width() const { return modeWidth ? modeWidth : world_->desktopWidth; }
  DWORD Height() const { return modeHeight ? modeHeight : world_->desktopHeight; }
  DWORD Bits() const { return modeBits ? modeBits : world_->desktopBits; }

  static DDSURFACEDESC2 ColourDescription(DWORD width, DWORD height, DWORD bits) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    d.dwWidth = width;
    d.dwHeight = height;
    // Rows are packed without padding: 800 pixels at 32 bits give 3200 bytes, at 16 bits 1600.
    d.lPitch = LONG(width * (bits / 8));
    d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    // At 8 bits or fewer the surface is palettised and its colour masks stay 0.
    d.ddpfPixelFormat.dwFlags = bits <= 8 ? DDPF_RGB | DDPF_PALETTEINDEXED8 : DDPF_RGB;
    d.ddpfPixelFormat.dwRGBBitCount = bits;
    if (bits == 16) {
      // The 5-6-5 layout: five bits of red, six of green, five of blue.
      d.ddpfPixelFormat.dwRBitMask = 0xF800;
      d.ddpfPixelFormat.dwGBitMask = 0x07E0;
      d.ddpfPixelFormat.dwBBitMask = 0x001F;
    } else if (bits > 16) {
      // The same masks serve 24 and 32 bits; no alpha mask is set.
      d.ddpfPixelFormat.dwRBitMask = 0xFF0000;
      d.ddpfPixelFormat.dwGBitMask = 0x00FF00;
      d.ddpfPixelFormat.dwBBitMask = 0x0000FF;
    }
    return d;
  }
};

// The factories are defined down here because emplace_back needs the complete class, which was
// only declared at the top. The new object's address stays good for as long as this
// RecordingDirectDraw lives.
inline RecordingDirectDraw::Surface* RecordingDirectDraw::NewSurface(const std::string& name,
                                                                     const DDSURFACEDESC2& description) {
  return &surfaces.emplace_back(this, name, description);
}
inline RecordingDirectDraw::Clipper* RecordingDirectDraw::NewClipper() { return &clippers.emplace_back(this); }
inline RecordingDirectDraw::Direct3D* RecordingDirectDraw::NewDirect3D() { return &direct3Ds.emplace_back(this); }
inline RecordingDirectDraw::Device* RecordingDirectDraw::NewDevice(Surface* target) {
  return &devices.emplace_back(this, target);
}

// The first call of a session. The output is nulled before the rules are consulted, so a scripted
// failure leaves null and makes no DirectDraw.
inline HRESULT RecordingDirectDraw::Create(GUID* driver, LPVOID* directDraw, REFIID iid, IUnknown* outer) {
  *directDraw = nullptr;
  std::string line = std::string("DirectDrawCreateEx driver ") + (driver ? "set" : "null") + " iid " +
                     (iid == IID_IDirectDraw7 ? "IDirectDraw7" : "other") + " outer " + (outer ? "set" : "null");
  const HRESULT result = Call(line);
  if (FAILED(result)) return result;
  *directDraw = static_cast<IDirectDraw7*>(&directDraws.emplace_back(this));
  return S_OK;
}

// An empty result means that all counts are back to 0. Entries such as "back 1" are grouped by
// kind of object, then in creation order, which is not the order in which references were taken.
inline std::vector<std::string> RecordingDirectDraw::StillReferenced() const {
  std::vector<std::string> held;
  auto note = [&held](const recording_directdraw::Counted& object) {
    // Released objects are still in the deques, so the count and not their presence decides.
    if (object.References() != 0) held.push_back(object.Name() + " " + std::to_string(object.References()));
  };
  for (const auto& o : directDraws) note(o);
  for (const auto& o : surfaces) note(o);
  for (const auto& o : clippers) note(o);
  for (const auto& o : direct3Ds) note(o);
  for (const auto& o : devices) note(o);
  return held;
}
