// d3dcaps.h (host target): what a Direct3D 7 device reports about itself
// (IDirect3DDevice7::GetCaps).
#pragma once

#include <windows.h>
#include <d3dtypes.h>

// Holds the capability report a device gives through GetCaps: a description record with one nested
// set of drawing capabilities for lines and another for triangles, plus the bit constants its
// fields are built from. A caller tests a field with & against the constants of the prefix named
// beside it; the families reuse the same low bits, so a constant has no meaning against another
// family's field. The records hold plain values and no pointers, so a copy stands on its own.
struct D3DPRIMCAPS {
  DWORD dwSize;
  DWORD dwMiscCaps;           // D3DPMISCCAPS_*
  DWORD dwRasterCaps;         // D3DPRASTERCAPS_*
  DWORD dwZCmpCaps;           // D3DPCMPCAPS_*
  DWORD dwSrcBlendCaps;
  DWORD dwDestBlendCaps;
  DWORD dwAlphaCmpCaps;
  DWORD dwShadeCaps;          // D3DPSHADECAPS_*
  DWORD dwTextureCaps;        // D3DPTEXTURECAPS_*
  DWORD dwTextureFilterCaps;  // D3DPTFILTERCAPS_*
  DWORD dwTextureBlendCaps;
  DWORD dwTextureAddressCaps;  // D3DPTADDRESSCAPS_*
  DWORD dwStippleWidth;
  DWORD dwStippleHeight;
};

// Unlike DDSURFACEDESC2 this record does not open with a dwSize; only the nested D3DPRIMCAPS carry
// one. Member order and widths are the published layout, so new members must not be slipped in
// between.
struct D3DDEVICEDESC7 {
  DWORD dwDevCaps;  // D3DDEVCAPS_*
  D3DPRIMCAPS dpcLineCaps;
  // Code that draws triangle lists must test this set; the line set may differ.
  D3DPRIMCAPS dpcTriCaps;
  DWORD dwDeviceRenderBitDepth;   // DDBD_* of the render targets it draws into
  DWORD dwDeviceZBufferBitDepth;  // DDBD_* of the z-buffers it uses
  DWORD dwMinTextureWidth, dwMinTextureHeight;
  DWORD dwMaxTextureWidth, dwMaxTextureHeight;  // 0 means no stated limit
  DWORD dwMaxTextureRepeat;
  DWORD dwMaxTextureAspectRatio;
  DWORD dwMaxAnisotropy;
  D3DVALUE dvGuardBandLeft, dvGuardBandTop, dvGuardBandRight, dvGuardBandBottom;
  D3DVALUE dvExtentsAdjust;
  DWORD dwStencilCaps;
  DWORD dwFVFCaps;
  DWORD dwTextureOpCaps;  // D3DTEXOPCAPS_*
  // WORD members come in pairs, which keeps the DWORDs after them aligned without padding.
  WORD wMaxTextureBlendStages;
  WORD wMaxSimultaneousTextures;
  DWORD dwMaxActiveLights;
  D3DVALUE dvMaxVertexW;
  GUID deviceGUID;  // the identifier the device was created with
  WORD wMaxUserClipPlanes;
  WORD wMaxVertexBlendMatrices;
  DWORD dwVertexProcessingCaps;  // D3DVTXPCAPS_*
  DWORD dwReserved1, dwReserved2, dwReserved3, dwReserved4;
};
using LPD3DDEVICEDESC7 = D3DDEVICEDESC7*;

// Depth flags of dwDeviceRenderBitDepth and dwDeviceZBufferBitDepth.
inline constexpr DWORD DDBD_8 = 0x800;
// The values fall as the depth rises, so test bits and never compare magnitudes: 16 and 32 bits
// together are 0x400 | 0x100 = 0x500.
inline constexpr DWORD DDBD_16 = 0x400;
inline constexpr DWORD DDBD_24 = 0x200;
inline constexpr DWORD DDBD_32 = 0x100;

