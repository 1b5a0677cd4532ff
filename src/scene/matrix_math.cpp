// matrix_math.cpp: identity, 4 x 4 product and rotation about z on D3DMATRIX.
// Matrices hold row vectors ([x y z 1] x M), so a x b applies a first.
//
// The product works on float[16] copies taken with memcpy: D3DMATRIX only
// publishes the named members _11.._44, not an indexable array.
#include <cmath>
#include <cstring>

#include "scene/scene_math.h"

D3DMATRIX& BuildIdentityMatrix(D3DMATRIX& out) {
  out._11 = 1.0f; out._12 = 0.0f; out._13 = 0.0f; out._14 = 0.0f;
  out._21 = 0.0f; out._22 = 1.0f; out._23 = 0.0f; out._24 = 0.0f;
  out._31 = 0.0f; out._32 = 0.0f; out._33 = 1.0f; out._34 = 0.0f;
  out._41 = 0.0f; out._42 = 0.0f; out._43 = 0.0f; out._44 = 1.0f;
  return out;
}

void MultiplyMatrices(D3DMATRIX& out, const D3DMATRIX& a, const D3DMATRIX& b) {
  float lhs[16];
  float rhs[16];
  std::memcpy(lhs, &a, sizeof lhs);
  std::memcpy(rhs, &b, sizeof rhs);

  float product[16] = {};  // zeroed, then summed from k = 0 upward
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) {
        product[4 * i + j] += lhs[4 * i + k] * rhs[4 * k + j];  // row i of a dot column j of b
      }
    }
  }
  std::memcpy(&out, product, sizeof product);  // written last, so out may alias a or b
}

D3DMATRIX& BuildRotationZMatrix(D3DMATRIX& out, float angle) {
  const float c = cosf(angle);
  const float s = sinf(angle);
  BuildIdentityMatrix(out);
  out._11 = c;   // x axis turns towards +y for a positive angle
  out._12 = s;
  out._21 = -s;
  out._22 = c;
  return out;
}
