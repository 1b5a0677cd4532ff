// vector_math.cpp: construction, squared length and dot product of D3DVECTOR.
// Single precision throughout; the sums run left to right as written.
#include "scene/scene_math.h"

D3DVECTOR& MakeVector(D3DVECTOR& v, float x, float y, float z) {
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

float VectorLengthSquared(const D3DVECTOR& v) {
  return v.x * v.x + v.y * v.y + v.z * v.z;  // callers take sqrtf when they need the length
}

float VectorDot(const D3DVECTOR& a, const D3DVECTOR& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
