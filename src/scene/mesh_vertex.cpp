// mesh_vertex.cpp: fills one D3DVERTEX from a position, a normal and a pair of
// texture coordinates.
#include "scene/mesh.h"

D3DVERTEX& MakeVertex(D3DVERTEX& vertex, const D3DVECTOR& position, const D3DVECTOR& normal, float tu, float tv) {
  vertex.x = position.x;
  vertex.y = position.y;
  vertex.z = position.z;
  vertex.nx = normal.x;
  vertex.ny = normal.y;
  vertex.nz = normal.z;
  vertex.tu = tu;
  vertex.tv = tv;
  return vertex;
}
