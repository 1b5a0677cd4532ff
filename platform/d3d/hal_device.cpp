// hal_device.cpp: the COM face of the hardware device: the argument checks
// and state storing it shares with the software device (device_face.h), Clear and
// drawing done by OpenGL into the target's framebuffer (hal_targets.h), the
// pending-work hooks that put what was drawn into the surfaces' memory
// before anybody else reads or writes it, and the presenter that shows a
// flip chain's back buffer on its window with no read-back at all.
//
// A Flip through the presenter (where the host offers the window, and the
// swap is wanted: GlSwapPresentsWanted, by default on hardware only): the
// framebuffer is drawn onto the window and swapped (PresentGlFramebuffer);
// then its colour texture and the "shown" texture change places, as the two
// surfaces' memory does. The shown texture holds the frame on the screen
// and is the front's: a pending-work hook on the front reads it into the
// front's memory should anybody look (Lock, GetDC, Blt from it), so the
// front reads as the frame shown. The back buffer's hook is dropped and its
// texture holds the frame before: after a Flip its contents are undefined,
// as Direct3D 7 has them, and a drawing that does not clear all of it starts
// from the back buffer's memory (the frame shown two flips ago, or older).
//
// A reset of the OpenGL context (GL robustness) loses the target's chain
// the way DirectDraw's own loss does, through a loss hook on the target and
// its z-buffer (surface_memory.h): the saver's present answers
// DDERR_SURFACELOST and it restores its surfaces; the next call then renews
// the process's context (RenewGlContext) and makes the device's objects again
// on it, the textures going up again from their surfaces' memory.
//
// The decisions of what to draw are the software device's own: the vertex
// block (BuildVertexTransforms / BuildVertexLighting) and the raster block
// (BuildRasterBlock) are made by the same functions, and the shaders
// (hal_shaders.h) compute what ProcessVertex and the span loops do.
//
// Index:
//   [SECTION] Device record
//   [SECTION] Creation and lifetime
//   [SECTION] Description and targets
//   [SECTION] Framebuffer and hooks
//   [SECTION] Scenes and Clear
//   [SECTION] Transforms, material and lights
//   [SECTION] Render and texture-stage state
//   [SECTION] Drawing
#include "d3d/hal_device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <new>
#include <vector>

#include "d3d/device_face.h"
#include "d3d/hal_errors.h"
#include "d3d/hal_shaders.h"
#include "d3d/hal_targets.h"
#include "d3d/hal_textures.h"
#include "d3d/output_merge.h"
#include "d3d/render_state.h"
#include "d3d/setup.h"
#include "d3d/texture_sampler.h"
#include "d3d/vertex_processing.h"
#include "gl/gl_context.h"
#include "host/host_display.h"

namespace {

constexpr DWORD MaxTextureSize = 4096;

DDPIXELFORMAT Depth(DWORD bits, DWORD mask) {
  DDPIXELFORMAT f = {};
  f.dwSize = sizeof(DDPIXELFORMAT);
  f.dwFlags = DDPF_ZBUFFER;
  f.dwZBufferBitDepth = bits;
  f.dwZBitMask = mask;
  return f;
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  if (type == D3DPT_TRIANGLESTRIP) return GL_TRIANGLE_STRIP;
  if (type == D3DPT_TRIANGLEFAN) return GL_TRIANGLE_FAN;
  return GL_TRIANGLES;
}

class HalDevice;

enum class HalPlaneKind { Colour, Depth, Shown };

// What a surface's pending-work hook is handed: which plane to read back.
struct HalHook {
  HalDevice* device;
  HalPlaneKind plane;
};

// [SECTION] Device record
class HalDevice final : public IDirect3DDevice7 {
 public:
  HalDevice(IDirect3D7* parent, const SurfaceAccess& access, GlContext* context, const GUID& kind)
      : access_(access), context_(context), kind_(kind), textures_(access) {
    parent_ = parent;
    if (parent_) parent_->AddRef();
  }

  HRESULT Initialise(IDirectDrawSurface7* target);
  void ReadBack(HalPlaneKind plane);
  bool Present(IDirectDrawSurface7* front, const HostNativeWindow& window);

  QUORVELLAN_DEVICE7_METHODS;  // IUnknown and IDirect3DDevice7

