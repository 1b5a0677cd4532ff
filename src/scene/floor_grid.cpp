// floor_grid.cpp: the floor, a 50 x 50 grid of points over 0..100 on x and z,
// two triangles per cell, wound so that every triangle faces +y.
#include "scene/mesh.h"
#include "scene/scene_math.h"

namespace {
constexpr int GridPoints = 50;  // per side; vertex 50 i + j is row i, column j
}

void BuildFloorGrid(D3DVERTEX (&vertices)[FloorGridVertexCount], WORD (&indices)[FloorGridIndexCount]) {
  const float k = 1.0f / 49.0f;  // one cell as a fraction of the side; 49 k rounds to exactly 1
  D3DVECTOR up;
  MakeVector(up, 0.0f, 1.0f, 0.0f);
  for (int i = 0; i < GridPoints; ++i) {
    for (int j = 0; j < GridPoints; ++j) {
      D3DVECTOR position;
      MakeVector(position, i * k * 100.0f, 0.0f, j * k * 100.0f);
      MakeVertex(vertices[GridPoints * i + j], position, up, i * k, j * k);  // texture spans the floor once
    }
  }

  // Cell between rows r - 1 and r, columns c and c + 1: triangles
  // (r-1, c) (r-1, c+1) (r, c) and (r, c) (r-1, c+1) (r, c+1), both facing +y.
  int n = 0;
  for (int r = 1; r < GridPoints; ++r) {
    for (int c = 0; c < GridPoints - 1; ++c) {
      const int b = GridPoints * r + c;
      const int cell[6] = {b - 50, b - 49, b, b, b - 49, b + 1};
      for (int index : cell) indices[n++] = static_cast<WORD>(index);
    }
  }
}
