// scene_meshes.cpp: the storage of the scene's four meshes. The floor and the
// paddle boxes point at fixed arrays from the start (constant-initialised, so
// they are valid before any constructor runs); the arena start-up fills them.
// The ball's arrays belong to BuildSphereMesh's caller and are released here.
#include "scene/scene_meshes.h"

D3DVERTEX floorVertices[FloorGridVertexCount];
WORD floorIndices[FloorGridIndexCount];
D3DVERTEX paddleAlongXVertices[BoxVertexCount];
WORD paddleAlongXIndices[BoxIndexCount];
D3DVERTEX paddleAlongZVertices[BoxVertexCount];
WORD paddleAlongZIndices[BoxIndexCount];

constinit Mesh floorMesh = {floorVertices, FloorGridVertexCount, floorIndices, FloorGridIndexCount};
constinit Mesh paddleMeshAlongX = {paddleAlongXVertices, BoxVertexCount, paddleAlongXIndices, BoxIndexCount};
constinit Mesh paddleMeshAlongZ = {paddleAlongZVertices, BoxVertexCount, paddleAlongZIndices, BoxIndexCount};
constinit Mesh ballMesh = {nullptr, 0, nullptr, 0};  // built by BuildSphereMesh at arena start-up

int FreeSceneMeshes() {
  if (ballMesh.vertices != nullptr) {
    delete[] ballMesh.vertices;
    ballMesh.vertices = nullptr;
  }
  if (ballMesh.indices != nullptr) {
    delete[] ballMesh.indices;
    ballMesh.indices = nullptr;
  }
  return 0;  // counts left as they are; this runs after the last frame was drawn
}