 private:
  ~HalDevice();
  HRESULT CheckTarget(IDirectDrawSurface7* target, IDirectDrawSurface7*& zBuffer, SurfaceMemory& memory) const;
  HRESULT MakeGlObjects();
  void DeleteGlObjects();
  HRESULT UseTarget(IDirectDrawSurface7* target, IDirectDrawSurface7* zBuffer);
  void ReadBackAll();
  void ForgetHooks();
  bool PrepareShown(IDirectDrawSurface7* front);
  void Drew(bool colour, bool depth);
  HRESULT PrepareTarget(bool colourOverwritten, bool depthOverwritten);
  HRESULT CheckContext();
  HRESULT Rebuild();
  bool NoticeLoss();
  void ForgetGlObjects();
  void WatchLoss(IDirectDrawSurface7* surface);
  void UnwatchLoss(IDirectDrawSurface7* surface);
  void StateChanged() { ++lightingSerial_; }

 public:
  // The loss hooks (surface_memory.h) on the target and its z-buffer.
  bool SurfacesLost() { return NoticeLoss() && !restored_; }
  void SurfacesRestored() { restored_ = contextLost_; }

 private:
  ULONG references_ = 1;
  IDirect3D7* parent_ = nullptr;  // referenced
  SurfaceAccess access_;
  GlContext* context_;
  GUID kind_;  // IID_IDirect3DHALDevice or IID_IDirect3DTnLHalDevice, as created
  IDirectDrawSurface7* target_ = nullptr;   // referenced
  IDirectDrawSurface7* zBuffer_ = nullptr;  // referenced; null without one
  DeviceFace face_;  // the state, lights, stage textures and scene the face keeps (device_face.h)
  // Bumped by changes the lighting uniforms depend on; they are set again when it moved.
  std::uint64_t lightingSerial_ = 1, lightingSent_ = 0;

  // OpenGL's side.
  HalProgram program_ = {};
  bool clipControl_ = false;  // Direct3D's clip conventions are set (hal_shaders.cpp)
  bool contextLost_ = false;  // the context was reset: every GL object is gone
  bool restored_ = false;     // and the target was restored since: the next call rebuilds
  std::uint64_t lostAtVersion_ = 0;  // the target's content version then; Restore moves it
  unsigned long generation_ = 0;     // GlContextGeneration the GL objects were made in
  GLuint vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  HalTarget framebuffer_ = {};
  HalTextures textures_;
  HalTarget shown_ = {};  // the frame last presented, the chain's front's (colour only); made by the first
  HalHook colourHook_{this, HalPlaneKind::Colour}, depthHook_{this, HalPlaneKind::Depth};
  HalHook shownHook_{this, HalPlaneKind::Shown};
  bool colourHookSet_ = false, depthHookSet_ = false, shownHookSet_ = false;
  std::vector<WORD> fanList_;  // a flat-shaded fan as a triangle list, reused
  VertexTransforms transforms_ = {};
  VertexLighting lighting_ = {};
  RasterBlock raster_ = {};
};

void RunHook(void* context) {
  const HalHook* hook = static_cast<const HalHook*>(context);
  hook->device->ReadBack(hook->plane);
}

bool PresentHook(void* context, IDirectDrawSurface7* front, const HostNativeWindow& window) {
  return static_cast<HalDevice*>(context)->Present(front, window);
}

bool LostHook(void* context) { return static_cast<HalDevice*>(context)->SurfacesLost(); }

void RestoredHook(void* context) { static_cast<HalDevice*>(context)->SurfacesRestored(); }

// [SECTION] Creation and lifetime
HRESULT HalDevice::CheckTarget(IDirectDrawSurface7* target, IDirectDrawSurface7*& zBuffer,
                               SurfaceMemory& memory) const {
  return CheckRenderTarget(access_, &IsHalDepthFormat, target, zBuffer, memory);  // the formats the framebuffer mirrors
}

HRESULT HalDevice::MakeGlObjects() {
  if (!BuildHalProgram(program_)) return D3DERR_INVALID_DEVICE;
  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  const GLsizei stride = sizeof(D3DVERTEX);
  glEnableVertexAttribArray(HalPositionAttribute);
  glVertexAttribPointer(HalPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(HalNormalAttribute);
  glVertexAttribPointer(HalNormalAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(D3DVERTEX, nx)));
  glEnableVertexAttribArray(HalTexCoordAttribute);
  glVertexAttribPointer(HalTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(D3DVERTEX, tu)));
  // Flat shading takes a triangle's first vertex, as Direct3D does (a fan's
  // first is its centre, which OpenGL's convention does not give: flat fans
  // are drawn as lists).
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  if (clipControl_) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // Clockwise on Direct3D's screen (y down) is what OpenGL calls front: with
  // the origin at the top its winding is taken as Direct3D's; turned over by
  // the shader, the other way round.
  glFrontFace(clipControl_ ? GL_CW : GL_CCW);
  const HRESULT result = HalGlResult();
  return result == DDERR_GENERIC ? D3DERR_INVALID_DEVICE : result;
}

