// d3dtypes.h (host target): the Direct3D 7 records, laid out as published.
//
// Each record keeps both of its published member spellings (x and dvX, ...)
// through anonymous unions, so code written against either compiles.
//
// Not here yet: viewports, device descriptions, render and texture stage states.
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

static_assert(sizeof(D3DMATRIX) == 64);
static_assert(sizeof(D3DVERTEX) == 32);
static_assert(sizeof(D3DMATERIAL7) == 68);
static_assert(sizeof(D3DLIGHT7) == 104);
