// scene_meshes.h: the four meshes the scene draws. The floor and the two paddle
// boxes live in fixed storage for the whole process; the ball sphere's arrays
// come from BuildSphereMesh and are freed by FreeSceneMeshes.
//
// The arena start-up fills all four (StartArena); nothing here draws.
#pragma once

#include "scene/mesh.h"

extern Mesh floorMesh;         // 2,500 vertices, 14,406 indices, arena coordinates 0..100
extern Mesh paddleMeshAlongX;  // box with half-extents (5, 1, 1): paddles on the z sides
extern Mesh paddleMeshAlongZ;  // box with half-extents (1, 1, 5): paddles on the x sides
extern Mesh ballMesh;          // sphere of radius 1.5: 38 vertices, 216 indices

// The fixed arrays behind floorMesh and the paddle boxes, for their builders.
extern D3DVERTEX floorVertices[FloorGridVertexCount];
extern WORD floorIndices[FloorGridIndexCount];
extern D3DVERTEX paddleAlongXVertices[BoxVertexCount];
extern WORD paddleAlongXIndices[BoxIndexCount];
extern D3DVERTEX paddleAlongZVertices[BoxVertexCount];
extern WORD paddleAlongZIndices[BoxIndexCount];

// Frees the ball mesh's arrays and nulls their pointers (counts stay as they
// are); harmless when they are already null. Returns 0.
int FreeSceneMeshes();
