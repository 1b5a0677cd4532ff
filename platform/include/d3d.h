// d3d.h (host target): Direct3D 7 as src/ calls it. IDirect3D7 comes from
// the DirectDraw object (QueryInterface); its software device draws into
// DirectDraw surfaces. Implemented by platform/d3d.
//
// Index:
//   [SECTION] Identifiers   interfaces and device kinds
//   [SECTION] Result codes  D3DERR_*
//   [SECTION] Interfaces    IDirect3D7, IDirect3DDevice7
//
// Interfaces declare the methods src/ uses, plus the getters tests read
// state back with.
#pragma once

#include <windows.h>
#include <unknwn.h>
#include <ddraw.h>
#include <d3dtypes.h>
#include <d3dcaps.h>

struct IDirect3D7;
struct IDirect3DDevice7;
using LPDIRECT3D7 = IDirect3D7*;
using LPDIRECT3DDEVICE7 = IDirect3DDevice7*;

// [SECTION] Identifiers
extern const GUID IID_IDirect3D7;
extern const GUID IID_IDirect3DDevice7;
extern const GUID IID_IDirect3DHALDevice;     // hardware rasterizer: OpenGL, where it is 3D hardware
extern const GUID IID_IDirect3DTnLHalDevice;  // hardware transform and lighting: the same device
extern const GUID IID_IDirect3DRGBDevice;     // the software device

// Enumerations call back once per format, in the device's order, until the
// callback answers DDENUMRET_CANCEL.
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT(CALLBACK*)(LPDDPIXELFORMAT format, LPVOID context);

// [SECTION] Result codes: the DirectDraw facility, codes 700 and up.
inline constexpr HRESULT D3D_OK = S_OK;
inline constexpr HRESULT D3DERR_INVALID_DEVICE = MakeDirectDrawResult(705);
inline constexpr HRESULT D3DERR_INITFAILED = MakeDirectDrawResult(706);
inline constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDirectDrawResult(2042);
inline constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDirectDrawResult(721);
inline constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDirectDrawResult(742);
inline constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDirectDrawResult(743);
inline constexpr HRESULT D3DERR_SCENE_END_FAILED = MakeDirectDrawResult(744);
inline constexpr HRESULT D3DERR_LIGHT_SET_FAILED = MakeDirectDrawResult(750);
inline constexpr HRESULT D3DERR_ZBUFFER_NOTPRESENT = MakeDirectDrawResult(769);
inline constexpr HRESULT D3DERR_INVALIDCALL = MakeDirectDrawResult(2041);
inline constexpr HRESULT D3DERR_LIGHTNOTENABLED = MakeDirectDrawResult(2052);

// [SECTION] Interfaces
struct IDirect3DDevice7 : IUnknown {
  // Description and targets.
  virtual HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 description) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD flags) = 0;  // takes up its z-buffer
  virtual HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7* target) = 0;              // adds a reference
  virtual HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7 viewport) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetViewport(LPD3DVIEWPORT7 viewport) = 0;
  // Scenes: drawing is allowed only between BeginScene and EndScene.
  virtual HRESULT STDMETHODCALLTYPE BeginScene() = 0;
  virtual HRESULT STDMETHODCALLTYPE EndScene() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clear(DWORD rectCount, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z,
                                          DWORD stencil) = 0;
  // Transforms, material and lights.
  virtual HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7 material) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMaterial(LPD3DMATERIAL7 material) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLight(DWORD lightIndex, LPD3DLIGHT7 light) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLight(DWORD lightIndex, LPD3DLIGHT7 light) = 0;
  virtual HRESULT STDMETHODCALLTYPE LightEnable(DWORD lightIndex, BOOL enable) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD lightIndex, BOOL* enabled) = 0;
  // Render and texture-stage state.
  virtual HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) = 0;  // null: no texture
  virtual HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) = 0;
  // Drawing: triangle lists of D3DFVF_VERTEX with 16-bit indices.
  virtual HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices,
                                                         DWORD vertexCount, LPWORD indices, DWORD indexCount,
                                                         DWORD flags) = 0;

 protected:
  ~IDirect3DDevice7() = default;
};

struct IDirect3D7 : IUnknown {
  // IID_IDirect3DRGBDevice gives the software device drawing into `target`;
  // the hardware identifiers give the OpenGL device where the machine has 3D
  // hardware, and answer D3DERR_INVALID_DEVICE elsewhere.
  virtual HRESULT STDMETHODCALLTYPE CreateDevice(REFCLSID deviceKind, LPDIRECTDRAWSURFACE7 target,
                                                 LPDIRECT3DDEVICE7* device) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumZBufferFormats(REFCLSID deviceKind, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                                       LPVOID context) = 0;

 protected:
  ~IDirect3D7() = default;
};
