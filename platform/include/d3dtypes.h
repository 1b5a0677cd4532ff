// d3dtypes.h (host target): the Direct3D 7 records, laid out as published.
//
// Each record keeps both of its published member spellings (x and dvX, ...)
// through anonymous unions, so code written against either compiles.
//
// Index:
//   [SECTION] Vectors and matrices   D3DVECTOR, D3DMATRIX
//   [SECTION] Colours and materials  D3DCOLORVALUE, D3DMATERIAL7
//   [SECTION] Lights                 D3DLIGHT7
//   [SECTION] Vertices               D3DVERTEX, D3DFVF_*
//   [SECTION] Viewport and clears    D3DVIEWPORT7, D3DRECT, D3DCLEAR_*
//   [SECTION] State names            transform, render and texture-stage states and their values
#pragma once

#include <windows.h>

using D3DVALUE = float;
using D3DCOLOR = DWORD;  // 0xAARRGGBB

// [SECTION] Vectors and matrices. Points are row vectors: p' = p x M.
struct D3DVECTOR {
  union { D3DVALUE x; D3DVALUE dvX; };
  union { D3DVALUE y; D3DVALUE dvY; };
  union { D3DVALUE z; D3DVALUE dvZ; };
};
using LPD3DVECTOR = D3DVECTOR*;

struct D3DMATRIX {
  D3DVALUE _11, _12, _13, _14;
  D3DVALUE _21, _22, _23, _24;
  D3DVALUE _31, _32, _33, _34;
  D3DVALUE _41, _42, _43, _44;  // translation in _41, _42, _43
};
using LPD3DMATRIX = D3DMATRIX*;

// [SECTION] Colours and materials
struct D3DCOLORVALUE {
  union { D3DVALUE r; D3DVALUE dvR; };
  union { D3DVALUE g; D3DVALUE dvG; };
  union { D3DVALUE b; D3DVALUE dvB; };
  union { D3DVALUE a; D3DVALUE dvA; };
};

struct D3DMATERIAL7 {
  union { D3DCOLORVALUE diffuse; D3DCOLORVALUE dcvDiffuse; };
  union { D3DCOLORVALUE ambient; D3DCOLORVALUE dcvAmbient; };
  union { D3DCOLORVALUE specular; D3DCOLORVALUE dcvSpecular; };
  union { D3DCOLORVALUE emissive; D3DCOLORVALUE dcvEmissive; };
  union { D3DVALUE power; D3DVALUE dvPower; };  // specular exponent
};
using LPD3DMATERIAL7 = D3DMATERIAL7*;

// [SECTION] Lights
enum D3DLIGHTTYPE {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
  D3DLIGHT_FORCE_DWORD = 0x7fffffff,  // as published: any 32-bit value is representable
};

struct D3DLIGHT7 {
  D3DLIGHTTYPE dltType;
  D3DCOLORVALUE dcvDiffuse;
  D3DCOLORVALUE dcvSpecular;
  D3DCOLORVALUE dcvAmbient;
  D3DVECTOR dvPosition;   // world space; point and spot lights
  D3DVECTOR dvDirection;  // spot and directional lights
  D3DVALUE dvRange;       // beyond this distance the light has no effect
  D3DVALUE dvFalloff;     // spot lights only
  D3DVALUE dvAttenuation0;  // 1 / (a0 + a1 d + a2 d^2)
  D3DVALUE dvAttenuation1;
  D3DVALUE dvAttenuation2;
  D3DVALUE dvTheta;  // spot inner cone, radians
  D3DVALUE dvPhi;    // spot outer cone, radians
};
using LPD3DLIGHT7 = D3DLIGHT7*;

// [SECTION] Vertices: position, normal, one texture coordinate pair; 32 bytes.
struct D3DVERTEX {
  union { D3DVALUE x; D3DVALUE dvX; };
  union { D3DVALUE y; D3DVALUE dvY; };
  union { D3DVALUE z; D3DVALUE dvZ; };
  union { D3DVALUE nx; D3DVALUE dvNX; };
  union { D3DVALUE ny; D3DVALUE dvNY; };
  union { D3DVALUE nz; D3DVALUE dvNZ; };
  union { D3DVALUE tu; D3DVALUE dvTU; };
  union { D3DVALUE tv; D3DVALUE dvTV; };
};
using LPD3DVERTEX = D3DVERTEX*;

// Flexible vertex format bits; the scene draws D3DFVF_VERTEX only.
inline constexpr DWORD D3DFVF_XYZ = 0x002;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_VERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 274

enum D3DPRIMITIVETYPE {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
  D3DPT_FORCE_DWORD = 0x7fffffff,
};

// [SECTION] Viewport and clears
struct D3DVIEWPORT7 {
  DWORD dwX;  // top-left corner on the render target, pixels
  DWORD dwY;
  DWORD dwWidth;
  DWORD dwHeight;
  D3DVALUE dvMinZ;  // depth range the projected z 0..1 maps to
  D3DVALUE dvMaxZ;
};
using LPD3DVIEWPORT7 = D3DVIEWPORT7*;

