// start_arena.cpp: fills theArena once per saver window, before any device
// exists, and builds the scene's fixed meshes.
#include <cstring>

#include "arena/arena.h"
#include "arena/random_source.h"
#include "scene/mesh.h"
#include "scene/scene_meshes.h"

namespace {

// The single-precision numbers nearest to 80/32767 and 3/32767, given by bit
// pattern so that no compiler's reading of a decimal literal can move them.
float FloatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// r x k + offset in double, where it is exact, rounded once to single.
float ScaleDraw(int r, float k, double offset) {
  return static_cast<float>(static_cast<double>(r) * static_cast<double>(k) + offset);
}

}  // namespace

HRESULT StartArena(std::int32_t ballCount, std::int32_t staticView) {
  theArena.frameCounter = 0.0f;
  theArena.ballCount = ballCount > MaxBalls ? MaxBalls : ballCount;  // no lower bound: 0 or less is no balls
  theArena.staticView = staticView;

  // The builders draw no random numbers; their results are not needed here
  // (a missing ball mesh simply draws nothing).
  BuildFloorGrid(floorVertices, floorIndices);
  BuildBoxMesh(paddleAlongXVertices, paddleAlongXIndices, 5.0f, 1.0f, 1.0f);
  BuildBoxMesh(paddleAlongZVertices, paddleAlongZIndices, 1.0f, 1.0f, 5.0f);
  BuildSphereMesh(1.5f, 3, 9, 1.0f, 1.0f, 1.0f,
                  ballMesh.vertices, ballMesh.vertexCount, ballMesh.indices, ballMesh.indexCount);

  for (float& position : theArena.paddle) position = 50.0f;

  const float positionScale = FloatFromBits(0x3B200140u);  // ~0.0024414808: r = 32767 gives 90 exactly
  const float velocityScale = FloatFromBits(0x38C00180u);  // ~0.000091555528: r = 32767 gives 1.5 exactly
  for (std::int32_t i = 0; i < theArena.ballCount; ++i) {
    const int r1 = DrawRandomNumber();
    const int r2 = DrawRandomNumber();
    const int r3 = DrawRandomNumber();
    const int r4 = DrawRandomNumber();
    theArena.ballX[i] = ScaleDraw(r1, positionScale, 10.0);   // [10, 90]
    theArena.ballZ[i] = ScaleDraw(r2, positionScale, 10.0);
    theArena.ballVX[i] = ScaleDraw(r3, velocityScale, -1.5);  // [-1.5, 1.5], never 0
    theArena.ballVZ[i] = ScaleDraw(r4, velocityScale, -1.5);
  }
  return S_OK;
}