void HalDevice::DeleteGlObjects() {
  textures_.Clear();
  DeleteHalTarget(framebuffer_);
  DeleteHalTarget(shown_);
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  indexBuffer_ = vertexBuffer_ = vertexArray_ = 0;
  DeleteHalProgram(program_);
}

HRESULT HalDevice::Initialise(IDirectDrawSurface7* target) {
  IDirectDrawSurface7* zBuffer = nullptr;
  SurfaceMemory memory;
  const HRESULT result = CheckTarget(target, zBuffer, memory);
  if (FAILED(result)) return result;
  if (!RenewGlContext(context_) || !MakeGlContextCurrent(context_)) return D3DERR_INVALID_DEVICE;
  generation_ = GlContextGeneration(context_);
  if (const HRESULT made = MakeGlObjects(); FAILED(made)) return made;
  if (const HRESULT used = UseTarget(target, zBuffer); FAILED(used)) return used;
  SetDefaultDeviceState(face_.state, zBuffer_ != nullptr, memory.width, memory.height);
  return D3D_OK;
}

HalDevice::~HalDevice() {
  if (!NoticeLoss() && MakeGlContextCurrent(context_)) {
    ReadBackAll();  // what was drawn is the surfaces' own, whoever looks later
    DeleteGlObjects();
  }
  ForgetHooks();
  textures_.Forget();  // deleted above if they could be: ~HalTextures would delete on whatever is current
  UnwatchLoss(target_);
  UnwatchLoss(zBuffer_);
  if (target_ && access_.clearPresenter) access_.clearPresenter(target_, this);
  ReleaseStageTextures(face_.textures);
  if (zBuffer_) zBuffer_->Release();
  if (target_) target_->Release();
  if (parent_) parent_->Release();
}

HRESULT HalDevice::QueryInterface(REFIID riid, void** object) { return QueryDeviceInterface(this, riid, object); }

ULONG HalDevice::AddRef() { return ++references_; }

ULONG HalDevice::Release() {
  const ULONG count = --references_;
  if (count == 0) delete this;
  return count;
}

// [SECTION] Description and targets
HRESULT HalDevice::GetCaps(LPD3DDEVICEDESC7 d) {
  if (const HRESULT described = DescribeDeviceCaps(d); FAILED(described)) return described;
  // Rasterized by the graphics card, with transform and lighting in its
  // vertex shader, which the T&L HAL says.
  d->dwDevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_TEXTUREVIDEOMEMORY;
  if (kind_ == IID_IDirect3DTnLHalDevice) d->dwDevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  GLint largest = 0;  // any size below it: OpenGL 3 has no power-of-two rule
  if (MakeGlContextCurrent(context_)) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  const DWORD maximum = std::min<DWORD>(MaxTextureSize, largest > 0 ? DWORD(largest) : 1024);
  d->dwMaxTextureWidth = d->dwMaxTextureHeight = maximum;
  d->dvGuardBandLeft = d->dvGuardBandTop = d->dvGuardBandRight = d->dvGuardBandBottom = 0;  // clips to the view
  d->deviceGUID = kind_;
  return D3D_OK;
}

HRESULT HalDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  return EnumerateTextureFormats(callback, context);  // every one goes up as RGBA8
}

HRESULT HalDevice::SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD flags) {
  if (flags != 0) return DDERR_INVALIDPARAMS;
  IDirectDrawSurface7* zBuffer = nullptr;
  SurfaceMemory memory;
  const HRESULT result = CheckTarget(target, zBuffer, memory);
  if (FAILED(result)) return result;
  if (const HRESULT usable = CheckContext(); FAILED(usable)) return usable;  // no target changes on a lost context
  if (const HRESULT used = UseTarget(target, zBuffer); FAILED(used)) return used;
  FitViewport(face_.state, memory.width, memory.height);
  StateChanged();
  return D3D_OK;
}

