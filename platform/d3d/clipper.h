// clipper.h: homogeneous clipping of triangles in clip space. A triangle is
// clipped against the near and far planes (0 <= z <= w), a tiny positive w,
// and a guard band far outside the viewport, so that everything setup
// receives projects to finite screen points of a bounded size; geometry
// behind the eye never wraps around onto the screen. Triangles crossing only
// the viewport edges (inside the guard band) are left to the rasterizer's
// scissoring.
#pragma once

#include <cstdint>

#include "d3d/vertex_processing.h"

inline constexpr int MaxClippedVertices = 16;  // 3 + one per plane, with room to spare

// The planes a ProcessedVertex is tested against: dot((x, y, z, w), plane) >= 0 is inside.
struct ClipPlanes {
  float plane[7][4];  // near, far, minimum w, guard left, right, top, bottom
};

// The smallest w a vertex inside the minimum-w plane has: plane 2 is
// w - ClipMinimumW >= 0.
inline constexpr float ClipMinimumW = 1e-6f;

// Guard band of +-GuardBandPixels around the origin of the render target.
inline constexpr float GuardBandPixels = 16384.0f;

// The planes for a viewport: the guard band expressed in clip space.
void BuildClipPlanes(ClipPlanes& planes, const D3DVIEWPORT7& viewport);

// Outcodes: bit k set when the vertex is outside plane k of `planes`.
std::uint32_t ClipCode(const ClipPlanes& planes, const ProcessedVertex& v);

// Outcodes against the viewport's own frustum (bit per side and near/far),
// for rejecting triangles that lie wholly outside it.
std::uint32_t FrustumCode(const ProcessedVertex& v);

// Clips the polygon in `polygon` (count vertices) against the planes named
// in `planeMask`; `scratch` holds MaxClippedVertices. Returns the new count,
// fewer than 3 when nothing is left.
int ClipPolygon(ProcessedVertex* polygon, int count, std::uint32_t planeMask, const ClipPlanes& planes,
                ProcessedVertex* scratch);
