// vertex_processing.h: the transform and lighting stage. Every vertex of a
// draw is taken once through world x view x projection (row vectors) and lit
// in camera space by the fixed-function lighting model; the results go into
// the pipeline's vertex cache, where clipping and setup read them.
#pragma once

#include <cstddef>

#include <d3d.h>

#include "d3d/render_state.h"

// A vertex after transform and lighting: clip-space position and the
// colours and texture coordinate that setup interpolates.
struct ProcessedVertex {
  float x, y, z, w;  // clip space: inside when -w <= x, y <= w and 0 <= z <= w
  float r, g, b, a;  // diffuse colour, each 0..1
  float sr, sg, sb;  // specular colour, each 0..1 (0 unless specular lighting is on)
  float u, v;        // texture coordinate as given
};

// One enabled light, moved into camera space, with its colours already
// multiplied by the material's.
struct CameraLight {
  D3DLIGHTTYPE type;
  float position[3];   // point and spot lights
  float toLight[3];    // directional lights: unit vector from the surface to the light
  float spotAxis[3];   // spot lights: unit vector along which the light shines
  float rangeSquared;  // beyond the range a light adds nothing
  float attenuation[3];
  float cosHalfTheta, cosHalfPhi, falloff;  // spot cone
  float ambient[3];   // light ambient x material ambient
  float diffuse[3];   // light diffuse x material diffuse
  float specular[3];  // light specular x material specular
};

// What the stage needs of one draw's matrices: a new one for every draw
// that moves (one ball after another), so it is kept small.
struct VertexTransforms {
  D3DMATRIX worldViewProjection;
  D3DMATRIX worldView;
  float normalMatrix[3][3];  // inverse transpose of world x view, for normals (row vectors)
};

// The rest: lights in camera space, material and lighting states, which
// depend on the view but not on the world or projection matrices.
struct VertexLighting {
  bool enabled;      // D3DRENDERSTATE_LIGHTING; off gives opaque white
  bool specular;     // D3DRENDERSTATE_SPECULARENABLE
  bool localViewer;  // half vectors toward the eye rather than along +z
  bool normalize;    // D3DRENDERSTATE_NORMALIZENORMALS
  float base[3];     // emissive + material ambient x global ambient
  float alpha;       // material diffuse alpha, 0..1
  float power;       // specular exponent
  DWORD lightCount;
  CameraLight lights[MaxActiveLights];
};

// Everything the stage needs for the vertices of one draw.
struct VertexBlock {
  VertexTransforms transforms;
  VertexLighting lighting;
};

// Collects the block from the state and the enabled lights (in index order).
void BuildVertexBlock(VertexBlock& block, const DeviceState& state, const LightSlot* lights, std::size_t lightCount);
// Its two halves.
void BuildVertexTransforms(VertexTransforms& transforms, const DeviceState& state);
void BuildVertexLighting(VertexLighting& lighting, const DeviceState& state, const LightSlot* lights,
                         std::size_t lightCount);

// Transforms and lights `count` vertices, one at a time: the definition
// that the lane paths (vertex_lanes_sse2.h, vertex_lanes_avx.h) agree with
// bit for bit.
void ProcessVertices(const VertexTransforms& transforms, const VertexLighting& lighting, const D3DVERTEX* in,
                     std::size_t count, ProcessedVertex* out);
inline void ProcessVertices(const VertexBlock& block, const D3DVERTEX* in, std::size_t count, ProcessedVertex* out) {
  ProcessVertices(block.transforms, block.lighting, in, count, out);
}
