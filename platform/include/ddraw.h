// ddraw.h (host target): DirectDraw 7 as src/ calls it: the DirectDraw object
// of a display, surfaces (primary, flip chain, off-screen, textures,
// z-buffers), clippers and palettes. Implemented by platform/ddraw.
//
// Index:
//   [SECTION] Records       DDPIXELFORMAT, DDSCAPS2, DDCOLORKEY, DDSURFACEDESC2, DDBLTFX
//   [SECTION] Flags         cooperative levels, description, caps, pixel format, blit, flip, lock, palette
//   [SECTION] Result codes  DDERR_*
//   [SECTION] Interfaces    IDirectDraw7, IDirectDrawSurface7, IDirectDrawClipper, IDirectDrawPalette
//   [SECTION] Entry point   DirectDrawCreateEx
//
// Interfaces declare the methods src/ uses; a method that is not here is not
// offered on the host.
#pragma once

#include <windows.h>
#include <unknwn.h>

struct IDirectDraw7;
struct IDirectDrawSurface7;
struct IDirectDrawClipper;
struct IDirectDrawPalette;
using LPDIRECTDRAW7 = IDirectDraw7*;
using LPDIRECTDRAWSURFACE7 = IDirectDrawSurface7*;
using LPDIRECTDRAWCLIPPER = IDirectDrawClipper*;
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;

extern const GUID IID_IDirectDraw7;
extern const GUID IID_IDirectDrawSurface7;

// [SECTION] Records
struct DDPIXELFORMAT {  // 32 bytes
  DWORD dwSize;    // sizeof(DDPIXELFORMAT)
  DWORD dwFlags;   // DDPF_*
  DWORD dwFourCC;  // 0 for RGB formats
  union {
    DWORD dwRGBBitCount;      // bits per pixel of RGB and palettised formats
    DWORD dwZBufferBitDepth;  // depth bits of a z-buffer
    DWORD dwAlphaBitDepth;
    DWORD dwLuminanceBitCount;
  };
  union {
    DWORD dwRBitMask;
    DWORD dwStencilBitDepth;
  };
  union {
    DWORD dwGBitMask;
    DWORD dwZBitMask;  // the depth bits of a z-buffer pixel
  };
  union {
    DWORD dwBBitMask;
    DWORD dwStencilBitMask;
  };
  union {
    DWORD dwRGBAlphaBitMask;
    DWORD dwRGBZBitMask;
  };
};
using LPDDPIXELFORMAT = DDPIXELFORMAT*;

struct DDSCAPS2 {
  DWORD dwCaps;   // DDSCAPS_*
  DWORD dwCaps2;  // DDSCAPS2_*
  DWORD dwCaps3;
  DWORD dwCaps4;
};
using LPDDSCAPS2 = DDSCAPS2*;

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

struct DDSURFACEDESC2 {
  DWORD dwSize;   // sizeof(DDSURFACEDESC2); checked by every call that takes one
  DWORD dwFlags;  // DDSD_*: which members are valid
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;  // bytes from one row to the next
  union {
    DWORD dwBackBufferCount;
    DWORD dwDepth;
  };
  union {
    DWORD dwMipMapCount;
    DWORD dwRefreshRate;  // display modes: 0 = the display's default rate
  };
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  LPVOID lpSurface;  // Lock: the first byte of the locked rectangle
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;  // textures: the stage the texture is meant for
};
using LPDDSURFACEDESC2 = DDSURFACEDESC2*;

struct DDBLTFX {  // blit effects; only dwFillColor (with DDBLT_COLORFILL) is used
  DWORD dwSize;
  DWORD dwDDFX;
  DWORD dwROP;
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  DWORD dwZBufferOpCode;
  DWORD dwZBufferLow;
  DWORD dwZBufferHigh;
  DWORD dwZBufferBaseDest;
  DWORD dwZDestConstBitDepth;
  DWORD dwZDestConst;
  DWORD dwZSrcConstBitDepth;
  DWORD dwZSrcConst;
  DWORD dwAlphaEdgeBlendBitDepth;
  DWORD dwAlphaEdgeBlend;
  DWORD dwReserved;
  DWORD dwAlphaDestConstBitDepth;
  DWORD dwAlphaDestConst;
  DWORD dwAlphaSrcConstBitDepth;
  DWORD dwAlphaSrcConst;
  DWORD dwFillColor;  // in the destination's pixel format
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};
using LPDDBLTFX = DDBLTFX*;