struct D3DRECT {
  LONG x1, y1;  // inclusive
  LONG x2, y2;  // exclusive
};
using LPD3DRECT = D3DRECT*;

inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// [SECTION] State names
enum D3DTRANSFORMSTATETYPE {
  D3DTRANSFORMSTATE_WORLD = 1,
  D3DTRANSFORMSTATE_VIEW = 2,
  D3DTRANSFORMSTATE_PROJECTION = 3,
  D3DTRANSFORMSTATE_FORCE_DWORD = 0x7fffffff,
};

enum D3DRENDERSTATETYPE {
  D3DRENDERSTATE_ZENABLE = 7,          // D3DZB_*; default TRUE only with a z-buffer at device creation
  D3DRENDERSTATE_FILLMODE = 8,         // D3DFILL_*
  D3DRENDERSTATE_SHADEMODE = 9,        // D3DSHADE_*
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_ALPHATESTENABLE = 15,
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_CULLMODE = 22,        // D3DCULL_*
  D3DRENDERSTATE_ZFUNC = 23,           // D3DCMP_*
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,
  D3DRENDERSTATE_FOGENABLE = 28,
  D3DRENDERSTATE_SPECULARENABLE = 29,
  D3DRENDERSTATE_CLIPPING = 136,
  D3DRENDERSTATE_LIGHTING = 137,
  D3DRENDERSTATE_AMBIENT = 139,        // global ambient, a D3DCOLOR
  D3DRENDERSTATE_COLORVERTEX = 141,
  D3DRENDERSTATE_LOCALVIEWER = 142,
  D3DRENDERSTATE_NORMALIZENORMALS = 143,
  D3DRENDERSTATE_FORCE_DWORD = 0x7fffffff,
};

enum D3DTEXTURESTAGESTATETYPE {
  D3DTSS_COLOROP = 1,    // D3DTOP_*
  D3DTSS_COLORARG1 = 2,  // D3DTA_*
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_ADDRESS = 12,   // D3DTADDRESS_*
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_MAGFILTER = 16,  // D3DTFG_*
  D3DTSS_MINFILTER = 17,  // D3DTFN_*
  D3DTSS_MIPFILTER = 18,  // D3DTFP_*
  D3DTSS_FORCE_DWORD = 0x7fffffff,
};

inline constexpr DWORD D3DZB_FALSE = 0;
inline constexpr DWORD D3DZB_TRUE = 1;
inline constexpr DWORD D3DFILL_POINT = 1;
inline constexpr DWORD D3DFILL_WIREFRAME = 2;
inline constexpr DWORD D3DFILL_SOLID = 3;
inline constexpr DWORD D3DSHADE_FLAT = 1;
inline constexpr DWORD D3DSHADE_GOURAUD = 2;
inline constexpr DWORD D3DCULL_NONE = 1;
inline constexpr DWORD D3DCULL_CW = 2;
inline constexpr DWORD D3DCULL_CCW = 3;  // the default: counter-clockwise triangles are not drawn
inline constexpr DWORD D3DCMP_NEVER = 1;
inline constexpr DWORD D3DCMP_LESS = 2;
inline constexpr DWORD D3DCMP_EQUAL = 3;
inline constexpr DWORD D3DCMP_LESSEQUAL = 4;
inline constexpr DWORD D3DCMP_GREATER = 5;
inline constexpr DWORD D3DCMP_NOTEQUAL = 6;
inline constexpr DWORD D3DCMP_GREATEREQUAL = 7;
inline constexpr DWORD D3DCMP_ALWAYS = 8;
inline constexpr DWORD D3DTOP_DISABLE = 1;
inline constexpr DWORD D3DTOP_SELECTARG1 = 2;
inline constexpr DWORD D3DTOP_SELECTARG2 = 3;
inline constexpr DWORD D3DTOP_MODULATE = 4;
inline constexpr DWORD D3DTA_DIFFUSE = 0;
inline constexpr DWORD D3DTA_CURRENT = 1;
inline constexpr DWORD D3DTA_TEXTURE = 2;
inline constexpr DWORD D3DTADDRESS_WRAP = 1;
inline constexpr DWORD D3DTADDRESS_MIRROR = 2;
inline constexpr DWORD D3DTADDRESS_CLAMP = 3;
inline constexpr DWORD D3DTFG_POINT = 1;
inline constexpr DWORD D3DTFG_LINEAR = 2;
inline constexpr DWORD D3DTFN_POINT = 1;
inline constexpr DWORD D3DTFN_LINEAR = 2;
inline constexpr DWORD D3DTFP_NONE = 1;

static_assert(sizeof(D3DMATRIX) == 64);
static_assert(sizeof(D3DVERTEX) == 32);
static_assert(sizeof(D3DMATERIAL7) == 68);
static_assert(sizeof(D3DLIGHT7) == 104);