inline constexpr DWORD D3DDEVCAPS_FLOATTLVERTEX = 0x1;
inline constexpr DWORD D3DDEVCAPS_EXECUTESYSTEMMEMORY = 0x10;
inline constexpr DWORD D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x40;
inline constexpr DWORD D3DDEVCAPS_TEXTURESYSTEMMEMORY = 0x100;
inline constexpr DWORD D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x200;
inline constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x400;
// Separate from the rasterization bit, since a device may rasterize in hardware while vertices are
// transformed on the CPU.
inline constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
inline constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x80000;

inline constexpr DWORD D3DPMISCCAPS_CULLNONE = 0x10;
inline constexpr DWORD D3DPMISCCAPS_CULLCW = 0x20;
inline constexpr DWORD D3DPMISCCAPS_CULLCCW = 0x40;

inline constexpr DWORD D3DPRASTERCAPS_DITHER = 0x1;
inline constexpr DWORD D3DPRASTERCAPS_ZTEST = 0x10;
inline constexpr DWORD D3DPRASTERCAPS_SUBPIXEL = 0x20;
inline constexpr DWORD D3DPRASTERCAPS_ZBUFFERLESSHSR = 0x8000;

// Each bit is 1 << (D3DCMP_* - 1): D3DCMP_LESSEQUAL is 4, giving 0x8.
inline constexpr DWORD D3DPCMPCAPS_NEVER = 0x1;
inline constexpr DWORD D3DPCMPCAPS_LESS = 0x2;
inline constexpr DWORD D3DPCMPCAPS_EQUAL = 0x4;
inline constexpr DWORD D3DPCMPCAPS_LESSEQUAL = 0x8;
inline constexpr DWORD D3DPCMPCAPS_GREATER = 0x10;
inline constexpr DWORD D3DPCMPCAPS_NOTEQUAL = 0x20;
inline constexpr DWORD D3DPCMPCAPS_GREATEREQUAL = 0x40;
inline constexpr DWORD D3DPCMPCAPS_ALWAYS = 0x80;

inline constexpr DWORD D3DPSHADECAPS_COLORFLATRGB = 0x2;
inline constexpr DWORD D3DPSHADECAPS_COLORGOURAUDRGB = 0x8;

inline constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
// This bit and SQUAREONLY state restrictions, not abilities: a 256x128 texture satisfies POW2 but
// not SQUAREONLY.
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x2;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
inline constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x20;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHAPALETTE = 0x80;

inline constexpr DWORD D3DPTFILTERCAPS_NEAREST = 0x1;
inline constexpr DWORD D3DPTFILTERCAPS_LINEAR = 0x2;
// Minification and magnification have their own bits, so support for one says nothing about the
// other.
inline constexpr DWORD D3DPTFILTERCAPS_MINFPOINT = 0x100;
inline constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x200;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFPOINT = 0x1000000;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x2000000;

inline constexpr DWORD D3DPTADDRESSCAPS_WRAP = 0x1;

// Follows D3DTOP_* in the same way as the comparisons: D3DTOP_MODULATE is 4, giving 1 << 3 = 0x8.
inline constexpr DWORD D3DTEXOPCAPS_DISABLE = 0x1;
inline constexpr DWORD D3DTEXOPCAPS_SELECTARG1 = 0x2;
inline constexpr DWORD D3DTEXOPCAPS_SELECTARG2 = 0x4;
inline constexpr DWORD D3DTEXOPCAPS_MODULATE = 0x8;

inline constexpr DWORD D3DVTXPCAPS_DIRECTIONALLIGHTS = 0x8;
// Covers spot lights as well as point lights, as both have a position.
inline constexpr DWORD D3DVTXPCAPS_POSITIONALLIGHTS = 0x10;
inline constexpr DWORD D3DVTXPCAPS_LOCALVIEWER = 0x20;
