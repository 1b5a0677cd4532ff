// device.cpp: the COM face of the software device: what it does besides the
// argument checks and state storing it shares with the hardware device
// (device_face.h): the serials its pipeline records by, Clear, targets.
// Drawing is recorded into the pipeline core and run at EndScene (or earlier
// when a Clear, a new render target or a very long scene asks for it).
//
// A Clear of the target is recorded too, and done by the next flush tile by
// tile just before the tiles' triangles; that saves a pass over the whole
// target. Until then the target carries a pending-work hook (SurfaceAccess),
// so whoever reads or writes its memory first (Lock, Blt, Flip...) has the
// clear done, and only the clear: draws recorded after it wait for their
// flush as they would have. Depth clears are done at once.
//
// Index:
//   [SECTION] Device record
//   [SECTION] Creation and lifetime
//   [SECTION] Description and targets
//   [SECTION] Scenes and Clear
//   [SECTION] Transforms, material and lights
//   [SECTION] Render and texture-stage state
//   [SECTION] Drawing
#include "d3d/device.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <thread>
#include <vector>

#include "d3d/device_face.h"
#include "d3d/output_merge.h"
#include "d3d/pipeline.h"
#include "d3d/render_state.h"
#include "d3d/texture_sampler.h"

namespace {

constexpr DWORD MaxTextureSize = 4096;
constexpr std::size_t ClearBatch = 64;

unsigned DefaultThreadCount() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware ? hardware : 1;
}

// [SECTION] Device record
class SoftwareDevice final : public IDirect3DDevice7 {
 public:
  SoftwareDevice(IDirect3D7* parent, const SurfaceAccess& access, WorkerPool* pool)
      : access_(access), pipeline_(pool, DefaultThreadCount()) {
    parent_ = parent;
    if (parent_) parent_->AddRef();
  }

  HRESULT Initialise(IDirectDrawSurface7* target);
  void SetThreads(unsigned threads) { pipeline_.SetThreadCount(threads); }

  QUORVELLAN_DEVICE7_METHODS;  // IUnknown and IDirect3DDevice7

 private:
  ~SoftwareDevice();
  HRESULT CheckTarget(IDirectDrawSurface7* target, IDirectDrawSurface7*& zBuffer, SurfaceMemory& memory) const;
  HRESULT Flush();
  bool DescribeColourTarget(RenderTargets& targets) const;
  void FlushClears();
  static void RunPendingClears(void* device) { static_cast<SoftwareDevice*>(device)->FlushClears(); }
  bool DeferTargetFills();
  void ForgetHook();
  void ReleasePendingTextures();
  int TextureSlot(IDirectDrawSurface7* texture);
  void StateChanged() { ++vertexSerial_, ++lightingSerial_, ++rasterSerial_; }

  ULONG references_ = 1;
  IDirect3D7* parent_ = nullptr;          // referenced
  SurfaceAccess access_;
  IDirectDrawSurface7* target_ = nullptr;  // referenced
  IDirectDrawSurface7* zBuffer_ = nullptr;  // referenced; null without one
  DeviceFace face_;  // the state, lights, stage textures and scene the face keeps (device_face.h)
  bool hookSet_ = false;  // the target holds RunPendingClears for this device
  std::uint64_t vertexSerial_ = 1, rasterSerial_ = 1;  // bumped by every state change
  std::uint64_t lightingSerial_ = 1;  // bumped by changes other than the world and projection matrices
  SoftwarePipeline pipeline_;
  // Textures named by recorded draws, referenced until the flush has drawn them.
  std::vector<IDirectDrawSurface7*> pendingTextures_;
  std::vector<TextureView> textureViews_;
  std::vector<const TextureView*> textureViewPointers_;
};