HRESULT HalDevice::GetRenderTarget(LPDIRECTDRAWSURFACE7* target) { return FetchRenderTarget(target_, target); }

HRESULT HalDevice::SetViewport(LPD3DVIEWPORT7 viewport) {
  if (const HRESULT stored = StoreViewport(face_.state, access_, target_, viewport); FAILED(stored)) return stored;
  StateChanged();
  return D3D_OK;
}

HRESULT HalDevice::GetViewport(LPD3DVIEWPORT7 viewport) { return FetchViewport(face_.state, viewport); }

// [SECTION] Framebuffer and hooks
// The old target's drawing goes into its memory first; the new one gets a
// framebuffer of its own (a new z-buffer may have been attached since).
HRESULT HalDevice::UseTarget(IDirectDrawSurface7* target, IDirectDrawSurface7* zBuffer) {
  ReadBackAll();
  ForgetHooks();
  HalTarget made;
  if (const HRESULT result = CreateHalTarget(made, access_, target, zBuffer); FAILED(result)) return result;
  DeleteHalTarget(framebuffer_);
  DeleteHalTarget(shown_);
  framebuffer_ = std::move(made);
  target->AddRef();
  if (zBuffer) zBuffer->AddRef();
  UnwatchLoss(zBuffer_);
  if (zBuffer_) zBuffer_->Release();
  if (target_) {
    if (access_.clearPresenter) access_.clearPresenter(target_, this);
    UnwatchLoss(target_);
    target_->Release();
  }
  target_ = target;
  zBuffer_ = zBuffer;
  WatchLoss(target_);
  WatchLoss(zBuffer_);
  // A target that is no flip chain's back buffer is never asked.
  if (access_.setPresenter && GlSwapPresentsWanted(context_)) access_.setPresenter(target_, &PresentHook, this);
  return D3D_OK;
}

// Runs inside DirectDraw calls on the surface: reads, never releases.
void HalDevice::ReadBack(HalPlaneKind plane) {
  (plane == HalPlaneKind::Depth ? depthHookSet_ : plane == HalPlaneKind::Shown ? shownHookSet_ : colourHookSet_) =
      false;
  if (NoticeLoss() || !MakeGlContextCurrent(context_)) return;  // nothing of a reset context is read
  if (plane == HalPlaneKind::Shown) ReadBackHalPlane(shown_, access_, false);
  else ReadBackHalPlane(framebuffer_, access_, plane == HalPlaneKind::Depth);
}

void HalDevice::ReadBackAll() {
  ForgetHooks();
  if (NoticeLoss() || !MakeGlContextCurrent(context_)) return;
  ReadBackHalPlane(framebuffer_, access_, false);
  ReadBackHalPlane(framebuffer_, access_, true);
  ReadBackHalPlane(shown_, access_, false);
}

void HalDevice::ForgetHooks() {
  if (colourHookSet_ && framebuffer_.colour.surface) access_.clearPendingWork(framebuffer_.colour.surface, &colourHook_);
  if (depthHookSet_ && framebuffer_.depth.surface) access_.clearPendingWork(framebuffer_.depth.surface, &depthHook_);
  if (shownHookSet_ && shown_.colour.surface) access_.clearPendingWork(shown_.colour.surface, &shownHook_);
  colourHookSet_ = depthHookSet_ = shownHookSet_ = false;
}

// The shown framebuffer for `front`: of the target's size and format, made
// on the first present. A front of another chain has the old one's frame
// read back into its own front first.
bool HalDevice::PrepareShown(IDirectDrawSurface7* front) {
  if (shown_.framebuffer && shown_.colour.surface == front) return true;
  if (shownHookSet_) {
    access_.clearPendingWork(shown_.colour.surface, &shownHook_);
    shownHookSet_ = false;
    ReadBackHalPlane(shown_, access_, false);
  }
  DeleteHalTarget(shown_);
  if (FAILED(CreateHalTarget(shown_, access_, front, nullptr))) return false;
  const bool same = shown_.width == framebuffer_.width && shown_.height == framebuffer_.height &&
                    shown_.colourFormat.bytesPerPixel == framebuffer_.colourFormat.bytesPerPixel;
  if (!same) DeleteHalTarget(shown_);
  return same;
}

