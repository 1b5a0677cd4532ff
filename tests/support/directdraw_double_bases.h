// directdraw_double_bases.h: bases for test doubles of IDirectDraw7, its
// surfaces and clippers, and IDirect3D7 that compile on both targets. Our platform's headers
// declare only the methods the saver calls; the system's declare the whole
// interfaces. On Windows these bases give the rest, which only say
// E_NOTIMPL (nothing in src/ can call them); on the host they are the bare
// interfaces.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#ifdef _WIN32

// Fills in, for Windows builds, the interface methods that a test double has no interest in, so
// that a derived double writes only the methods its tests exercise. Each of the four classes
// overrides part of one system interface and leaves the remaining methods pure virtual, which
// keeps the class abstract until a double supplies them. The host branch makes the same four names
// plain aliases, so a double derives from one name and marks its methods override on both targets.
// The classes hold no data and no reference count.
class DirectDraw7Double : public IDirectDraw7 {
 public:
  HRESULT STDMETHODCALLTYPE Compact() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DuplicateSurface(LPDIRECTDRAWSURFACE7, LPDIRECTDRAWSURFACE7*) override { return E_NOTIMPL; }
  // The callback is not invoked, so a caller sees a failed call and not an empty enumeration.
  HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMMODESCALLBACK2) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumSurfaces(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK7) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FlipToGDISurface() override { return E_NOTIMPL; }
  // Like the other stubs with output parameters, it leaves them unwritten; a caller must test the
  // result before reading them.
  HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS, LPDDCAPS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFourCCCodes(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetGDISurface(LPDIRECTDRAWSURFACE7*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMonitorFrequency(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetScanLine(LPDWORD) override { return E_NOTIMPL; }
  // WINBOOL is the spelling of BOOL in the MinGW-w64 headers. The parameter types here have to
  // match the interface exactly, or override turns the mismatch into a compile error.
  HRESULT STDMETHODCALLTYPE GetVerticalBlankStatus(WINBOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD, HANDLE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAvailableVidMem(LPDDSCAPS2, LPDWORD, LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSurfaceFromDC(HDC, LPDIRECTDRAWSURFACE7*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE StartModeTest(LPSIZE, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EvaluateMode(DWORD, DWORD*) override { return E_NOTIMPL; }
};

// Still abstract: the IUnknown methods, attachment, Blt, Flip, Lock and Unlock, the DC calls,
// GetSurfaceDesc, GetDDInterface, SetClipper, SetPalette, IsLost and Restore are left to the
// double. A double that forgets one of them cannot be instantiated on Windows.
class DirectDrawSurface7Double : public IDirectDrawSurface7 {
 public:
  HRESULT STDMETHODCALLTYPE AddOverlayDirtyRect(LPRECT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BltBatch(LPDDBLTBATCH, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAttachedSurfaces(LPVOID, LPDDENUMSURFACESCALLBACK7) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBltStatus(DWORD) override { return E_NOTIMPL; }
  // This is the surface's own GetCaps, with one DDSCAPS2 argument; the DirectDraw object's method
  // of the same name takes two DDCAPS blocks.
  HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS2) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFlipStatus(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOverlayPosition(LPLONG, LPLONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT) override { return E_NOTIMPL; }
  // Takes the old LPDIRECTDRAW type, not the version 7 one, because that is how the interface
  // declares it.
  HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, LPDDSURFACEDESC2) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetOverlayPosition(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDOVERLAYFX) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UpdateOverlayDisplay(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PageLock(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PageUnlock(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSurfaceDesc(LPDDSURFACEDESC2, DWORD) override { return E_NOTIMPL; }
  // The private data calls store nothing: after a failed SetPrivateData there is nothing for
  // GetPrivateData to return.
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, LPVOID, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, LPVOID, LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUniquenessValue(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ChangeUniquenessValue() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPriority(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPriority(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetLOD(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetLOD(LPDWORD) override { return E_NOTIMPL; }
};

// Leaves SetHWnd and the three IUnknown methods to the double, the only clipper calls it must
// answer itself.
class DirectDrawClipperDouble : public IDirectDrawClipper {
 public:
  HRESULT STDMETHODCALLTYPE GetClipList(LPRECT, LPRGNDATA, LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetHWnd(HWND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsClipListChanged(WINBOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClipList(LPRGNDATA, DWORD) override { return E_NOTIMPL; }
};

// Leaves CreateDevice, EnumZBufferFormats and the IUnknown methods pure. EnumDevices fails without
// calling back, so code under test cannot discover devices through it.
class Direct3D7Double : public IDirect3D7 {
 public:
  HRESULT STDMETHODCALLTYPE EnumDevices(LPD3DENUMDEVICESCALLBACK7, void*) override { return E_NOTIMPL; }
  // The vertex buffer pointer is not set to null on this failure, so it keeps whatever the caller
  // had in it.
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(D3DVERTEXBUFFERDESC*, IDirect3DVertexBuffer7**, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EvictManagedTextures() override { return E_NOTIMPL; }
};

#else

using DirectDraw7Double = IDirectDraw7;
using DirectDrawSurface7Double = IDirectDrawSurface7;
using DirectDrawClipperDouble = IDirectDrawClipper;
using Direct3D7Double = IDirect3D7;

#endif
