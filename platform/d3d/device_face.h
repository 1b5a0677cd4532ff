// device_face.h: the part of IDirect3DDevice7 that the software device
// (device.cpp) and the hardware device (hal_device.cpp) answer alike: the
// argument checks with the HRESULTs Direct3D 7 gives, and the storing into
// the shared state records (render_state.h). Each device calls these and
// then does its own part: the software device bumps the serials its
// pipeline records by, the hardware device marks its OpenGL state stale.
// Not here: anything a device draws with, a target's memory or
// framebuffer, Clear's filling.
#pragma once

#include <vector>

#include <d3d.h>

#include "d3d/render_state.h"
#include "d3d/surface_access.h"

// The lights a device holds, by light index, and how many are enabled.
struct LightTable {
  std::vector<LightSlot> slots;  // grown by SetLight and LightEnable up to the largest index used
  DWORD enabled = 0;             // at most MaxActiveLights
};

// The textures set on the stages; each one referenced.
using StageTextures = IDirectDrawSurface7* [TextureStageCount];

// What either device's face holds; the functions below work on its parts.
struct DeviceFace {
  DeviceState state;            // render and stage states, transforms, material, viewport
  LightTable lights;            // SetLight and LightEnable's
  StageTextures textures = {};  // SetTexture's, referenced; ReleaseStageTextures lets them go
  bool inScene = false;         // between BeginScene and EndScene
};

// The IDirect3DDevice7 methods both devices implement, declared once in
// each device's class so that the two faces cannot drift apart.
#define QUORVELLAN_DEVICE7_METHODS                                                                                  \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;                                    \
  ULONG STDMETHODCALLTYPE AddRef() override;                                                                        \
  ULONG STDMETHODCALLTYPE Release() override;                                                                       \
  HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 description) override;                                         \
  HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override;    \
  HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD flags) override;                     \
  HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7* target) override;                                 \
  HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7 viewport) override;                                          \
  HRESULT STDMETHODCALLTYPE GetViewport(LPD3DVIEWPORT7 viewport) override;                                          \
  HRESULT STDMETHODCALLTYPE BeginScene() override;                                                                  \
  HRESULT STDMETHODCALLTYPE EndScene() override;                                                                    \
  HRESULT STDMETHODCALLTYPE Clear(DWORD rectCount, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z,       \
                                  DWORD stencil) override;                                                          \
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) override;                 \
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) override;                 \
  HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7 material) override;                                          \
  HRESULT STDMETHODCALLTYPE GetMaterial(LPD3DMATERIAL7 material) override;                                          \
  HRESULT STDMETHODCALLTYPE SetLight(DWORD lightIndex, LPD3DLIGHT7 light) override;                                 \
  HRESULT STDMETHODCALLTYPE GetLight(DWORD lightIndex, LPD3DLIGHT7 light) override;                                 \
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD lightIndex, BOOL enable) override;                                    \
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD lightIndex, BOOL* enabled) override;                               \
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;                         \
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override;                       \
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override;                         \
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) override;                        \
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override; \
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value)        \
      override;                                                                                                     \
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices,        \
                                                 DWORD vertexCount, LPWORD indices, DWORD indexCount,               \
                                                 DWORD flags) override

// [SECTION] Lifetime and targets
// QueryInterface of a device: IID_IDirect3DDevice7 only.
HRESULT QueryDeviceInterface(IDirect3DDevice7* device, REFIID riid, void** object);
// CreateDevice's last step: `created` handed out, or released when its
// initialisation failed.
HRESULT HandOverDevice(IDirect3DDevice7* created, HRESULT initialised, IDirect3DDevice7** device);
// CreateDevice's and SetRenderTarget's checks of a target: its memory, its
// caps and colour format, and the attached z-buffer (returned, no reference
// added) in a format `depthFormat` accepts and at least the target's size.
HRESULT CheckRenderTarget(const SurfaceAccess& access, bool (*depthFormat)(const DDPIXELFORMAT& format),
                          IDirectDrawSurface7* target, IDirectDrawSurface7*& zBuffer, SurfaceMemory& memory);