// The presenter (surface_memory.h), asked by Flip with the chain's front.
// Only the newest drawing, still in the framebuffer alone, goes this way;
// every refusal leaves everything as it was, for Flip's read-back path.
bool HalDevice::Present(IDirectDrawSurface7* front, const HostNativeWindow& window) {
  if (contextLost_ || face_.inScene || !colourHookSet_ || !framebuffer_.colour.ahead) return false;
  if (FAILED(CheckContext())) return false;  // a reset seen here is seen once: it is noted as every call notes it
  if (!PrepareShown(front)) return false;
  // The front's hook first (kept if it was there: the same work): without
  // it the front's memory could not read as the frame shown.
  const bool hadShownHook = shownHookSet_;
  if (!hadShownHook && !(shownHookSet_ = access_.setPendingWork(front, &RunHook, &shownHook_))) return false;
  if (!PresentGlFramebuffer(context_, framebuffer_.framebuffer, framebuffer_.width, framebuffer_.height,
                            window.x11Window)) {
    if (!hadShownHook) access_.clearPendingWork(front, &shownHook_), shownHookSet_ = false;
    return false;
  }
  std::swap(framebuffer_.colour.texture, shown_.colour.texture);
  glBindFramebuffer(GL_FRAMEBUFFER, shown_.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shown_.colour.texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebuffer_.colour.texture, 0);
  shown_.colour.ahead = true;
  access_.clearPendingWork(target_, &colourHook_);
  colourHookSet_ = false;
  framebuffer_.colour.ahead = framebuffer_.colour.known = false;  // filled from memory unless overwritten
  return true;
}

// The framebuffer is ahead of the memory: whoever uses the memory next has
// it read back first. A surface that cannot carry the hook (locked, a device
// context out) is read back at once.
void HalDevice::Drew(bool colour, bool depth) {
  const auto hook = [this](HalPlane& plane, HalHook& context, bool& set, bool isDepth) {
    plane.ahead = true;
    if (set) return;
    set = access_.setPendingWork && access_.setPendingWork(plane.surface, &RunHook, &context);
    if (!set) ReadBackHalPlane(framebuffer_, access_, isDepth);
  };
  if (colour) hook(framebuffer_.colour, colourHook_, colourHookSet_, false);
  if (depth && framebuffer_.depth.surface) hook(framebuffer_.depth, depthHook_, depthHookSet_, true);
}

void HalDevice::WatchLoss(IDirectDrawSurface7* surface) {
  if (surface && access_.setLoss) access_.setLoss(surface, SurfaceLoss{&LostHook, &RestoredHook, this});
}

void HalDevice::UnwatchLoss(IDirectDrawSurface7* surface) {
  if (surface && access_.clearLoss) access_.clearLoss(surface, this);
}

// True while the device's GL objects are gone with a reset context. A reset
// is seen by whichever device asks first (HalContextWasReset answers once
// per reset on the context current): it marks the context, and every other
// device sees the mark, or the new generation should the first have renewed
// it already. Asked by the loss hooks too, so that a Flip or IsLost hears of
// a reset that no drawing call has met yet.
bool HalDevice::NoticeLoss() {
  if (contextLost_) return true;
  bool reset = generation_ != GlContextGeneration(context_) || GlContextIsReset(context_);
  if (!reset && MakeGlContextCurrent(context_) && HalContextWasReset()) {
    MarkGlContextReset(context_);
    reset = true;
  }
  if (!reset) return false;
  contextLost_ = true;  // first: the loss hooks answer the memory's calls below
  restored_ = false;
  ForgetHooks();
  ForgetGlObjects();
  SurfaceMemory memory;
  lostAtVersion_ = access_.memory(target_, memory) ? memory.version : 0;
  return true;
}

// The names of a context that is no more: deleting them would delete
// another context's objects of the same names.
void HalDevice::ForgetGlObjects() {
  textures_.Forget();
  framebuffer_ = HalTarget{};
  shown_ = HalTarget{};
  program_ = HalProgram{};
  indexBuffer_ = vertexBuffer_ = vertexArray_ = 0;
}