// [SECTION] Flags
// SetCooperativeLevel
inline constexpr DWORD DDSCL_FULLSCREEN = 0x1;
inline constexpr DWORD DDSCL_ALLOWREBOOT = 0x2;
inline constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x4;
inline constexpr DWORD DDSCL_NORMAL = 0x8;
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
inline constexpr DWORD DDSCL_MULTITHREADED = 0x400;
inline constexpr DWORD DDSCL_FPUSETUP = 0x800;
inline constexpr DWORD DDSCL_FPUPRESERVE = 0x1000;

// DDSURFACEDESC2::dwFlags
inline constexpr DWORD DDSD_CAPS = 0x1;
inline constexpr DWORD DDSD_HEIGHT = 0x2;
inline constexpr DWORD DDSD_WIDTH = 0x4;
inline constexpr DWORD DDSD_PITCH = 0x8;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
inline constexpr DWORD DDSD_ZBUFFERBITDEPTH = 0x40;
inline constexpr DWORD DDSD_LPSURFACE = 0x800;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
inline constexpr DWORD DDSD_REFRESHRATE = 0x40000;
inline constexpr DWORD DDSD_TEXTURESTAGE = 0x100000;

// DDSCAPS2::dwCaps
inline constexpr DWORD DDSCAPS_ALPHA = 0x2;
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
inline constexpr DWORD DDSCAPS_COMPLEX = 0x8;
inline constexpr DWORD DDSCAPS_FLIP = 0x10;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr DWORD DDSCAPS_PALETTE = 0x100;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
inline constexpr DWORD DDSCAPS_3DDEVICE = 0x2000;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
inline constexpr DWORD DDSCAPS_VISIBLE = 0x8000;
inline constexpr DWORD DDSCAPS_ZBUFFER = 0x20000;
inline constexpr DWORD DDSCAPS_MIPMAP = 0x400000;
inline constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
// DDSCAPS2::dwCaps2
inline constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x10;

// DDPIXELFORMAT::dwFlags
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
inline constexpr DWORD DDPF_ALPHA = 0x2;
inline constexpr DWORD DDPF_FOURCC = 0x4;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
inline constexpr DWORD DDPF_RGB = 0x40;
inline constexpr DWORD DDPF_ZBUFFER = 0x400;
inline constexpr DWORD DDPF_STENCILBUFFER = 0x4000;
inline constexpr DWORD DDPF_LUMINANCE = 0x20000;
inline constexpr DWORD DDPF_BUMPLUMINANCE = 0x40000;
inline constexpr DWORD DDPF_BUMPDUDV = 0x80000;

// Blt, Flip, Lock
inline constexpr DWORD DDBLT_COLORFILL = 0x400;
inline constexpr DWORD DDBLT_WAIT = 0x1000000;
inline constexpr DWORD DDFLIP_WAIT = 0x1;
inline constexpr DWORD DDLOCK_WAIT = 0x1;
inline constexpr DWORD DDLOCK_READONLY = 0x10;
inline constexpr DWORD DDLOCK_WRITEONLY = 0x20;

// CreatePalette
inline constexpr DWORD DDPCAPS_8BIT = 0x4;
inline constexpr DWORD DDPCAPS_ALLOW256 = 0x40;
inline constexpr DWORD DDPCAPS_ALPHA = 0x400;

// Enumeration callbacks answer one of these.
inline constexpr HRESULT DDENUMRET_CANCEL = 0;  // stop
inline constexpr HRESULT DDENUMRET_OK = 1;      // go on

