// device.cpp: the COM face of the software device: argument checks that
// answer like Direct3D 7, state storage, scene bracketing, Clear, GetCaps
// and the texture format list. Drawing is recorded into the pipeline core
// and run at EndScene (or earlier when a Clear, a new render target or a
// very long scene asks for it).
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

#include "d3d/output_merge.h"
#include "d3d/pipeline.h"
#include "d3d/render_state.h"
#include "d3d/texture_sampler.h"

namespace {

// Address modes beyond D3DPTADDRESSCAPS_WRAP that d3dcaps.h does not name.
constexpr DWORD AddressCapsMirror = 0x2;
constexpr DWORD AddressCapsClamp = 0x4;
constexpr DWORD FvfCapsOneTextureCoordinate = 1;  // D3DFVFCAPS_TEXCOORDCOUNTMASK part: one set
constexpr DWORD MaxTextureSize = 4096;
constexpr DWORD MaxVerticesPerDraw = 65536;  // all that 16-bit indices address
constexpr std::size_t ClearBatch = 64;

bool IsTextureFormat(const DDPIXELFORMAT& format) {
  SurfaceMemory probe = {};
  probe.bits = reinterpret_cast<BYTE*>(&probe);  // any non-null address: only the format is examined
  probe.width = probe.height = 1;
  probe.format = format;
  TextureView view;
  return DescribeTexture(probe, nullptr, view);
}

bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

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

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;

  // IDirect3DDevice7
  HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 description) override;
  HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override;
  HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7* target) override;
  HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7 viewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(LPD3DVIEWPORT7 viewport) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD rectCount, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7 material) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(LPD3DMATERIAL7 material) override;
  HRESULT STDMETHODCALLTYPE SetLight(DWORD lightIndex, LPD3DLIGHT7 light) override;
  HRESULT STDMETHODCALLTYPE GetLight(DWORD lightIndex, LPD3DLIGHT7 light) override;
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD lightIndex, BOOL enable) override;
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD lightIndex, BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices,
                                                 DWORD vertexCount, LPWORD indices, DWORD indexCount,
                                                 DWORD flags) override;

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
  LightSlot* Light(DWORD index);

  ULONG references_ = 1;
  IDirect3D7* parent_ = nullptr;          // referenced
  SurfaceAccess access_;
  IDirectDrawSurface7* target_ = nullptr;  // referenced
  IDirectDrawSurface7* zBuffer_ = nullptr;  // referenced; null without one
  IDirectDrawSurface7* textures_[TextureStageCount] = {};  // referenced
  DeviceState state_;
  std::vector<LightSlot> lights_;  // by light index
  DWORD enabledLights_ = 0;
  bool inScene_ = false;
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
  if (!target || !access_.memory(target, memory)) return DDERR_INVALIDPARAMS;
  DDSURFACEDESC2 description = {};
  description.dwSize = sizeof description;
  if (FAILED(target->GetSurfaceDesc(&description))) return DDERR_INVALIDPARAMS;
  if (!(description.ddsCaps.dwCaps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;  // not made for drawing into
  TargetFormat format;
  if (!DescribeTargetFormat(memory.format, format)) return DDERR_INVALIDPIXELFORMAT;
  zBuffer = access_.attachedZBuffer(target);
  if (zBuffer) {
    SurfaceMemory z;
    DepthFormat depth;
    if (!access_.memory(zBuffer, z) || !DescribeDepthFormat(z.format, depth)) return DDERR_INVALIDPIXELFORMAT;
    if (z.width < memory.width || z.height < memory.height) return DDERR_INVALIDPARAMS;
  }
  return D3D_OK;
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
  SetDefaultDeviceState(state_, zBuffer_ != nullptr, memory.width, memory.height);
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
  for (IDirectDrawSurface7*& texture : textures_)
    if (texture) texture->Release(), texture = nullptr;
  if (zBuffer_) zBuffer_->Release();
  if (target_) target_->Release();
  if (parent_) parent_->Release();
}

HRESULT SoftwareDevice::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDirect3DDevice7) {
    *object = static_cast<IDirect3DDevice7*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG SoftwareDevice::Release() {
  const ULONG count = --references_;
  if (count == 0) delete this;
  return count;
}

// [SECTION] Description and targets
HRESULT SoftwareDevice::GetCaps(LPD3DDEVICEDESC7 d) {
  if (!d) return DDERR_INVALIDPARAMS;
  *d = D3DDEVICEDESC7{};
  d->dwDevCaps = D3DDEVCAPS_TEXTURESYSTEMMEMORY;  // no hardware, no pre-transformed vertices
  d->dpcLineCaps.dwSize = sizeof(D3DPRIMCAPS);    // lines are not drawn: no line caps
  D3DPRIMCAPS& tri = d->dpcTriCaps;
  tri.dwSize = sizeof(D3DPRIMCAPS);
  tri.dwMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  tri.dwRasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SUBPIXEL;  // z-buffer needed
  tri.dwZCmpCaps = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL | D3DPCMPCAPS_LESSEQUAL |
                   D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL | D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_ALWAYS;
  tri.dwShadeCaps = D3DPSHADECAPS_COLORFLATRGB | D3DPSHADECAPS_COLORGOURAUDRGB;
  tri.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA;  // any size, not only squares or powers of two
  tri.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR | D3DPTFILTERCAPS_MINFPOINT |
                            D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  tri.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | AddressCapsMirror | AddressCapsClamp;
  d->dwDeviceRenderBitDepth = DDBD_16 | DDBD_32;
  d->dwDeviceZBufferBitDepth = DDBD_16 | DDBD_32;
  d->dwMinTextureWidth = d->dwMinTextureHeight = 1;
  d->dwMaxTextureWidth = d->dwMaxTextureHeight = MaxTextureSize;
  d->dwMaxTextureRepeat = 0x8000;
  d->dwMaxTextureAspectRatio = 0;  // no limit
  d->dwMaxAnisotropy = 1;
  d->dvGuardBandLeft = d->dvGuardBandTop = -GuardBandPixels;
  d->dvGuardBandRight = d->dvGuardBandBottom = GuardBandPixels;
  d->dwFVFCaps = FvfCapsOneTextureCoordinate;
  d->dwTextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE;
  d->wMaxTextureBlendStages = 1;
  d->wMaxSimultaneousTextures = 1;
  d->dwMaxActiveLights = MaxActiveLights;
  d->dvMaxVertexW = 1e10f;
  d->deviceGUID = IID_IDirect3DRGBDevice;
  d->dwVertexProcessingCaps = D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  return D3D_OK;
}

HRESULT SoftwareDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  for (const DDPIXELFORMAT& format : TextureFormats) {
    DDPIXELFORMAT copy = format;  // the callback may write to what it is given
    if (callback(&copy, context) == DDENUMRET_CANCEL) break;
  }
  return D3D_OK;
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
  const D3DVIEWPORT7& v = state_.viewport;
  if (v.dwX + v.dwWidth > memory.width || v.dwY + v.dwHeight > memory.height)
    state_.viewport = {0, 0, memory.width, memory.height, v.dvMinZ, v.dvMaxZ};  // no longer fits: the whole target
  StateChanged();
  return D3D_OK;
}

