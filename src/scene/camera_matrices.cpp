// camera_matrices.cpp: the left-handed look-at view matrix and the perspective
// projection. Both validate before they write, so a failed call leaves `out`
// exactly as it was.
//
// The degenerate tests are written as !(length >= threshold) so that a NaN
// length (from a NaN or infinite input) counts as degenerate too.
#include <cmath>

#include "scene/scene_math.h"

namespace {

constexpr float MinViewLength = 1e-6f;           // below this a direction has no usable heading
constexpr float MinProjectionSeparation = 0.01f;  // far - near and sin(fov / 2) must reach this

float VectorLength(const D3DVECTOR& v) { return sqrtf(VectorLengthSquared(v)); }

// v - s w, the part of v left after removing s times w.
D3DVECTOR Subtract(const D3DVECTOR& v, float s, const D3DVECTOR& w) {
  D3DVECTOR r;
  return MakeVector(r, v.x - s * w.x, v.y - s * w.y, v.z - s * w.z);
}

D3DVECTOR Divide(const D3DVECTOR& v, float d) {
  D3DVECTOR r;
  return MakeVector(r, v.x / d, v.y / d, v.z / d);
}

}  // namespace

HRESULT BuildViewMatrix(D3DMATRIX& out, const D3DVECTOR& eye, const D3DVECTOR& target, const D3DVECTOR& up) {
  D3DVECTOR z;
  MakeVector(z, target.x - eye.x, target.y - eye.y, target.z - eye.z);  // view direction
  const float zLength = VectorLength(z);
  if (!(zLength >= MinViewLength)) return E_INVALIDARG;  // eye and target coincide
  z = Divide(z, zLength);

  D3DVECTOR y = Subtract(up, VectorDot(up, z), z);  // up with its share along z removed
  float yLength = VectorLength(y);
  if (!(yLength >= MinViewLength)) {
    D3DVECTOR worldUp;
    y = Subtract(MakeVector(worldUp, 0.0f, 1.0f, 0.0f), z.y, z);  // up was parallel to z: try world +y
    yLength = VectorLength(y);
    if (!(yLength >= MinViewLength)) {
      D3DVECTOR worldForward;
      y = Subtract(MakeVector(worldForward, 0.0f, 0.0f, 1.0f), z.z, z);  // looking straight up or down: +z
      yLength = VectorLength(y);
      if (!(yLength >= MinViewLength)) return E_INVALIDARG;
    }
  }
  y = Divide(y, yLength);

  D3DVECTOR x;  // Y x Z: unit already, since Y and Z are orthonormal
  MakeVector(x, y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x);

  // The axes go into the columns, so [p 1] x M gives p's coordinates along
  // X, Y, Z measured from the eye.
  BuildIdentityMatrix(out);
  out._11 = x.x; out._12 = y.x; out._13 = z.x;
  out._21 = x.y; out._22 = y.y; out._23 = z.y;
  out._31 = x.z; out._32 = y.z; out._33 = z.z;
  out._41 = -VectorDot(x, eye);
  out._42 = -VectorDot(y, eye);
  out._43 = -VectorDot(z, eye);
  return S_OK;
}

HRESULT BuildProjectionMatrix(D3DMATRIX& out, float fieldOfView, float aspect, float nearPlane, float farPlane) {
  if (std::fabs(farPlane - nearPlane) < MinProjectionSeparation) return E_INVALIDARG;  // depth range collapses
  const float halfAngle = fieldOfView / 2.0f;
  const float sinHalf = sinf(halfAngle);
  if (std::fabs(sinHalf) < MinProjectionSeparation) return E_INVALIDARG;  // cotangent would blow up

  const float c = cosf(halfAngle) / sinHalf;    // cot(fov / 2): the screen edge maps to +-1
  const float q = farPlane / (farPlane - nearPlane);  // maps near..far to depth 0..1
  out = D3DMATRIX{};
  out._11 = aspect * c;
  out._22 = c;
  out._33 = q;
  out._34 = 1.0f;  // w takes the view-space z for the perspective divide
  out._43 = -q * nearPlane;
  return S_OK;
}