// D3D_OK while OpenGL is usable. After a reset the drawing in the
// framebuffer is gone, and every call that draws answers DDERR_SURFACELOST
// until the target has been restored (the loss hook hears of it; for
// surfaces that have none, a move of the content version). The first device to come
// back renews the context (RenewGlContext); each then makes its objects again
// on the new one, its textures going up again from their surfaces' memory.
HRESULT HalDevice::CheckContext() {
  if (!NoticeLoss()) return MakeGlContextCurrent(context_) ? D3D_OK : DDERR_SURFACELOST;
  SurfaceMemory memory;
  const bool readable = access_.memory(target_, memory) && !memory.lost && memory.bits;
  // Only a Restore brings DirectDraw's surfaces back; a Flip or Blt moves the
  // version too, and must not.
  const bool back = access_.setLoss ? restored_ : memory.version != lostAtVersion_;
  if (!readable || !back) return DDERR_SURFACELOST;
  if (FAILED(Rebuild())) {
    restored_ = false;  // lost again: the saver restores again, and this is tried again
    lostAtVersion_ = memory.version;
    return DDERR_SURFACELOST;
  }
  return D3D_OK;
}

HRESULT HalDevice::Rebuild() {
  if (!RenewGlContext(context_) || !MakeGlContextCurrent(context_)) return DDERR_SURFACELOST;
  if (generation_ == GlContextGeneration(context_)) DeleteGlObjects();  // a failed rebuild's, on this context
  else ForgetGlObjects();
  generation_ = GlContextGeneration(context_);
  ClearHalGlErrors();
  if (FAILED(MakeGlObjects())) return DDERR_SURFACELOST;
  if (FAILED(CreateHalTarget(framebuffer_, access_, target_, zBuffer_))) return DDERR_SURFACELOST;
  lightingSent_ = 0;
  contextLost_ = restored_ = false;
  return D3D_OK;
}

HRESULT HalDevice::PrepareTarget(bool colourOverwritten, bool depthOverwritten) {
  if (const HRESULT usable = CheckContext(); FAILED(usable)) return usable;
  if (const HRESULT c = SyncHalPlane(framebuffer_, access_, false, colourOverwritten); FAILED(c)) return c;
  if (const HRESULT z = SyncHalPlane(framebuffer_, access_, true, depthOverwritten); FAILED(z)) return z;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.framebuffer);
  return D3D_OK;
}

// [SECTION] Scenes and Clear
HRESULT HalDevice::BeginScene() {
  if (const HRESULT refused = CheckBeginScene(face_.inScene, access_, target_); FAILED(refused)) return refused;
  if (const HRESULT usable = CheckContext(); FAILED(usable)) return usable;
  textures_.ForgetUnused();
  face_.inScene = true;
  return D3D_OK;
}

HRESULT HalDevice::EndScene() {
  if (const HRESULT refused = LeaveScene(face_.inScene); FAILED(refused)) return refused;
  SurfaceMemory memory;
  if (!access_.memory(target_, memory) || memory.lost || !memory.bits)
    return DDERR_SURFACELOST;  // the scene's drawing is gone with the target's memory
  if (MakeGlContextCurrent(context_)) glFlush();  // the driver starts on the frame while the caller goes on
  return D3D_OK;
}

