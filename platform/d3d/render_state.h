// render_state.h: the device state record of the software device: render
// states, texture-stage states, transforms, material, viewport and lights,
// with the Direct3D 7 defaults. Plain data; the COM device owns one.
#pragma once

#include <cstddef>

#include <d3d.h>

inline constexpr DWORD RenderStateCount = 256;      // render state numbers 1..255 are accepted
inline constexpr DWORD TextureStageCount = 8;        // stages 0..7 are stored; only stage 0 is drawn
inline constexpr DWORD TextureStageStateCount = 32;  // stage state numbers 1..31
inline constexpr DWORD MaxActiveLights = 8;          // lights enabled at one time (GetCaps says so)
inline constexpr DWORD MaxLightIndex = 4096;         // light indices 0..4095

struct LightSlot {
  D3DLIGHT7 light;
  bool present;  // set by SetLight, or by LightEnable on an empty index (the default light)
  bool enabled;
};

struct DeviceState {
  DWORD renderStates[RenderStateCount];
  DWORD stageStates[TextureStageCount][TextureStageStateCount];
  D3DMATRIX world;
  D3DMATRIX view;
  D3DMATRIX projection;
  D3DMATERIAL7 material;
  D3DVIEWPORT7 viewport;
};

// Fills `state` with what a new device starts with: the Direct3D 7 defaults,
// z testing on only when a z-buffer was attached to the target at creation,
// and a viewport covering the whole target.
void SetDefaultDeviceState(DeviceState& state, bool zBufferAttached, DWORD targetWidth, DWORD targetHeight);

// The light LightEnable creates on an index that was never set: white,
// directional, pointing along +z.
D3DLIGHT7 DefaultLight();

// Argument checks that answer the way SetLight does: D3D_OK or DDERR_INVALIDPARAMS.
HRESULT ValidateLight(const D3DLIGHT7& light);