HRESULT SoftwareDevice::GetRenderTarget(LPDIRECTDRAWSURFACE7* target) {
  if (!target) return DDERR_INVALIDPARAMS;
  *target = target_;
  target_->AddRef();
  return D3D_OK;
}

HRESULT SoftwareDevice::SetViewport(LPD3DVIEWPORT7 viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  SurfaceMemory memory;
  if (!access_.memory(target_, memory)) return DDERR_INVALIDPARAMS;
  const D3DVIEWPORT7& v = *viewport;
  if (v.dwWidth == 0 || v.dwHeight == 0) return DDERR_INVALIDPARAMS;
  if (v.dwX > memory.width || v.dwWidth > memory.width - v.dwX) return DDERR_INVALIDPARAMS;
  if (v.dwY > memory.height || v.dwHeight > memory.height - v.dwY) return DDERR_INVALIDPARAMS;
  if (!InUnitRange(v.dvMinZ) || !InUnitRange(v.dvMaxZ)) return DDERR_INVALIDPARAMS;
  state_.viewport = v;
  StateChanged();
  return D3D_OK;
}

HRESULT SoftwareDevice::GetViewport(LPD3DVIEWPORT7 viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  *viewport = state_.viewport;
  return D3D_OK;
}

// [SECTION] Scenes and Clear
HRESULT SoftwareDevice::BeginScene() {
  if (inScene_) return D3DERR_SCENE_IN_SCENE;
  SurfaceMemory memory;
  if (!access_.memory(target_, memory) || memory.lost || !memory.bits) return DDERR_SURFACELOST;
  inScene_ = true;
  return D3D_OK;
}