HRESULT HalDevice::Clear(DWORD rectCount, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z, DWORD) {
  if (const HRESULT checked = CheckClear(rectCount, rects, flags, z, zBuffer_ != nullptr); FAILED(checked))
    return checked;
  SurfaceMemory target;
  if (!access_.memory(target_, target) || target.lost || !target.bits) return DDERR_SURFACELOST;

  // Every rectangle is cut to the viewport; no rectangles means the whole viewport.
  const D3DVIEWPORT7& v = face_.state.viewport;
  const RECT viewport = ViewportRect(v);
  const bool wholeView = v.dwX == 0 && v.dwY == 0 && v.dwWidth == framebuffer_.width && v.dwHeight == framebuffer_.height;
  bool whole = false;  // one rectangle covers the whole target
  if (wholeView && rectCount == 0) whole = true;
  for (DWORD i = 0; i < rectCount && !whole; ++i)
    whole = wholeView && rects[i].x1 <= 0 && rects[i].y1 <= 0 && rects[i].x2 >= viewport.right &&
            rects[i].y2 >= viewport.bottom;
  // A clear of all of a plane makes what its memory held moot: the saver's
  // every frame starts so, and uploads nothing.
  const bool colourOverwritten = whole && (flags & D3DCLEAR_TARGET);
  const bool depthOverwritten = whole && (flags & D3DCLEAR_ZBUFFER);
  if (const HRESULT ready = PrepareTarget(colourOverwritten, depthOverwritten); FAILED(ready)) return ready;

  const bool alpha = framebuffer_.colourFormat.bits[3] != 0;
  glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
               float(colour & 0xFF) / 255.0f, alpha ? float(colour >> 24) / 255.0f : 0.0f);
  glClearDepth(z);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
  if (flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
  glEnable(GL_SCISSOR_TEST);
  const DWORD total = rectCount == 0 ? 1 : rectCount;
  for (DWORD i = 0; i < total; ++i) {
    RECT r;
    if (!ClearRect(viewport, rectCount, rects, i, r)) continue;
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);  // row 0 is the top: no flip
    glClear(mask);
  }
  glDisable(GL_SCISSOR_TEST);
  Drew((flags & D3DCLEAR_TARGET) != 0, (flags & D3DCLEAR_ZBUFFER) != 0);
  return D3D_OK;
}

// [SECTION] Transforms, material and lights
// The transforms are sent with every draw; the lighting uniforms only when
// lightingSerial_ moved.
HRESULT HalDevice::SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  if (const HRESULT stored = StoreTransform(face_.state, state, matrix); FAILED(stored)) return stored;
  if (state == D3DTRANSFORMSTATE_VIEW) ++lightingSerial_;  // lights are kept in camera space
  return D3D_OK;
}

HRESULT HalDevice::GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  return FetchTransform(face_.state, state, matrix);
}

HRESULT HalDevice::SetMaterial(LPD3DMATERIAL7 material) {
  if (const HRESULT stored = StoreMaterial(face_.state, material); FAILED(stored)) return stored;
  ++lightingSerial_;
  return D3D_OK;
}

HRESULT HalDevice::GetMaterial(LPD3DMATERIAL7 material) { return FetchMaterial(face_.state, material); }

HRESULT HalDevice::SetLight(DWORD lightIndex, LPD3DLIGHT7 light) {
  if (const HRESULT stored = StoreLight(face_.lights, lightIndex, light); FAILED(stored)) return stored;
  ++lightingSerial_;
  return D3D_OK;
}

HRESULT HalDevice::GetLight(DWORD lightIndex, LPD3DLIGHT7 light) { return FetchLight(face_.lights, lightIndex, light); }

HRESULT HalDevice::LightEnable(DWORD lightIndex, BOOL enable) {
  bool changed = false;
  const HRESULT switched = EnableLight(face_.lights, lightIndex, enable, changed);
  if (FAILED(switched)) return switched;
  if (changed) ++lightingSerial_;
  return D3D_OK;
}

HRESULT HalDevice::GetLightEnable(DWORD lightIndex, BOOL* enabled) {
  return FetchLightEnable(face_.lights, lightIndex, enabled);
}

// [SECTION] Render and texture-stage state
// Read again by every draw (BuildRasterBlock); a render state may change the
// lighting too.
HRESULT HalDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // FIXME: as on the software device, fill modes other than solid, alpha
  // testing and blending, fog, stencil, colour keying and affine texturing
  // are kept for GetRenderState but not drawn; nothing in the saver sets them.
  if (const HRESULT stored = StoreRenderState(face_.state, state, value); FAILED(stored)) return stored;
  StateChanged();
  return D3D_OK;
}

HRESULT HalDevice::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
  return FetchRenderState(face_.state, state, value);
}

HRESULT HalDevice::SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) {
  // FIXME: stages 1..7 keep their textures but are not drawn (GetCaps reports one stage).
  return StoreTexture(face_.textures, access_, stage, texture);
}

HRESULT HalDevice::GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) {
  return FetchTexture(face_.textures, stage, texture);
}

HRESULT HalDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  return StoreStageState(face_.state, stage, state, value);
}

HRESULT HalDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
  return FetchStageState(face_.state, stage, state, value);
}