// [SECTION] Result codes: 0x8876xxxx, the DirectDraw facility.
constexpr HRESULT MakeDirectDrawResult(DWORD code) { return static_cast<HRESULT>(0x88760000u | code); }
inline constexpr HRESULT DD_OK = S_OK;
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DDERR_INVALIDCAPS = MakeDirectDrawResult(100);
inline constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MakeDirectDrawResult(110);
inline constexpr HRESULT DDERR_INVALIDMODE = MakeDirectDrawResult(120);
inline constexpr HRESULT DDERR_INVALIDOBJECT = MakeDirectDrawResult(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDirectDrawResult(145);
inline constexpr HRESULT DDERR_INVALIDRECT = MakeDirectDrawResult(150);
inline constexpr HRESULT DDERR_NOCLIPLIST = MakeDirectDrawResult(205);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDirectDrawResult(225);
inline constexpr HRESULT DDERR_NOTFOUND = MakeDirectDrawResult(255);
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDirectDrawResult(380);
inline constexpr HRESULT DDERR_SURFACEALREADYATTACHED = MakeDirectDrawResult(410);
inline constexpr HRESULT DDERR_SURFACEBUSY = MakeDirectDrawResult(430);
inline constexpr HRESULT DDERR_SURFACELOST = MakeDirectDrawResult(450);
inline constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDirectDrawResult(540);
inline constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDirectDrawResult(581);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDirectDrawResult(582);
inline constexpr HRESULT DDERR_NOTLOCKED = MakeDirectDrawResult(584);
inline constexpr HRESULT DDERR_WRONGMODE = MakeDirectDrawResult(587);
inline constexpr HRESULT DDERR_NOTPALETTIZED = MakeDirectDrawResult(589);
inline constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeDirectDrawResult(590);
inline constexpr HRESULT DDERR_DCALREADYCREATED = MakeDirectDrawResult(620);
inline constexpr HRESULT DDERR_CANTCREATEDC = MakeDirectDrawResult(610);
inline constexpr HRESULT DDERR_NODC = MakeDirectDrawResult(586);

// [SECTION] Interfaces
struct IDirectDrawClipper : IUnknown {
  // Clips blits to the primary surface to the visible part of `window`'s
  // client area. Flags must be 0.
  virtual HRESULT STDMETHODCALLTYPE SetHWnd(DWORD flags, HWND window) = 0;

 protected:
  ~IDirectDrawClipper() = default;
};

struct IDirectDrawPalette : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) = 0;

 protected:
  ~IDirectDrawPalette() = default;
};

struct IDirectDrawSurface7 : IUnknown {
  // Attachments: a flip chain's back buffer, an attached z-buffer.
  virtual HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) = 0;  // adds a reference
  // Presentation and copies.
  virtual HRESULT STDMETHODCALLTYPE Blt(LPRECT destination, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                                        DWORD flags, LPDDBLTFX effects) = 0;
  virtual HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) = 0;
  // Description and memory.
  virtual HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 description) = 0;
  virtual HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock(LPRECT rect) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) = 0;
  // Companions.
  virtual HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER clipper) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE palette) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID* directDraw) = 0;  // an IDirectDraw7, with a reference
  // Loss: DDERR_SURFACELOST from IsLost while the display is taken away.
  virtual HRESULT STDMETHODCALLTYPE IsLost() = 0;
  virtual HRESULT STDMETHODCALLTYPE Restore() = 0;

 protected:
  ~IDirectDrawSurface7() = default;
};

struct IDirectDraw7 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE TestCooperativeLevel() = 0;  // negative while the display is taken
  virtual HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2 description) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                                   DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE RestoreDisplayMode() = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                                                  IUnknown* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                                  IUnknown* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() = 0;

 protected:
  ~IDirectDraw7() = default;
};

// [SECTION] Entry point
// Creates the DirectDraw object of the display. `driver` null means the
// primary display driver; `iid` must be IID_IDirectDraw7; `outer` must be null.
HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, REFIID iid, IUnknown* outer);
