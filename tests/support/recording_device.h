// recording_device.h: a device that remembers what it is told, in call order:
// the light records it is given (lightCalls, for tests of what the arena tells
// the device), and every state, scene and draw call as one list (calls, for
// tests of the order in which the scene talks to the device). BeginScene's
// result can be chosen to take the failure paths.
#pragma once

#include <cstdio>
#include <ostream>
#include <vector>

#include "null_device.h"

struct LightCall {
  DWORD index;
  D3DLIGHT7 light;
};

enum class DeviceMethod {
  Clear,
  BeginScene,
  EndScene,
  SetTransform,
  SetMaterial,
  SetLight,
  LightEnable,
  SetRenderState,
  SetTexture,
  SetTextureStageState,
  DrawIndexedPrimitive,
};

// One recorded call. `number` holds the integer arguments in the order of the
// method's parameters, `pointer` the pointer arguments that are kept as
// addresses (Clear's rectangles, SetTexture's surface, the vertex and index
// arrays of a draw); matrices and materials are copied, unused fields are 0.
//   Clear                 number: rect count, flags, colour, stencil   z   pointer: rects
//   SetTransform          number: state                                matrix
//   SetMaterial                                                        material
//   SetLight              number: index                                (the record is in lightCalls)
//   LightEnable           number: index, enable
//   SetRenderState        number: state, value
//   SetTexture            number: stage                                pointer: surface
//   SetTextureStageState  number: stage, state, value
//   DrawIndexedPrimitive  number: type, vertex format, vertex count, index count, flags
//                         pointer: vertices, indices
struct DeviceCall {
  DeviceMethod method{};
  DWORD number[5] = {};
  const void* pointer[2] = {};
  float z = 0.0f;
  D3DMATRIX matrix = {};
  D3DMATERIAL7 material = {};
};

inline bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
  const float* x = &a._11;
  const float* y = &b._11;
  for (int i = 0; i < 16; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

inline bool SameColour(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

inline bool operator==(const DeviceCall& a, const DeviceCall& b) {
  for (int i = 0; i < 5; ++i)
    if (a.number[i] != b.number[i]) return false;
  return a.method == b.method && a.pointer[0] == b.pointer[0] && a.pointer[1] == b.pointer[1] && a.z == b.z &&
         SameMatrix(a.matrix, b.matrix) && SameColour(a.material.diffuse, b.material.diffuse) &&
         SameColour(a.material.ambient, b.material.ambient) && SameColour(a.material.specular, b.material.specular) &&
         SameColour(a.material.emissive, b.material.emissive) && a.material.power == b.material.power;
}

inline const char* MethodName(DeviceMethod method) {
  static constexpr const char* names[] = {"Clear",      "BeginScene",     "EndScene",   "SetTransform",
                                          "SetMaterial", "SetLight",      "LightEnable", "SetRenderState",
                                          "SetTexture", "SetTextureStageState", "DrawIndexedPrimitive"};
  return names[static_cast<int>(method)];
}

// GoogleTest prints a call this way in failure messages.
inline void PrintTo(const DeviceCall& call, std::ostream* out) {
  char text[512];
  std::snprintf(text, sizeof text, "%s(%lu %lu %lu %lu %lu; %p %p; z %g)", MethodName(call.method),
                static_cast<unsigned long>(call.number[0]), static_cast<unsigned long>(call.number[1]),
                static_cast<unsigned long>(call.number[2]), static_cast<unsigned long>(call.number[3]),
                static_cast<unsigned long>(call.number[4]), call.pointer[0], call.pointer[1], call.z);
  *out << text;
  if (call.method == DeviceMethod::SetTransform) {
    const float* m = &call.matrix._11;
    *out << " matrix";
    for (int i = 0; i < 16; ++i) *out << (i % 4 == 0 ? " | " : " ") << m[i];
  }
  if (call.method == DeviceMethod::SetMaterial) {
    const D3DMATERIAL7& m = call.material;
    *out << " diffuse " << m.diffuse.r << " " << m.diffuse.g << " " << m.diffuse.b << " " << m.diffuse.a << " ambient "
         << m.ambient.r << " " << m.ambient.g << " " << m.ambient.b << " " << m.ambient.a << " specular "
         << m.specular.r << " " << m.specular.g << " " << m.specular.b << " " << m.specular.a << " emissive "
         << m.emissive.r << " " << m.emissive.g << " " << m.emissive.b << " " << m.emissive.a << " power " << m.power;
  }
}

class RecordingDevice : public NullDevice {
 public:
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, LPD3DLIGHT7 light) override {
    lightCalls.push_back({index, *light});
    Record({DeviceMethod::SetLight, {index}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z,
                                  DWORD stencil) override {
    DeviceCall call{DeviceMethod::Clear, {count, flags, colour, stencil}, {rects}};
    call.z = z;
    Record(call);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    Record({DeviceMethod::BeginScene});
    return beginSceneResult;
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    Record({DeviceMethod::EndScene});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) override {
    DeviceCall call{DeviceMethod::SetTransform, {static_cast<DWORD>(state)}};
    call.matrix = *matrix;
    Record(call);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7 material) override {
    DeviceCall call{DeviceMethod::SetMaterial};
    call.material = *material;
    Record(call);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, BOOL enable) override {
    Record({DeviceMethod::LightEnable, {index, static_cast<DWORD>(enable)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    Record({DeviceMethod::SetRenderState, {static_cast<DWORD>(state), value}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override {
    Record({DeviceMethod::SetTexture, {stage}, {texture}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override {
    Record({DeviceMethod::SetTextureStageState, {stage, static_cast<DWORD>(state), value}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices,
                                                 DWORD vertexCount, LPWORD indices, DWORD indexCount,
                                                 DWORD flags) override {
    Record({DeviceMethod::DrawIndexedPrimitive,
            {static_cast<DWORD>(type), vertexFormat, vertexCount, indexCount, flags},
            {vertices, indices}});
    return S_OK;
  }

  // The recorded calls of one method, in order.
  std::vector<DeviceCall> CallsOf(DeviceMethod method) const {
    std::vector<DeviceCall> found;
    for (const DeviceCall& call : calls)
      if (call.method == method) found.push_back(call);
    return found;
  }

  std::vector<LightCall> lightCalls;
  std::vector<DeviceCall> calls;
  HRESULT beginSceneResult = S_OK;

 private:
  void Record(const DeviceCall& call) { calls.push_back(call); }
};