// [SECTION] Drawing
HRESULT HalDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices,
                                        DWORD vertexCount, LPWORD indices, DWORD indexCount, DWORD) {
  // FIXME: points and lines are not drawn, nor pre-lit or pre-transformed
  // vertices offered; the saver draws lit triangles only.
  bool nothing = false;
  const HRESULT checked =
      CheckDraw(face_.inScene, type, vertexFormat, vertices, vertexCount, indices, indexCount, nothing);
  if (FAILED(checked) || nothing) return checked;

  if (const HRESULT ready = PrepareTarget(false, false); FAILED(ready)) return ready;
  glUseProgram(program_.program);
  BuildVertexTransforms(transforms_, face_.state);
  SetHalTransforms(program_, transforms_, face_.state.viewport, clipControl_);
  if (lightingSent_ != lightingSerial_) {
    BuildVertexLighting(lighting_, face_.state, face_.lights.slots.data(), face_.lights.slots.size());
    SetHalLighting(program_, lighting_);
    lightingSent_ = lightingSerial_;
  }
  // The texture decides what the stage reads, so it is bound before the block is made.
  bool textured = false;
  IDirectDrawSurface7* texture = face_.textures[0];
  if (texture) {
    BuildRasterBlock(raster_, face_.state, zBuffer_ != nullptr, 0, RasterIsa::Portable);  // the span loops are not used
    if (raster_.textured) {
      if (const HRESULT bound = textures_.Bind(texture, raster_.sampler, textured); FAILED(bound)) return bound;
    }
  }
  BuildRasterBlock(raster_, face_.state, zBuffer_ != nullptr, textured ? 0 : -1, RasterIsa::Portable);
  const int* channelBits = framebuffer_.colourFormat.bytesPerPixel == 2 ? framebuffer_.colourFormat.bits : nullptr;
  SetHalRaster(program_, raster_, channelBits);

  const D3DVIEWPORT7& v = face_.state.viewport;
  glViewport(GLint(v.dwX), GLint(v.dwY), GLsizei(v.dwWidth), GLsizei(v.dwHeight));  // row 0 is the top: no flip
  glDepthRange(v.dvMinZ, v.dvMaxZ);
  if (raster_.cullMode == D3DCULL_NONE) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(raster_.cullMode == D3DCULL_CCW ? GL_BACK : GL_FRONT);
  }
  if (raster_.depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER + (raster_.depthFunction - D3DCMP_NEVER));  // the two lists run in the same order
    glDepthMask(raster_.depthWrite ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, framebuffer_.colourFormat.bits[3] ? GL_TRUE : GL_FALSE);

  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(D3DVERTEX)), vertices, GL_STREAM_DRAW);
  GLenum mode = PrimitiveMode(type);
  if (type == D3DPT_TRIANGLEFAN && raster_.flat) {  // each triangle's first vertex the centre, as Direct3D has it
    fanList_.clear();
    for (DWORD i = 1; i + 1 < indexCount; ++i) fanList_.insert(fanList_.end(), {indices[0], indices[i], indices[i + 1]});
    indices = fanList_.data();
    indexCount = DWORD(fanList_.size());
    mode = GL_TRIANGLES;
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount * sizeof(WORD)), indices, GL_STREAM_DRAW);
  glDrawElements(mode, GLsizei(indexCount), GL_UNSIGNED_SHORT, nullptr);
  const HRESULT drawn = HalGlResult();
  if (SUCCEEDED(drawn)) Drew(true, raster_.depthWrite);
  return drawn;
}

}  // namespace

const DDPIXELFORMAT HalZBufferFormats[HalZBufferFormatCount] = {
    Depth(16, 0xFFFF),
    Depth(32, 0xFFFFFF00u),  // 24 bits of depth in the top of 32
};

HRESULT CreateHalDevice(IDirect3D7* parent, const SurfaceAccess& access, GlContext* context, const GUID& kind,
                        IDirectDrawSurface7* target, IDirect3DDevice7** device) {
  if (!device) return DDERR_INVALIDPARAMS;
  *device = nullptr;
  if (!context) return D3DERR_INVALID_DEVICE;
  auto* created = new (std::nothrow) HalDevice(parent, access, context, kind);
  if (!created) return DDERR_OUTOFMEMORY;
  return HandOverDevice(created, created->Initialise(target), device);
}
