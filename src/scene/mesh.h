// mesh.h: indexed triangle lists of D3DVERTEX with 16-bit indices, and the
// builders of the scene's three shapes (floor grid, box, sphere).
//
// Winding: for every triangle (A, B, C) the cross product (B - A) x (C - A)
// points out of the mesh (straight up for the floor).
#pragma once

#include <windows.h>
#include <d3d.h>

struct Mesh {
  D3DVERTEX* vertices;  // vertexCount entries; null when the mesh is absent
  DWORD vertexCount;    // at most 65,536: every index must be able to address it
  WORD* indices;        // indexCount entries, three per triangle
  DWORD indexCount;
};

inline constexpr DWORD MaxMeshVertices = 65536;  // what 16-bit indices address

inline constexpr DWORD FloorGridVertexCount = 2500;   // 50 x 50 grid points
inline constexpr DWORD FloorGridIndexCount = 14406;   // 49 x 49 cells, two triangles each
inline constexpr DWORD BoxVertexCount = 24;           // six faces of four
inline constexpr DWORD BoxIndexCount = 36;

// Copies position, normal and texture coordinates into `vertex`; returns it.
D3DVERTEX& MakeVertex(D3DVERTEX& vertex, const D3DVECTOR& position, const D3DVECTOR& normal, float tu, float tv);

// The floor: 50 x 50 points spanning 0..100 on x and z at y = 0, normals +y,
// texture coordinates 0..1 across the whole grid.
void BuildFloorGrid(D3DVERTEX (&vertices)[FloorGridVertexCount], WORD (&indices)[FloorGridIndexCount]);

// A box spanning -a..a, -b..b, -c..c around the origin; returns 0.
int BuildBoxMesh(D3DVERTEX (&vertices)[BoxVertexCount], WORD (&indices)[BoxIndexCount],
                 float halfX, float halfY, float halfZ);

// A sphere of `bandCount` + 1 rings of `segmentCount` vertices between two
// poles, positions scaled per axis, normals those of the unit sphere. Allocates
// both arrays with new[] (the caller frees them with delete[]) and returns 1.
// When the arrays cannot be had (allocation failure, or more vertices than
// 16-bit indices address) it stores null pointers and zero counts and returns 0.
int BuildSphereMesh(float radius, DWORD bandCount, DWORD segmentCount,
                    float scaleX, float scaleY, float scaleZ,
                    D3DVERTEX*& vertices, DWORD& vertexCount, WORD*& indices, DWORD& indexCount);
