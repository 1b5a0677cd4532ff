// scene_math.h: the scene's vector and matrix arithmetic on the Direct3D 7
// records. Pure functions on caller-owned records: no allocation, no device
// calls, no shared state.
//
// Conventions: left-handed, y up; matrices hold row vectors ([x y z 1] x M,
// translation in _41, _42, _43), so MultiplyMatrices(out, a, b) applies a first.
#pragma once

#include <windows.h>
#include <d3d.h>

// [SECTION] Vectors
D3DVECTOR& MakeVector(D3DVECTOR& v, float x, float y, float z);  // sets the components, returns v
float VectorLengthSquared(const D3DVECTOR& v);                    // x*x + y*y + z*z
float VectorDot(const D3DVECTOR& a, const D3DVECTOR& b);          // a.x*b.x + a.y*b.y + a.z*b.z

// [SECTION] Matrices
D3DMATRIX& BuildIdentityMatrix(D3DMATRIX& out);
void MultiplyMatrices(D3DMATRIX& out, const D3DMATRIX& a, const D3DMATRIX& b);  // out = a x b; out may alias a or b
D3DMATRIX& BuildRotationZMatrix(D3DMATRIX& out, float angle);                   // radians

// Left-handed look-at. E_INVALIDARG, with out untouched, when eye and target
// coincide or no up direction survives the fallbacks (0,1,0) and (0,0,1).
HRESULT BuildViewMatrix(D3DMATRIX& out, const D3DVECTOR& eye, const D3DVECTOR& target, const D3DVECTOR& up);

// Perspective projection. E_INVALIDARG, with out untouched, when |far - near|
// is below 0.01 or |sin(fov / 2)| is below 0.01. The aspect scales x only.
HRESULT BuildProjectionMatrix(D3DMATRIX& out, float fieldOfView, float aspect, float nearPlane, float farPlane);

// [SECTION] Materials
// Zeroes the record, then sets diffuse and ambient to (red, green, blue, alpha).
void FillMaterial(D3DMATERIAL7& material, float red, float green, float blue, float alpha);
