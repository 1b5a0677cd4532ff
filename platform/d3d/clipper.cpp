// clipper.cpp: Sutherland-Hodgman clipping in homogeneous coordinates.
// Intersections are always computed from the inside vertex toward the
// outside one, so two triangles sharing an edge get bit-identical new
// vertices on it and no crack opens between them.
#include "d3d/clipper.h"

#include <utility>

namespace {

float Distance(const float plane[4], const ProcessedVertex& v) {
  return plane[0] * v.x + plane[1] * v.y + plane[2] * v.z + plane[3] * v.w;
}

ProcessedVertex Lerp(const ProcessedVertex& a, const ProcessedVertex& b, float t) {
  ProcessedVertex r;
  const float* pa = &a.x;
  const float* pb = &b.x;
  float* pr = &r.x;
  for (unsigned i = 0; i < sizeof(ProcessedVertex) / sizeof(float); ++i) pr[i] = pa[i] + t * (pb[i] - pa[i]);
  return r;
}

}  // namespace

void BuildClipPlanes(ClipPlanes& planes, const D3DVIEWPORT7& viewport) {
  // Screen x = X + (1 + x / w) W / 2 stays within +-G when
  // x / w lies in [(-G - X) 2 / W - 1, (G - X) 2 / W - 1]; y is flipped.
  const float halfWidth = static_cast<float>(viewport.dwWidth) * 0.5f;
  const float halfHeight = static_cast<float>(viewport.dwHeight) * 0.5f;
  const float left = (-GuardBandPixels - static_cast<float>(viewport.dwX)) / halfWidth - 1.0f;
  const float right = (GuardBandPixels - static_cast<float>(viewport.dwX)) / halfWidth - 1.0f;
  const float top = 1.0f - (-GuardBandPixels - static_cast<float>(viewport.dwY)) / halfHeight;     // largest y / w
  const float bottom = 1.0f - (GuardBandPixels - static_cast<float>(viewport.dwY)) / halfHeight;  // smallest y / w
  const float table[7][4] = {
      {0.0f, 0.0f, 1.0f, 0.0f},        // near: z >= 0
      {0.0f, 0.0f, -1.0f, 1.0f},       // far: z <= w
      {0.0f, 0.0f, 0.0f, 1.0f},        // w >= ClipMinimumW (the offset is applied in ClipCode and ClipPolygon)
      {1.0f, 0.0f, 0.0f, -left},       // x >= left w
      {-1.0f, 0.0f, 0.0f, right},      // x <= right w
      {0.0f, -1.0f, 0.0f, top},        // y <= top w
      {0.0f, 1.0f, 0.0f, -bottom},     // y >= bottom w
  };
  for (int k = 0; k < 7; ++k)
    for (int c = 0; c < 4; ++c) planes.plane[k][c] = table[k][c];
}

std::uint32_t ClipCode(const ClipPlanes& planes, const ProcessedVertex& v) {
  std::uint32_t code = 0;
  for (int k = 0; k < 7; ++k) {
    const float offset = k == 2 ? ClipMinimumW : 0.0f;
    if (Distance(planes.plane[k], v) - offset < 0.0f) code |= 1u << k;
  }
  return code;
}

std::uint32_t FrustumCode(const ProcessedVertex& v) {
  return (v.x < -v.w ? 1u : 0u) | (v.x > v.w ? 2u : 0u) | (v.y < -v.w ? 4u : 0u) | (v.y > v.w ? 8u : 0u) |
         (v.z < 0.0f ? 16u : 0u) | (v.z > v.w ? 32u : 0u);
}

int ClipPolygon(ProcessedVertex* polygon, int count, std::uint32_t planeMask, const ClipPlanes& planes,
                ProcessedVertex* scratch) {
  ProcessedVertex* in = polygon;
  ProcessedVertex* out = scratch;
  for (int k = 0; k < 7 && count >= 3; ++k) {
    if (!(planeMask & (1u << k))) continue;
    const float* plane = planes.plane[k];
    const float offset = k == 2 ? ClipMinimumW : 0.0f;
    int written = 0;
    for (int i = 0; i < count; ++i) {
      const ProcessedVertex& current = in[i];
      const ProcessedVertex& next = in[(i + 1) % count];
      const float dc = Distance(plane, current) - offset;
      const float dn = Distance(plane, next) - offset;
      const bool currentInside = dc >= 0.0f;
      const bool nextInside = dn >= 0.0f;
      if (currentInside && written < MaxClippedVertices) out[written++] = current;
      if (currentInside != nextInside && written < MaxClippedVertices) {
        if (currentInside)
          out[written++] = Lerp(current, next, dc / (dc - dn));
        else
          out[written++] = Lerp(next, current, dn / (dn - dc));
      }
    }
    count = written;
    std::swap(in, out);
  }
  if (in != polygon)
    for (int i = 0; i < count; ++i) polygon[i] = in[i];
  return count;
}
