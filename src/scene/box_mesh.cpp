// box_mesh.cpp: the paddle box, six faces of four vertices around the origin.
//
// The faces at z = -c and z = +c carry outward normals; the other four carry
// normals pointing into the box (the top face's is (0, -1, 0)); they stay so,
// since changing them changes how the paddles are lit. The triangles
// themselves are all wound outward. Texture coordinates stop at 0.01 and 0.99 so that
// filtering never reaches past the edge of the texture.
#include "scene/mesh.h"
#include "scene/scene_math.h"

namespace {

struct BoxCorner {
  float sx, sy, sz;  // corner as signs of the half-extents
  float nx, ny, nz;  // normal
  float tu, tv;
};

constexpr float Lo = 0.01f;
constexpr float Hi = 0.99f;

constexpr BoxCorner BoxCorners[BoxVertexCount] = {
    {-1, +1, -1, 0, 0, -1, Lo, Hi},  // face z = -c, normal outward
    {+1, +1, -1, 0, 0, -1, Hi, Hi},
    {+1, -1, -1, 0, 0, -1, Hi, Lo},
    {-1, -1, -1, 0, 0, -1, Lo, Lo},
    {-1, +1, +1, 0, 0, +1, Hi, Hi},  // face z = +c, normal outward
    {-1, -1, +1, 0, 0, +1, Hi, Lo},
    {+1, -1, +1, 0, 0, +1, Lo, Lo},
    {+1, +1, +1, 0, 0, +1, Lo, Hi},
    {-1, +1, +1, 0, -1, 0, Lo, Hi},  // face y = +b, normal inward
    {+1, +1, +1, 0, -1, 0, Hi, Hi},
    {+1, +1, -1, 0, -1, 0, Hi, Lo},
    {-1, +1, -1, 0, -1, 0, Lo, Lo},
    {-1, -1, +1, 0, +1, 0, Lo, Hi},  // face y = -b, normal inward
    {-1, -1, -1, 0, +1, 0, Lo, Lo},
    {+1, -1, -1, 0, +1, 0, Hi, Lo},
    {+1, -1, +1, 0, +1, 0, Hi, Hi},
    {+1, +1, -1, -1, 0, 0, Lo, Hi},  // face x = +a, normal inward
    {+1, +1, +1, -1, 0, 0, Hi, Hi},
    {+1, -1, +1, -1, 0, 0, Hi, Lo},
    {+1, -1, -1, -1, 0, 0, Lo, Lo},
    {-1, +1, -1, +1, 0, 0, Hi, Hi},  // face x = -a, normal inward
    {-1, -1, -1, +1, 0, 0, Hi, Lo},
    {-1, -1, +1, +1, 0, 0, Lo, Lo},
    {-1, +1, +1, +1, 0, 0, Lo, Hi},
};

}  // namespace

int BuildBoxMesh(D3DVERTEX (&vertices)[BoxVertexCount], WORD (&indices)[BoxIndexCount],
                 float halfX, float halfY, float halfZ) {
  for (DWORD n = 0; n < BoxVertexCount; ++n) {
    const BoxCorner& corner = BoxCorners[n];
    D3DVECTOR position;
    D3DVECTOR normal;
    MakeVertex(vertices[n],
               MakeVector(position, corner.sx * halfX, corner.sy * halfY, corner.sz * halfZ),  // signs are exact
               MakeVector(normal, corner.nx, corner.ny, corner.nz), corner.tu, corner.tv);
  }
  for (DWORD face = 0; face < 6; ++face) {
    const DWORD first = 4 * face;  // two triangles over the face's quad
    const DWORD quad[6] = {first, first + 1, first + 2, first + 2, first + 3, first};
    for (DWORD k = 0; k < 6; ++k) indices[6 * face + k] = static_cast<WORD>(quad[k]);
  }
  return 0;
}