HRESULT FetchRenderTarget(IDirectDrawSurface7* target, IDirectDrawSurface7** out);
// Releases the stages' textures and empties them.
void ReleaseStageTextures(StageTextures& textures);

// A format the texture sampler reads (and so SetTexture accepts).
bool IsTextureFormat(const DDPIXELFORMAT& format);
bool InUnitRange(float value);  // 0 <= value <= 1: depths and viewport z

// [SECTION] Description
// GetCaps's answer as both devices give it; each then sets what is its own
// (device caps, largest texture, guard band, its identifier).
HRESULT DescribeDeviceCaps(LPD3DDEVICEDESC7 description);
HRESULT EnumerateTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context);

// [SECTION] Viewport
// Stores `viewport` if it fits in `target` (read through `access`).
HRESULT StoreViewport(DeviceState& state, const SurfaceAccess& access, IDirectDrawSurface7* target,
                      const D3DVIEWPORT7* viewport);
HRESULT FetchViewport(const DeviceState& state, D3DVIEWPORT7* viewport);
// A new target of this size: a viewport that no longer fits becomes the whole target.
void FitViewport(DeviceState& state, DWORD targetWidth, DWORD targetHeight);
// The viewport as a rectangle of the target.
RECT ViewportRect(const D3DVIEWPORT7& viewport);

// [SECTION] Scenes and Clear
// BeginScene's refusals: already in a scene, or the target's memory gone.
HRESULT CheckBeginScene(bool inScene, const SurfaceAccess& access, IDirectDrawSurface7* target);
// EndScene's refusal, and the scene ended.
HRESULT LeaveScene(bool& inScene);
// Clear's argument checks; `zBuffer`: the device has one.
HRESULT CheckClear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DVALUE z, bool zBuffer);
// Rectangle `i` of a Clear cut to `viewport` (the whole viewport when there
// are no rectangles); false when nothing of it is left.
bool ClearRect(const RECT& viewport, DWORD rectCount, const D3DRECT* rects, DWORD i, RECT& cut);

// [SECTION] Transforms, material and lights
HRESULT StoreTransform(DeviceState& state, D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
HRESULT FetchTransform(const DeviceState& state, D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix);
HRESULT StoreMaterial(DeviceState& state, const D3DMATERIAL7* material);
HRESULT FetchMaterial(const DeviceState& state, D3DMATERIAL7* material);
HRESULT StoreLight(LightTable& lights, DWORD index, const D3DLIGHT7* light);
HRESULT FetchLight(const LightTable& lights, DWORD index, D3DLIGHT7* light);
// `changed`: the light was switched (an enable of what was already so is
// D3D_OK and no change).
HRESULT EnableLight(LightTable& lights, DWORD index, BOOL enable, bool& changed);
HRESULT FetchLightEnable(const LightTable& lights, DWORD index, BOOL* enabled);

// [SECTION] Render and texture-stage state
HRESULT StoreRenderState(DeviceState& state, D3DRENDERSTATETYPE type, DWORD value);
HRESULT FetchRenderState(const DeviceState& state, D3DRENDERSTATETYPE type, DWORD* value);
// References `texture` (may be null) and releases what the stage held.
HRESULT StoreTexture(StageTextures& textures, const SurfaceAccess& access, DWORD stage, IDirectDrawSurface7* texture);
HRESULT FetchTexture(const StageTextures& textures, DWORD stage, IDirectDrawSurface7** texture);
HRESULT StoreStageState(DeviceState& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
HRESULT FetchStageState(const DeviceState& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value);

// [SECTION] Drawing
// DrawIndexedPrimitive's checks. D3D_OK with `nothing` set: a call with no
// vertices or no indices, which draws nothing and succeeds.
HRESULT CheckDraw(bool inScene, D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices, DWORD vertexCount,
                  const WORD* indices, DWORD indexCount, bool& nothing);
