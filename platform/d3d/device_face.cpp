// device_face.cpp: the argument checks and state storing that the two
// Direct3D 7 devices share (device_face.h).
#include "d3d/device_face.h"

#include <algorithm>

#include "d3d/clipper.h"
#include "d3d/output_merge.h"
#include "d3d/texture_sampler.h"

namespace {

// Address modes beyond D3DPTADDRESSCAPS_WRAP that d3dcaps.h does not name.
constexpr DWORD AddressCapsMirror = 0x2;
constexpr DWORD AddressCapsClamp = 0x4;
constexpr DWORD FvfCapsOneTextureCoordinate = 1;  // D3DFVFCAPS_TEXCOORDCOUNTMASK part: one set
constexpr DWORD MaxVerticesPerDraw = 65536;       // all that 16-bit indices address

// Finds the slot for a light index, growing the table as needed: index 5 on an empty table makes
// six slots, with 0 to 4 left neither present nor enabled. The bound is tested before the resize,
// so a huge index gives null instead of a huge allocation. Growing may move the vector's storage,
// so the pointer is good only until the next call that grows it.
LightSlot* Slot(LightTable& lights, DWORD index) {
  if (index >= MaxLightIndex) return nullptr;
  if (index >= lights.slots.size()) lights.slots.resize(index + 1, LightSlot{D3DLIGHT7{}, false, false});
  return &lights.slots[index];
}

// Index 0 is refused because the stage state numbering starts at 1. Both the store and the fetch
// go through this test before they index the two-dimensional state array.
bool StageStateIndex(DWORD stage, DWORD index) {
  return stage < TextureStageCount && index != 0 && index < TextureStageStateCount;
}

}  // namespace

