// scene_test_helpers.h: small builders and comparisons shared by the scene
// tests.
#pragma once

#include <cstring>

#include "scene/scene_math.h"

inline D3DVECTOR Vec(float x, float y, float z) {
  D3DVECTOR v;
  return MakeVector(v, x, y, z);
}

// [x y z 1] x M, dropping w.
inline D3DVECTOR Transform(const D3DVECTOR& p, const D3DMATRIX& m) {
  return Vec(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
             p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
             p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
}

inline bool SameBytes(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