// [SECTION] Creation and lifetime
HRESULT SoftwareDevice::CheckTarget(IDirectDrawSurface7* target, IDirectDrawSurface7*& zBuffer,
                                    SurfaceMemory& memory) const {
  // A z-buffer in a format the span loops read.
  const auto readable = [](const DDPIXELFORMAT& format) {
    DepthFormat depth;
    return DescribeDepthFormat(format, depth);
  };
  return CheckRenderTarget(access_, readable, target, zBuffer, memory);
}

HRESULT SoftwareDevice::Initialise(IDirectDrawSurface7* target) {
  IDirectDrawSurface7* zBuffer = nullptr;
  SurfaceMemory memory;
  const HRESULT result = CheckTarget(target, zBuffer, memory);
  if (FAILED(result)) return result;
  target_ = target;
  target_->AddRef();
  zBuffer_ = zBuffer;
  if (zBuffer_) zBuffer_->AddRef();
  SetDefaultDeviceState(face_.state, zBuffer_ != nullptr, memory.width, memory.height);
  // The display's refresh rate sets how long a flush may take on one thread.
  IDirectDraw7* directDraw = nullptr;
  if (SUCCEEDED(target_->GetDDInterface(reinterpret_cast<void**>(&directDraw))) && directDraw) {
    DDSURFACEDESC2 mode = {};
    mode.dwSize = sizeof mode;
    if (SUCCEEDED(directDraw->GetDisplayMode(&mode))) pipeline_.SetRefreshRate(mode.dwRefreshRate);
    directDraw->Release();
  }
  return D3D_OK;
}

SoftwareDevice::~SoftwareDevice() {
  FlushClears();  // a Clear was done as far as the caller knows; draws of an unfinished scene go
  ReleasePendingTextures();
  ReleaseStageTextures(face_.textures);
  if (zBuffer_) zBuffer_->Release();
  if (target_) target_->Release();
  if (parent_) parent_->Release();
}

HRESULT SoftwareDevice::QueryInterface(REFIID riid, void** object) { return QueryDeviceInterface(this, riid, object); }

ULONG SoftwareDevice::AddRef() { return ++references_; }

ULONG SoftwareDevice::Release() {
  const ULONG count = --references_;
  if (count == 0) delete this;
  return count;
}

// [SECTION] Description and targets
HRESULT SoftwareDevice::GetCaps(LPD3DDEVICEDESC7 d) {
  if (const HRESULT described = DescribeDeviceCaps(d); FAILED(described)) return described;
  d->dwDevCaps = D3DDEVCAPS_TEXTURESYSTEMMEMORY;  // no hardware, no pre-transformed vertices
  d->dwMaxTextureWidth = d->dwMaxTextureHeight = MaxTextureSize;
  d->dvGuardBandLeft = d->dvGuardBandTop = -GuardBandPixels;
  d->dvGuardBandRight = d->dvGuardBandBottom = GuardBandPixels;
  d->deviceGUID = IID_IDirect3DRGBDevice;
  return D3D_OK;
}

HRESULT SoftwareDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  return EnumerateTextureFormats(callback, context);
}

HRESULT SoftwareDevice::SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD flags) {
  if (flags != 0) return DDERR_INVALIDPARAMS;
  IDirectDrawSurface7* zBuffer = nullptr;
  SurfaceMemory memory;
  const HRESULT result = CheckTarget(target, zBuffer, memory);
  if (FAILED(result)) return result;
  Flush();  // what was drawn so far belongs to the old target
  target->AddRef();
  if (zBuffer) zBuffer->AddRef();
  if (zBuffer_) zBuffer_->Release();
  target_->Release();
  target_ = target;
  zBuffer_ = zBuffer;
  FitViewport(face_.state, memory.width, memory.height);
  StateChanged();
  return D3D_OK;
}

HRESULT SoftwareDevice::GetRenderTarget(LPDIRECTDRAWSURFACE7* target) { return FetchRenderTarget(target_, target); }

HRESULT SoftwareDevice::SetViewport(LPD3DVIEWPORT7 viewport) {
  if (const HRESULT stored = StoreViewport(face_.state, access_, target_, viewport); FAILED(stored)) return stored;
  StateChanged();
  return D3D_OK;
}