HRESULT SoftwareDevice::EndScene() {
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  inScene_ = false;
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
  if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return DDERR_INVALIDPARAMS;
  if (rectCount > 0 && !rects) return DDERR_INVALIDPARAMS;
  if ((flags & D3DCLEAR_ZBUFFER) && !zBuffer_) return D3DERR_ZBUFFER_NOTPRESENT;
  if (flags & D3DCLEAR_STENCIL) return DDERR_INVALIDPARAMS;  // no z-buffer format has stencil bits to clear
  if ((flags & D3DCLEAR_ZBUFFER) && !InUnitRange(z)) return DDERR_INVALIDPARAMS;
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
  const D3DVIEWPORT7& v = state_.viewport;
  const RECT viewport = {static_cast<LONG>(v.dwX), static_cast<LONG>(v.dwY), static_cast<LONG>(v.dwX + v.dwWidth),
                         static_cast<LONG>(v.dwY + v.dwHeight)};
  const bool deferred = (flags & D3DCLEAR_TARGET) && DeferTargetFills();
  RECT batch[ClearBatch];
  const DWORD total = rectCount == 0 ? 1 : rectCount;
  for (DWORD done = 0; done < total;) {
    std::size_t n = 0;
    for (; done < total && n < ClearBatch; ++done) {
      RECT r = viewport;
      if (rectCount > 0) {
        const D3DRECT& in = rects[done];
        r.left = std::max(r.left, in.x1), r.top = std::max(r.top, in.y1);
        r.right = std::min(r.right, in.x2), r.bottom = std::min(r.bottom, in.y2);
      }
      if (r.left < r.right && r.top < r.bottom) batch[n++] = r;
    }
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
  if (!matrix) return DDERR_INVALIDPARAMS;
  switch (state) {
    case D3DTRANSFORMSTATE_WORLD: state_.world = *matrix; break;
    case D3DTRANSFORMSTATE_VIEW: state_.view = *matrix, ++lightingSerial_; break;  // lights are kept in camera space
    case D3DTRANSFORMSTATE_PROJECTION: state_.projection = *matrix; break;
    default: return DDERR_INVALIDPARAMS;  // vertex blending and texture transforms are not offered
  }
  ++vertexSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  if (!matrix) return DDERR_INVALIDPARAMS;
  switch (state) {
    case D3DTRANSFORMSTATE_WORLD: *matrix = state_.world; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: *matrix = state_.view; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: *matrix = state_.projection; return D3D_OK;
    default: return DDERR_INVALIDPARAMS;
  }
}

HRESULT SoftwareDevice::SetMaterial(LPD3DMATERIAL7 material) {
  if (!material) return DDERR_INVALIDPARAMS;
  state_.material = *material;
  ++vertexSerial_, ++lightingSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetMaterial(LPD3DMATERIAL7 material) {
  if (!material) return DDERR_INVALIDPARAMS;
  *material = state_.material;
  return D3D_OK;
}

LightSlot* SoftwareDevice::Light(DWORD index) {
  if (index >= MaxLightIndex) return nullptr;
  if (index >= lights_.size()) lights_.resize(index + 1, LightSlot{D3DLIGHT7{}, false, false});
  return &lights_[index];
}

HRESULT SoftwareDevice::SetLight(DWORD lightIndex, LPD3DLIGHT7 light) {
  if (!light || lightIndex >= MaxLightIndex) return DDERR_INVALIDPARAMS;
  const HRESULT valid = ValidateLight(*light);
  if (FAILED(valid)) return valid;
  LightSlot* slot = Light(lightIndex);
  slot->light = *light;
  slot->present = true;
  ++vertexSerial_, ++lightingSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetLight(DWORD lightIndex, LPD3DLIGHT7 light) {
  if (!light || lightIndex >= lights_.size() || !lights_[lightIndex].present) return DDERR_INVALIDPARAMS;
  *light = lights_[lightIndex].light;
  return D3D_OK;
}

HRESULT SoftwareDevice::LightEnable(DWORD lightIndex, BOOL enable) {
  if (lightIndex >= MaxLightIndex) return DDERR_INVALIDPARAMS;
  LightSlot* slot = Light(lightIndex);
  if (!slot->present) {  // enabling an index never set creates the default light there
    slot->light = DefaultLight();
    slot->present = true;
  }
  const bool on = enable != FALSE;
  if (on == slot->enabled) return D3D_OK;
  if (on && enabledLights_ >= MaxActiveLights) return D3DERR_LIGHT_SET_FAILED;
  slot->enabled = on;
  enabledLights_ += on ? 1 : -1;
  ++vertexSerial_, ++lightingSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetLightEnable(DWORD lightIndex, BOOL* enabled) {
  if (!enabled || lightIndex >= lights_.size() || !lights_[lightIndex].present) return DDERR_INVALIDPARAMS;
  *enabled = lights_[lightIndex].enabled ? TRUE : FALSE;
  return D3D_OK;
}

// [SECTION] Render and texture-stage state
HRESULT SoftwareDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  const DWORD index = static_cast<DWORD>(state);
  if (index == 0 || index >= RenderStateCount) return DDERR_INVALIDPARAMS;
  // Values of the states the device draws with must mean something.
  switch (state) {
    case D3DRENDERSTATE_CULLMODE:
      if (value < D3DCULL_NONE || value > D3DCULL_CCW) return DDERR_INVALIDPARAMS;
      break;
    case D3DRENDERSTATE_ZFUNC:
      if (value < D3DCMP_NEVER || value > D3DCMP_ALWAYS) return DDERR_INVALIDPARAMS;
      break;
    case D3DRENDERSTATE_SHADEMODE:
      if (value < D3DSHADE_FLAT || value > 3) return DDERR_INVALIDPARAMS;  // 3, Phong, shades as Gouraud
      break;
    case D3DRENDERSTATE_FILLMODE:
      if (value < D3DFILL_POINT || value > D3DFILL_SOLID) return DDERR_INVALIDPARAMS;
      break;
    case D3DRENDERSTATE_ZENABLE:
      if (value > 2) return DDERR_INVALIDPARAMS;
      break;
    default:
      break;
  }
  // FIXME: fill modes other than solid, alpha testing and blending, fog,
  // stencil, colour keying and affine texturing are kept for GetRenderState
  // but not drawn; nothing in the saver sets them.
  state_.renderStates[index] = value;
  StateChanged();
  return D3D_OK;
}

HRESULT SoftwareDevice::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
  const DWORD index = static_cast<DWORD>(state);
  if (!value || index == 0 || index >= RenderStateCount) return DDERR_INVALIDPARAMS;
  *value = state_.renderStates[index];
  return D3D_OK;
}

HRESULT SoftwareDevice::SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) {
  if (stage >= TextureStageCount) return DDERR_INVALIDPARAMS;
  if (texture) {
    SurfaceMemory memory;
    if (!access_.memory(texture, memory)) return DDERR_INVALIDPARAMS;
    if (!IsTextureFormat(memory.format)) return DDERR_INVALIDPIXELFORMAT;
    texture->AddRef();
  }
  // FIXME: stages 1..7 keep their textures but are not drawn (GetCaps
  // reports one stage); the saver uses stage 0 only.
  if (textures_[stage]) textures_[stage]->Release();
  textures_[stage] = texture;
  ++rasterSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) {
  if (!texture || stage >= TextureStageCount) return DDERR_INVALIDPARAMS;
  *texture = textures_[stage];
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT SoftwareDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  const DWORD index = static_cast<DWORD>(state);
  if (stage >= TextureStageCount || index == 0 || index >= TextureStageStateCount) return DDERR_INVALIDPARAMS;
  state_.stageStates[stage][index] = value;
  if (state == D3DTSS_ADDRESS) {  // the combined address mode sets both directions
    state_.stageStates[stage][D3DTSS_ADDRESSU] = value;
    state_.stageStates[stage][D3DTSS_ADDRESSV] = value;
  }
  ++rasterSerial_;
  return D3D_OK;
}

HRESULT SoftwareDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
  const DWORD index = static_cast<DWORD>(state);
  if (!value || stage >= TextureStageCount || index == 0 || index >= TextureStageStateCount)
    return DDERR_INVALIDPARAMS;
  *value = state_.stageStates[stage][index];
  return D3D_OK;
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
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  switch (type) {
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      break;
    case D3DPT_POINTLIST:
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP:
      return D3DERR_INVALIDPRIMITIVETYPE;  // FIXME: points and lines are not drawn; the saver draws triangles only
    default:
      return D3DERR_INVALIDPRIMITIVETYPE;
  }
  // FIXME: other vertex formats (pre-lit, pre-transformed) are not offered.
  if (vertexFormat != D3DFVF_VERTEX) return D3DERR_INVALIDVERTEXFORMAT;
  if (vertexCount == 0 || indexCount == 0) return D3D_OK;
  if (!vertices || !indices || vertexCount > MaxVerticesPerDraw) return DDERR_INVALIDPARAMS;
  if (type == D3DPT_TRIANGLELIST && indexCount % 3 != 0) return DDERR_INVALIDPARAMS;
  DWORD largest = 0;  // a reduction without branches, which the compiler vectorizes
  for (DWORD i = 0; i < indexCount; ++i) largest = std::max<DWORD>(largest, indices[i]);
  if (largest >= vertexCount) return DDERR_INVALIDPARAMS;  // would read past the vertices

  const int slot = textures_[0] ? TextureSlot(textures_[0]) : -1;
  pipeline_.RecordDraw(state_, vertexSerial_, lightingSerial_, rasterSerial_, lights_.data(), lights_.size(),
                       zBuffer_ != nullptr, slot, type, static_cast<const D3DVERTEX*>(vertices), vertexCount, indices,
                       indexCount);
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
  const HRESULT result = created->Initialise(target);
  if (FAILED(result)) {
    created->Release();
    return result;
  }
  *device = created;
  return D3D_OK;
}

HRESULT SetSoftwareDeviceThreads(IDirect3DDevice7* device, unsigned threads) {
  auto* ours = dynamic_cast<SoftwareDevice*>(device);
  if (!ours) return E_INVALIDARG;
  ours->SetThreads(threads);
  return S_OK;
}
