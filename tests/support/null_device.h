// null_device.h: a Direct3D 7 device that accepts every call and draws
// nothing, for tools and tests that run the arena or the scene without a
// display. It lives on the stack of its user: AddRef and Release count but
// never free. Tests derive from it and override what they record.
#pragma once

#include <windows.h>
#include <d3d.h>

// Implements the Direct3D 7 device interface with stubs whose fixed results let calling code run
// its normal path. Arguments are ignored apart from a few output pointers, which are set to null,
// and the reference count is the only state. Nothing passed to a setter can therefore be read back
// through a getter. A derived class such as RecordingDevice overrides the calls it wants to
// observe and inherits the rest.
class NullDevice : public IDirect3DDevice7 {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    // Cleared before failing, so a caller that ignores the result holds null rather than a stray
    // pointer.
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Stops at zero because the count is unsigned: one more decrement would wrap to 4294967295. From
  // the initial 1, an AddRef and three Releases return 2, 1, 0 and 0.
  ULONG STDMETHODCALLTYPE Release() override { return references_ > 0 ? --references_ : 0; }

  // Success here does not mean the structure was filled: it keeps whatever the caller put in it,
  // so clear it before the call if its fields are read afterwards.
  HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7) override { return S_OK; }
  // The callback is never invoked, so a caller sees a successful enumeration that offered no
  // formats.
  HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK, LPVOID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7, DWORD) override { return S_OK; }
  // Unlike the neighbouring getters this one fails, so callers take their path for a device
  // without a target.
  HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7* target) override {
    if (target) *target = nullptr;
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetViewport(LPD3DVIEWPORT7) override { return S_OK; }
  // No scene state is kept, so unpaired or nested BeginScene and EndScene calls succeed too.
  HRESULT STDMETHODCALLTYPE BeginScene() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EndScene() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Clear(DWORD, LPD3DRECT, DWORD, D3DCOLOR, D3DVALUE, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE, LPD3DMATRIX) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE, LPD3DMATRIX) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetMaterial(LPD3DMATERIAL7) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD, LPD3DLIGHT7) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetLight(DWORD, LPD3DLIGHT7) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD, BOOL*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE, LPDWORD) override { return S_OK; }
  // Takes no reference on the surface, so its count stays as the caller left it.
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD, LPDIRECTDRAWSURFACE7) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD, LPDIRECTDRAWSURFACE7* texture) override {
    // Success with null reads as an empty stage, even after SetTexture was given a surface, and
    // leaves the caller nothing to release.
    if (texture) *texture = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, LPDWORD) override { return S_OK; }
  // The vertex and index arrays are never read, so neither their contents nor the counts matter
  // here.
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE, DWORD, LPVOID, DWORD, LPWORD, DWORD,
                                                 DWORD) override {
    return S_OK;
  }

#ifdef _WIN32
  // The system's interface declares the whole Direct3D 7 device; the saver
  // calls none of these, so they only say so.
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D7** direct3d) override {
    // These overrides are needed on Windows, since one left pure virtual would make the class
    // abstract and impossible to instantiate.
    if (direct3d) *direct3d = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return E_NOTIMPL; }
  // The handle is not written, so the caller must check the result before using it.
  HRESULT STDMETHODCALLTYPE EndStateBlock(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PreLoad(IDirectDrawSurface7*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE, DWORD, void*, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClipStatus(D3DCLIPSTATUS*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveStrided(D3DPRIMITIVETYPE, DWORD, D3DDRAWPRIMITIVESTRIDEDDATA*, DWORD,
                                                 DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE, DWORD, D3DDRAWPRIMITIVESTRIDEDDATA*, DWORD,
                                                        WORD*, DWORD, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveVB(D3DPRIMITIVETYPE, IDirect3DVertexBuffer7*, DWORD, DWORD, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE, IDirect3DVertexBuffer7*, DWORD, DWORD, WORD*,
                                                   DWORD, DWORD) override {
    return E_NOTIMPL;
  }
  // Leaves the output array untouched along with the failure code.
  HRESULT STDMETHODCALLTYPE ComputeSphereVisibility(D3DVECTOR*, D3DVALUE*, DWORD, DWORD, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ValidateDevice(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE, LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Load(IDirectDrawSurface7*, POINT*, IDirectDrawSurface7*, RECT*, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD, D3DVALUE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD, D3DVALUE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD, void*, DWORD) override { return E_NOTIMPL; }
#endif

  // Virtual so that deleting a derived device through a NullDevice pointer runs the derived
  // destructor; Release never leads here.
  virtual ~NullDevice() = default;

 private:
  // Starts at one for the creator's own reference, as COM objects do.
  ULONG references_ = 1;
};