HRESULT SoftwareDevice::GetViewport(LPD3DVIEWPORT7 viewport) { return FetchViewport(face_.state, viewport); }

// [SECTION] Scenes and Clear
HRESULT SoftwareDevice::BeginScene() {
  if (const HRESULT refused = CheckBeginScene(face_.inScene, access_, target_); FAILED(refused)) return refused;
  face_.inScene = true;
  return D3D_OK;
}

HRESULT SoftwareDevice::EndScene() {
  if (const HRESULT refused = LeaveScene(face_.inScene); FAILED(refused)) return refused;
  return Flush();
}

void SoftwareDevice::ReleasePendingTextures() {
  for (IDirectDrawSurface7* texture : pendingTextures_) texture->Release();
  pendingTextures_.clear();
}

void SoftwareDevice::ForgetHook() {
  if (!hookSet_) return;
  hookSet_ = false;
  access_.clearPendingWork(target_, this);
}

bool SoftwareDevice::DeferTargetFills() {
  if (access_.setPendingWork && access_.setPendingWork(target_, &RunPendingClears, this)) {
    hookSet_ = true;
    return true;
  }
  // The target cannot carry the work (locked, a device context out, not a
  // surface of ours): this fill is done now, so what was put off goes first.
  FlushClears();
  return false;
}

bool SoftwareDevice::DescribeColourTarget(RenderTargets& targets) const {
  SurfaceMemory colour;
  if (!access_.memory(target_, colour) || colour.lost || !colour.bits ||
      !DescribeTargetFormat(colour.format, targets.colourFormat)) {
    return false;
  }
  targets.colour = colour.bits;
  targets.colourPitch = colour.pitch;
  targets.width = static_cast<int>(colour.width);
  targets.height = static_cast<int>(colour.height);
  return true;
}

// Only fills, never releases anything: it runs inside DirectDraw calls on the
// target, which must find their surfaces as they left them.
void SoftwareDevice::FlushClears() {
  ForgetHook();
  if (!pipeline_.HasPendingClears()) return;
  RenderTargets targets = {};
  if (DescribeColourTarget(targets))
    pipeline_.FlushClears(targets);
  else
    pipeline_.DiscardClears();  // lost: Restore gives the memory back cleared, so the clear is moot
}

HRESULT SoftwareDevice::Flush() {
  if (!pipeline_.HasPendingDraws()) {
    FlushClears();
    ReleasePendingTextures();
    return D3D_OK;
  }
  ForgetHook();
  RenderTargets targets = {};
  if (!DescribeColourTarget(targets)) {
    pipeline_.Discard();
    ReleasePendingTextures();
    return DDERR_SURFACELOST;  // the scene's drawing is gone with the target's memory
  }
  if (zBuffer_) {
    SurfaceMemory depth;
    if (!access_.memory(zBuffer_, depth) || depth.lost || !depth.bits ||
        !DescribeDepthFormat(depth.format, targets.depthFormat)) {
      pipeline_.FlushClears(targets);  // the target is still there and was cleared before the scene
      pipeline_.Discard();
      ReleasePendingTextures();
      return DDERR_SURFACELOST;
    }
    targets.depth = depth.bits;
    targets.depthPitch = depth.pitch;
  }
  // A texture that cannot be read now (lost) draws its triangles untextured.
  // One that is another device's target is first given the clears put off on it.
  textureViews_.resize(pendingTextures_.size());
  textureViewPointers_.resize(pendingTextures_.size());
  for (std::size_t i = 0; i < pendingTextures_.size(); ++i) {
    if (access_.runPendingWork) access_.runPendingWork(pendingTextures_[i]);
    SurfaceMemory memory;
    const bool readable = access_.memory(pendingTextures_[i], memory) &&
                          DescribeTexture(memory, access_.palette(pendingTextures_[i]), textureViews_[i]);
    textureViewPointers_[i] = readable ? &textureViews_[i] : nullptr;
  }
  pipeline_.Flush(targets, textureViewPointers_.data());
  ReleasePendingTextures();
  return D3D_OK;
}

