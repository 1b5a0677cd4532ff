// sphere_mesh.cpp: the ball, a UV sphere of rings between two poles, scaled per
// axis. Allocates its two arrays with new[]; FreeSceneMeshes (or whoever owns
// the result) frees them with delete[].
//
// When the arrays cannot be had (out of memory, or more vertices than 16-bit
// indices address) the outputs become null pointers and zero counts, an empty
// mesh, and the result is 0. The arena start-up ignores the result, so the
// outputs must never be left dangling or half-built.
#include <cmath>
#include <cstdint>
#include <new>

#include "scene/mesh.h"
#include "scene/scene_math.h"

namespace {

constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 6.28318531f;

void StoreMesh(D3DVERTEX* vertices, DWORD vertexCount, WORD* indices, DWORD indexCount,
               D3DVERTEX*& outVertices, DWORD& outVertexCount, WORD*& outIndices, DWORD& outIndexCount) {
  outVertices = vertices;
  outVertexCount = vertexCount;
  outIndices = indices;
  outIndexCount = indexCount;
}

}  // namespace

int BuildSphereMesh(float radius, DWORD bandCount, DWORD segmentCount,
                    float scaleX, float scaleY, float scaleZ,
                    D3DVERTEX*& outVertices, DWORD& outVertexCount, WORD*& outIndices, DWORD& outIndexCount) {
  // 64-bit so that S (B + 1) cannot wrap round to a small, "valid" count.
  const std::uint64_t ringVertices64 = std::uint64_t{segmentCount} * (std::uint64_t{bandCount} + 1);
  if (ringVertices64 + 2 > MaxMeshVertices) {  // 16-bit indices could not reach the south pole
    StoreMesh(nullptr, 0, nullptr, 0, outVertices, outVertexCount, outIndices, outIndexCount);
    return 0;
  }
  const DWORD B = bandCount;
  const DWORD S = segmentCount;
  const DWORD F = static_cast<DWORD>(ringVertices64);  // vertices on the rings
  const DWORD vertexCount = F + 2;
  const DWORD indexCount = 6 * F;  // S fan triangles at each pole, 2 S per band

  D3DVERTEX* vertices = new (std::nothrow) D3DVERTEX[vertexCount];
  WORD* indices = new (std::nothrow) WORD[indexCount];
  if (vertices == nullptr || indices == nullptr) {
    delete[] vertices;
    delete[] indices;
    StoreMesh(nullptr, 0, nullptr, 0, outVertices, outVertexCount, outIndices, outIndexCount);
    return 0;
  }

  D3DVECTOR position;
  D3DVECTOR normal;
  MakeVertex(vertices[0], MakeVector(position, 0.0f, radius * scaleY, 0.0f),
             MakeVector(normal, 0.0f, 1.0f, 0.0f), 0.0f, 0.0f);  // north pole
  MakeVertex(vertices[F + 1], MakeVector(position, 0.0f, -(radius * scaleY), 0.0f),
             MakeVector(normal, 0.0f, -1.0f, 0.0f), 0.0f, 0.0f);  // south pole

  // Ring i sits at polar angle (i + 1) pi / (B + 2); its vertex j at azimuth
  // j 2 pi / S, starting on +z and turning towards +x. Both angles advance by
  // repeated addition of their step, not by multiplication; the last bits of
  // every vertex follow from that.
  if (S != 0) {  // no rings at all otherwise (and B could be huge)
    const float thetaStep = Pi / static_cast<float>(std::uint64_t{B} + 2);
    const float phiStep = TwoPi / static_cast<float>(S);
    float theta = thetaStep;
    for (DWORD i = 0; i <= B; ++i) {
      const float sinTheta = sinf(theta);
      const float cosTheta = cosf(theta);
      float phi = 0.0f;
      for (DWORD j = 0; j < S; ++j) {
        const float sinPhi = sinf(phi);
        const float cosPhi = cosf(phi);
        MakeVertex(vertices[1 + i * S + j],
                   MakeVector(position, scaleX * radius * sinTheta * sinPhi, scaleY * radius * cosTheta,
                              scaleZ * radius * sinTheta * cosPhi),
                   MakeVector(normal, sinTheta * sinPhi, cosTheta, sinTheta * cosPhi),  // unscaled direction
                   1.0f - phi / TwoPi, theta / Pi);
        phi += phiStep;
      }
      theta += thetaStep;
    }
  }

  // Every triangle is wound outward: (B - A) x (C - A) leaves the sphere.
  DWORD n = 0;
  const auto triangle = [&](DWORD a, DWORD b, DWORD c) {
    indices[n++] = static_cast<WORD>(a);
    indices[n++] = static_cast<WORD>(b);
    indices[n++] = static_cast<WORD>(c);
  };
  for (DWORD j = 0; j < S; ++j) triangle(0, 1 + j, 1 + (j + 1) % S);  // north fan
  for (DWORD b = 0; b < B; ++b) {
    const DWORD t = 1 + b * S;  // first vertex of the band's upper ring
    for (DWORD j = 0; j < S; ++j) {
      const DWORD next = (j + 1) % S;
      triangle(t + j, t + S + j, t + S + next);
      triangle(t + j, t + S + next, t + next);
    }
  }
  const DWORD s = F + 1;  // south pole; the last ring runs backwards from s - 1
  for (DWORD j = 0; j < S; ++j) triangle(s, s - 1 - j, s - 1 - (j + 1) % S);  // south fan

  StoreMesh(vertices, vertexCount, indices, indexCount, outVertices, outVertexCount, outIndices, outIndexCount);
  return 1;
}