// [SECTION] Lifetime and targets
HRESULT QueryDeviceInterface(IDirect3DDevice7* device, REFIID riid, void** object) {
  // A successful query adds a reference that the caller must release. A refused one nulls the
  // output, so no stale pointer is left behind.
  if (!object) return E_POINTER;
  if (riid == IID_IDirect3DDevice7) {
    *object = device;
    device->AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The reference the device was created with either passes to the caller or is dropped here, so the
// caller must not release `created` itself. On failure `*device` is not written.
HRESULT HandOverDevice(IDirect3DDevice7* created, HRESULT initialised, IDirect3DDevice7** device) {
  if (FAILED(initialised)) {
    created->Release();
    return initialised;
  }
  *device = created;
  return D3D_OK;
}

HRESULT CheckRenderTarget(const SurfaceAccess& access, bool (*depthFormat)(const DDPIXELFORMAT& format),
                          IDirectDrawSurface7* target, IDirectDrawSurface7*& zBuffer, SurfaceMemory& memory) {
  if (!target || !access.memory(target, memory)) return DDERR_INVALIDPARAMS;
  DDSURFACEDESC2 description = {};
  // DirectDraw requires the structure's size to be filled in before the call and fails the call
  // otherwise.
  description.dwSize = sizeof description;
  if (FAILED(target->GetSurfaceDesc(&description))) return DDERR_INVALIDPARAMS;
  if (!(description.ddsCaps.dwCaps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;  // not made for drawing into
  TargetFormat format;
  if (!DescribeTargetFormat(memory.format, format)) return DDERR_INVALIDPIXELFORMAT;
  // From here on `zBuffer` is written even if a later check fails, and before here it is not
  // touched at all, so its value means something only when the result is D3D_OK. Null is a valid
  // outcome: a target without a z-buffer passes.
  zBuffer = access.attachedZBuffer(target);
  if (zBuffer) {
    SurfaceMemory z;
    if (!access.memory(zBuffer, z) || !depthFormat(z.format)) return DDERR_INVALIDPIXELFORMAT;
    // A larger z-buffer is accepted, a smaller one is not: every pixel of the target needs a depth
    // value at the same position. For a 640x480 target, 800x600 passes and 640x400 fails.
    if (z.width < memory.width || z.height < memory.height) return DDERR_INVALIDPARAMS;
  }
  return D3D_OK;
}

// Adds a reference for the caller. `target` is used without a null test, so the device must hold
// one when it calls this.
HRESULT FetchRenderTarget(IDirectDrawSurface7* target, IDirectDrawSurface7** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = target;
  target->AddRef();
  return D3D_OK;
}

// The loop variable is a reference to the array element, so the null is written back into the
// stage. A second call therefore finds nothing to release.
void ReleaseStageTextures(StageTextures& textures) {
  for (IDirectDrawSurface7*& texture : textures)
    if (texture) texture->Release(), texture = nullptr;
}

// Answers by running the sampler's own DescribeTexture on a made-up 1x1 surface, so the set of
// accepted formats cannot differ from what that function takes.
bool IsTextureFormat(const DDPIXELFORMAT& format) {
  SurfaceMemory probe = {};
  probe.bits = reinterpret_cast<BYTE*>(&probe);  // any non-null address: only the format is examined
  probe.width = probe.height = 1;
  probe.format = format;
  TextureView view;
  return DescribeTexture(probe, nullptr, view);
}

// A NaN fails both comparisons and so counts as out of range.
bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

// [SECTION] Description
HRESULT DescribeDeviceCaps(LPD3DDEVICEDESC7 d) {
  if (!d) return DDERR_INVALIDPARAMS;
  *d = D3DDEVICEDESC7{};
  d->dpcLineCaps.dwSize = sizeof(D3DPRIMCAPS);  // lines are not drawn: no line caps
  D3DPRIMCAPS& tri = d->dpcTriCaps;
  tri.dwSize = sizeof(D3DPRIMCAPS);
  tri.dwMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  tri.dwRasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SUBPIXEL;  // z-buffer needed
  // The eight comparisons match the range D3DCMP_NEVER to D3DCMP_ALWAYS that StoreRenderState
  // accepts for the z function; change the two together.
  tri.dwZCmpCaps = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL | D3DPCMPCAPS_LESSEQUAL |
                   D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL | D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_ALWAYS;
  tri.dwShadeCaps = D3DPSHADECAPS_COLORFLATRGB | D3DPSHADECAPS_COLORGOURAUDRGB;
  // Any size, not only squares or powers of two.
  tri.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA;
  tri.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR | D3DPTFILTERCAPS_MINFPOINT |
                            D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  tri.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | AddressCapsMirror | AddressCapsClamp;
  d->dwDeviceRenderBitDepth = DDBD_16 | DDBD_32;
  d->dwDeviceZBufferBitDepth = DDBD_16 | DDBD_32;
  d->dwMinTextureWidth = d->dwMinTextureHeight = 1;
  d->dwMaxTextureRepeat = 0x8000;
  d->dwMaxTextureAspectRatio = 0;  // no limit
  d->dwMaxAnisotropy = 1;
  d->dwFVFCaps = FvfCapsOneTextureCoordinate;
  d->dwTextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE;
  // One blend stage and one texture at a time are announced, although StoreTexture and
  // StoreStageState accept any stage below TextureStageCount.
  d->wMaxTextureBlendStages = 1;
  d->wMaxSimultaneousTextures = 1;
  d->dwMaxActiveLights = MaxActiveLights;
  d->dvMaxVertexW = 1e10f;
  d->dwVertexProcessingCaps = D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  return D3D_OK;
}

HRESULT EnumerateTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  for (const DDPIXELFORMAT& format : TextureFormats) {
    DDPIXELFORMAT copy = format;  // the callback may write to what it is given
    // A callback that cancels ends the enumeration early, which still counts as success.
    if (callback(&copy, context) == DDENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

// [SECTION] Viewport
HRESULT StoreViewport(DeviceState& state, const SurfaceAccess& access, IDirectDrawSurface7* target,
                      const D3DVIEWPORT7* viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  SurfaceMemory memory;
  if (!access.memory(target, memory)) return DDERR_INVALIDPARAMS;
  const D3DVIEWPORT7& v = *viewport;
  if (v.dwWidth == 0 || v.dwHeight == 0) return DDERR_INVALIDPARAMS;
  // Written as a subtraction so that a huge width cannot wrap a sum past the test. The first half
  // guarantees that the subtraction itself does not wrap. On a target 640 wide with dwX 600, a
  // width of 40 passes and 41 fails.
  if (v.dwX > memory.width || v.dwWidth > memory.width - v.dwX) return DDERR_INVALIDPARAMS;
  if (v.dwY > memory.height || v.dwHeight > memory.height - v.dwY) return DDERR_INVALIDPARAMS;
  if (!InUnitRange(v.dvMinZ) || !InUnitRange(v.dvMaxZ)) return DDERR_INVALIDPARAMS;
  // Reached only when all checks have passed, so a refused viewport leaves the previous one in
  // force.
  state.viewport = v;
  return D3D_OK;
}

HRESULT FetchViewport(const DeviceState& state, D3DVIEWPORT7* viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  *viewport = state.viewport;
  return D3D_OK;
}

void FitViewport(DeviceState& state, DWORD targetWidth, DWORD targetHeight) {
  const D3DVIEWPORT7& v = state.viewport;
  // The sums cannot wrap for a viewport that came through StoreViewport, since it fitted its
  // target. An 800x600 viewport on a new 640x480 target becomes 0, 0, 640, 480, while its depth
  // range is kept. One that still fits is left alone, even if it covers only part of the target.
  if (v.dwX + v.dwWidth > targetWidth || v.dwY + v.dwHeight > targetHeight)
    state.viewport = {0, 0, targetWidth, targetHeight, v.dvMinZ, v.dvMaxZ};
}

// Right and bottom are exclusive: dwX 10 with dwWidth 100 gives 10 to 110. ClearRect relies on
// this when it tests for an empty result.
RECT ViewportRect(const D3DVIEWPORT7& v) {
  return {static_cast<LONG>(v.dwX), static_cast<LONG>(v.dwY), static_cast<LONG>(v.dwX + v.dwWidth),
          static_cast<LONG>(v.dwY + v.dwHeight)};
}

// [SECTION] Scenes and Clear
HRESULT CheckBeginScene(bool inScene, const SurfaceAccess& access, IDirectDrawSurface7* target) {
  // The flag comes in by value, so this only checks; the device sets its own `inScene` after
  // D3D_OK. LeaveScene, by contrast, clears the flag itself.
  if (inScene) return D3DERR_SCENE_IN_SCENE;
  SurfaceMemory memory;
  if (!access.memory(target, memory) || memory.lost || !memory.bits) return DDERR_SURFACELOST;
  return D3D_OK;
}

HRESULT LeaveScene(bool& inScene) {
  if (!inScene) return D3DERR_SCENE_NOT_IN_SCENE;
  inScene = false;
  return D3D_OK;
}

HRESULT CheckClear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DVALUE z, bool zBuffer) {
  if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return DDERR_INVALIDPARAMS;
  if (rectCount > 0 && !rects) return DDERR_INVALIDPARAMS;
  // Tested before the stencil flag, so a call asking for both z and stencil on a device without a
  // z-buffer reports the missing z-buffer.
  if ((flags & D3DCLEAR_ZBUFFER) && !zBuffer) return D3DERR_ZBUFFER_NOTPRESENT;
  if (flags & D3DCLEAR_STENCIL) return DDERR_INVALIDPARAMS;  // no z-buffer format has stencil bits to clear
  // `z` matters only when depth is being cleared; with the target flag alone any value passes.
  if ((flags & D3DCLEAR_ZBUFFER) && !InUnitRange(z)) return DDERR_INVALIDPARAMS;
  return D3D_OK;
}

// With no rectangles `i` is ignored and the whole viewport comes back, so the caller has to make
// one pass in that case. Otherwise `i` must be below `rectCount`.
bool ClearRect(const RECT& viewport, DWORD rectCount, const D3DRECT* rects, DWORD i, RECT& cut) {
  cut = viewport;
  if (rectCount > 0) {
    const D3DRECT& in = rects[i];
    // The cut is the intersection of the two: a viewport from 0 to 640 and a rectangle from 600 to
    // 700 leave 600 to 640.
    cut.left = std::max(cut.left, in.x1), cut.top = std::max(cut.top, in.y1);
    cut.right = std::min(cut.right, in.x2), cut.bottom = std::min(cut.bottom, in.y2);
  }
  // A rectangle outside the viewport, or one given with its corners reversed, ends with left at or
  // past right (or top at or past bottom) and is reported as empty.
  return cut.left < cut.right && cut.top < cut.bottom;
}

// [SECTION] Transforms, material and lights
HRESULT StoreTransform(DeviceState& state, D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  if (!matrix) return DDERR_INVALIDPARAMS;
  // The matrix is copied into the state, so the caller may change or free its own afterwards. An
  // unsupported type changes nothing.
  switch (type) {
    case D3DTRANSFORMSTATE_WORLD: state.world = *matrix; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: state.view = *matrix; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: state.projection = *matrix; return D3D_OK;
    default: return DDERR_INVALIDPARAMS;  // vertex blending and texture transforms are not offered
  }
}

HRESULT FetchTransform(const DeviceState& state, D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  if (!matrix) return DDERR_INVALIDPARAMS;
  switch (type) {
    case D3DTRANSFORMSTATE_WORLD: *matrix = state.world; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: *matrix = state.view; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: *matrix = state.projection; return D3D_OK;
    default: return DDERR_INVALIDPARAMS;
  }
}

HRESULT StoreMaterial(DeviceState& state, const D3DMATERIAL7* material) {
  if (!material) return DDERR_INVALIDPARAMS;
  state.material = *material;
  return D3D_OK;
}

HRESULT FetchMaterial(const DeviceState& state, D3DMATERIAL7* material) {
  if (!material) return DDERR_INVALIDPARAMS;
  *material = state.material;
  return D3D_OK;
}

HRESULT StoreLight(LightTable& lights, DWORD index, const D3DLIGHT7* light) {
  if (!light || index >= MaxLightIndex) return DDERR_INVALIDPARAMS;
  // Validation comes before Slot, so a rejected light neither grows the table nor overwrites the
  // light already there.
  const HRESULT valid = ValidateLight(*light);
  if (FAILED(valid)) return valid;
  // Cannot be null here, because the index was checked against the same limit above.
  LightSlot* slot = Slot(lights, index);
  slot->light = *light;
  // `enabled` is deliberately not touched: replacing a light that is on leaves it on, and the
  // table's count stays right.
  slot->present = true;
  return D3D_OK;
}

HRESULT FetchLight(const LightTable& lights, DWORD index, D3DLIGHT7* light) {
  // The size test must come first, as it guards the access to the slot. A slot that exists only
  // because a higher index was used is not present, and is refused like an index past the end.
  if (!light || index >= lights.slots.size() || !lights.slots[index].present) return DDERR_INVALIDPARAMS;
  *light = lights.slots[index].light;
  return D3D_OK;
}

HRESULT EnableLight(LightTable& lights, DWORD index, BOOL enable, bool& changed) {
  changed = false;
  if (index >= MaxLightIndex) return DDERR_INVALIDPARAMS;
  LightSlot* slot = Slot(lights, index);
  // This also happens when the call disables the light, so FetchLight and FetchLightEnable succeed
  // for the index afterwards.
  if (!slot->present) {  // enabling an index never set creates the default light there
    slot->light = DefaultLight();
    slot->present = true;
  }
  const bool on = enable != FALSE;
  // Comes before the limit test, so enabling a light that is already on succeeds even with
  // MaxActiveLights in use.
  if (on == slot->enabled) return D3D_OK;
  // The refused light stays in the table, present but off, so it can be enabled once another has
  // been switched off.
  if (on && lights.enabled >= MaxActiveLights) return D3DERR_LIGHT_SET_FAILED;
  slot->enabled = on;
  // The count is unsigned, and adding -1 wraps round to subtracting one. It cannot drop below
  // zero, because only a slot whose flag was on gets here with `on` false.
  lights.enabled += on ? 1 : -1;
  changed = true;
  return D3D_OK;
}

HRESULT FetchLightEnable(const LightTable& lights, DWORD index, BOOL* enabled) {
  if (!enabled || index >= lights.slots.size() || !lights.slots[index].present) return DDERR_INVALIDPARAMS;
  *enabled = lights.slots[index].enabled ? TRUE : FALSE;
  return D3D_OK;
}

// [SECTION] Render and texture-stage state
HRESULT StoreRenderState(DeviceState& state, D3DRENDERSTATETYPE type, DWORD value) {
  const DWORD index = static_cast<DWORD>(type);
  // Guards the array write at the end of the function, for known and unknown states alike.
  if (index == 0 || index >= RenderStateCount) return DDERR_INVALIDPARAMS;
  // Values of the states the devices draw with must mean something.
  switch (type) {
    // The cull modes run from 1 to 3, so 0 is refused rather than taken to mean no culling.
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
      // Accepts 0 (off), 1 (z-buffer) and 2 (the w-buffer setting).
      if (value > 2) return DDERR_INVALIDPARAMS;
      break;
    // Other states are stored with whatever value was given and can be read back; nothing here
    // checks them.
    default:
      break;
  }
  state.renderStates[index] = value;
  return D3D_OK;
}

HRESULT FetchRenderState(const DeviceState& state, D3DRENDERSTATETYPE type, DWORD* value) {
  const DWORD index = static_cast<DWORD>(type);
  if (!value || index == 0 || index >= RenderStateCount) return DDERR_INVALIDPARAMS;
  *value = state.renderStates[index];
  return D3D_OK;
}

HRESULT StoreTexture(StageTextures& textures, const SurfaceAccess& access, DWORD stage,
                     IDirectDrawSurface7* texture) {
  if (stage >= TextureStageCount) return DDERR_INVALIDPARAMS;
  if (texture) {
    SurfaceMemory memory;
    if (!access.memory(texture, memory)) return DDERR_INVALIDPARAMS;
    if (!IsTextureFormat(memory.format)) return DDERR_INVALIDPIXELFORMAT;
    // The new texture is referenced before the old one is released. If both are the same surface
    // and the stage holds its last reference, the opposite order would destroy it before it was
    // stored again.
    texture->AddRef();
  }
  if (textures[stage]) textures[stage]->Release();
  textures[stage] = texture;
  return D3D_OK;
}

HRESULT FetchTexture(const StageTextures& textures, DWORD stage, IDirectDrawSurface7** texture) {
  if (!texture || stage >= TextureStageCount) return DDERR_INVALIDPARAMS;
  *texture = textures[stage];
  // An empty stage gives null with D3D_OK; otherwise the caller receives a reference of its own to
  // release.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT StoreStageState(DeviceState& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  const DWORD index = static_cast<DWORD>(type);
  if (!StageStateIndex(stage, index)) return DDERR_INVALIDPARAMS;
  state.stageStates[stage][index] = value;
  // The last call wins: a later D3DTSS_ADDRESSU changes that direction only, and reading
  // D3DTSS_ADDRESS still returns the last combined value, not the current pair.
  if (type == D3DTSS_ADDRESS) {  // the combined address mode sets both directions
    state.stageStates[stage][D3DTSS_ADDRESSU] = value;
    state.stageStates[stage][D3DTSS_ADDRESSV] = value;
  }
  return D3D_OK;
}

HRESULT FetchStageState(const DeviceState& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  const DWORD index = static_cast<DWORD>(type);
  if (!value || !StageStateIndex(stage, index)) return DDERR_INVALIDPARAMS;
  *value = state.stageStates[stage][index];
  return D3D_OK;
}

// [SECTION] Drawing
HRESULT CheckDraw(bool inScene, D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices, DWORD vertexCount,
                  const WORD* indices, DWORD indexCount, bool& nothing) {
  // Set before any return, so the caller never reads a stale value after a refusal.
  nothing = false;
  if (!inScene) return D3DERR_SCENE_NOT_IN_SCENE;
  if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
    return D3DERR_INVALIDPRIMITIVETYPE;  // points, lines and unknown types alike
  if (vertexFormat != D3DFVF_VERTEX) return D3DERR_INVALIDVERTEXFORMAT;
  // Comes after the scene, type and format checks, so an empty call with a bad type still fails,
  // but before the pointer checks, so null pointers are fine when a count is zero.
  if (vertexCount == 0 || indexCount == 0) {
    nothing = true;
    return D3D_OK;
  }
  if (!vertices || !indices || vertexCount > MaxVerticesPerDraw) return DDERR_INVALIDPARAMS;
  // Only lists need whole triples. Strips and fans pass with any count, even one or two indices,
  // so the drawing code must cope with too few for a triangle.
  if (type == D3DPT_TRIANGLELIST && indexCount % 3 != 0) return DDERR_INVALIDPARAMS;
  DWORD largest = 0;  // a reduction without branches, which the compiler vectorizes
  for (DWORD i = 0; i < indexCount; ++i) largest = std::max<DWORD>(largest, indices[i]);
  // With 4 vertices the valid indices are 0 to 3, so a largest index of 4 is refused. Once this
  // passes, the indices can be used to read vertices without further bounds tests.
  if (largest >= vertexCount) return DDERR_INVALIDPARAMS;  // would read past the vertices
  return D3D_OK;
}