HRESULT SoftwareDevice::Clear(DWORD rectCount, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z, DWORD) {
  if (const HRESULT checked = CheckClear(rectCount, rects, flags, z, zBuffer_ != nullptr); FAILED(checked))
    return checked;
  if (pipeline_.HasPendingDraws()) {
    const HRESULT flushed = Flush();  // draws recorded so far come before the clear
    if (FAILED(flushed)) return flushed;
  }

  SurfaceMemory target, depth;
  if (!access_.memory(target_, target) || target.lost || !target.bits) return DDERR_SURFACELOST;
  if (zBuffer_ && (!access_.memory(zBuffer_, depth) || depth.lost || !depth.bits)) return DDERR_SURFACELOST;
  TargetFormat targetFormat;
  DepthFormat depthFormat = {};
  if (!DescribeTargetFormat(target.format, targetFormat)) return DDERR_INVALIDPIXELFORMAT;
  if (zBuffer_ && !DescribeDepthFormat(depth.format, depthFormat)) return DDERR_INVALIDPIXELFORMAT;
  const DWORD colourValue = ConvertClearColour(colour, targetFormat);
  const DWORD depthValue = zBuffer_ ? DepthField(DepthFixed(z), depthFormat) : 0;

  // Every rectangle is cut to the viewport; no rectangles means the whole viewport.
  const RECT viewport = ViewportRect(face_.state.viewport);
  const bool deferred = (flags & D3DCLEAR_TARGET) && DeferTargetFills();
  RECT batch[ClearBatch];
  const DWORD total = rectCount == 0 ? 1 : rectCount;
  for (DWORD done = 0; done < total;) {
    std::size_t n = 0;
    for (; done < total && n < ClearBatch; ++done)
      if (ClearRect(viewport, rectCount, rects, done, batch[n])) ++n;
    if (deferred) {
      for (std::size_t i = 0; i < n; ++i)
        if (!pipeline_.RecordClear(batch[i], colourValue)) {
          RenderTargets targets = {};
          DescribeColourTarget(targets);   // readable: checked above
          pipeline_.FlushClears(targets);  // no room: the clears so far are done; the hook stays for the rest
          pipeline_.RecordClear(batch[i], colourValue);
        }
    } else if (flags & D3DCLEAR_TARGET) {
      pipeline_.Fill(target.bits, target.pitch, static_cast<int>(targetFormat.bytesPerPixel), batch, n, colourValue);
    }
    if (flags & D3DCLEAR_ZBUFFER)
      pipeline_.Fill(depth.bits, depth.pitch, depthFormat.bytesPerPixel, batch, n, depthValue);
  }
  return D3D_OK;
}

// [SECTION] Transforms, material and lights
HRESULT SoftwareDevice::SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  if (const HRESULT stored = StoreTransform(face_.state, state, matrix); FAILED(stored)) return stored;
  if (state == D3DTRANSFORMSTATE_VIEW) ++lightingSerial_;  // lights are kept in camera space
  ++vertexSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  return FetchTransform(face_.state, state, matrix);
}

HRESULT SoftwareDevice::SetMaterial(LPD3DMATERIAL7 material) {
  if (const HRESULT stored = StoreMaterial(face_.state, material); FAILED(stored)) return stored;
  ++vertexSerial_, ++lightingSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetMaterial(LPD3DMATERIAL7 material) { return FetchMaterial(face_.state, material); }

HRESULT SoftwareDevice::SetLight(DWORD lightIndex, LPD3DLIGHT7 light) {
  if (const HRESULT stored = StoreLight(face_.lights, lightIndex, light); FAILED(stored)) return stored;
  ++vertexSerial_, ++lightingSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetLight(DWORD lightIndex, LPD3DLIGHT7 light) {
  return FetchLight(face_.lights, lightIndex, light);
}

HRESULT SoftwareDevice::LightEnable(DWORD lightIndex, BOOL enable) {
  bool changed = false;
  const HRESULT switched = EnableLight(face_.lights, lightIndex, enable, changed);
  if (FAILED(switched)) return switched;
  if (changed) ++vertexSerial_, ++lightingSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetLightEnable(DWORD lightIndex, BOOL* enabled) {
  return FetchLightEnable(face_.lights, lightIndex, enabled);
}

// [SECTION] Render and texture-stage state
HRESULT SoftwareDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // FIXME: fill modes other than solid, alpha testing and blending, fog,
  // stencil, colour keying and affine texturing are kept for GetRenderState
  // but not drawn; nothing in the saver sets them.
  if (const HRESULT stored = StoreRenderState(face_.state, state, value); FAILED(stored)) return stored;
  StateChanged();
  return D3D_OK;
}

HRESULT SoftwareDevice::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
  return FetchRenderState(face_.state, state, value);
}

HRESULT SoftwareDevice::SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) {
  // FIXME: stages 1..7 keep their textures but are not drawn (GetCaps
  // reports one stage); the saver uses stage 0 only.
  if (const HRESULT stored = StoreTexture(face_.textures, access_, stage, texture); FAILED(stored)) return stored;
  ++rasterSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) {
  return FetchTexture(face_.textures, stage, texture);
}

HRESULT SoftwareDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (const HRESULT stored = StoreStageState(face_.state, stage, state, value); FAILED(stored)) return stored;
  ++rasterSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
  return FetchStageState(face_.state, stage, state, value);
}

// [SECTION] Drawing
int SoftwareDevice::TextureSlot(IDirectDrawSurface7* texture) {
  for (std::size_t i = 0; i < pendingTextures_.size(); ++i)
    if (pendingTextures_[i] == texture) return static_cast<int>(i);
  texture->AddRef();  // kept until the flush, whatever SetTexture does meanwhile
  pendingTextures_.push_back(texture);
  return static_cast<int>(pendingTextures_.size() - 1);
}

HRESULT SoftwareDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices,
                                             DWORD vertexCount, LPWORD indices, DWORD indexCount, DWORD) {
  // FIXME: points and lines are not drawn, nor other vertex formats (pre-lit,
  // pre-transformed) offered; the saver draws lit triangles only.
  bool nothing = false;
  const HRESULT checked =
      CheckDraw(face_.inScene, type, vertexFormat, vertices, vertexCount, indices, indexCount, nothing);
  if (FAILED(checked) || nothing) return checked;

  const int slot = face_.textures[0] ? TextureSlot(face_.textures[0]) : -1;
  const LightTable& lights = face_.lights;
  pipeline_.RecordDraw(face_.state, vertexSerial_, lightingSerial_, rasterSerial_, lights.slots.data(),
                       lights.slots.size(), zBuffer_ != nullptr, slot, type, static_cast<const D3DVERTEX*>(vertices),
                       vertexCount, indices, indexCount);
  if (pipeline_.ShouldFlush()) return Flush();
  return D3D_OK;
}

}  // namespace

HRESULT CreateSoftwareDevice(IDirect3D7* parent, const SurfaceAccess& access, WorkerPool* pool,
                             IDirectDrawSurface7* target, IDirect3DDevice7** device) {
  if (!device) return DDERR_INVALIDPARAMS;
  *device = nullptr;
  auto* created = new (std::nothrow) SoftwareDevice(parent, access, pool);
  if (!created) return DDERR_OUTOFMEMORY;
  return HandOverDevice(created, created->Initialise(target), device);
}

HRESULT SetSoftwareDeviceThreads(IDirect3DDevice7* device, unsigned threads) {
  auto* ours = dynamic_cast<SoftwareDevice*>(device);
  if (!ours) return E_INVALIDARG;
  ours->SetThreads(threads);
  return S_OK;
}
