// stray_balls.cpp: a ball that a paddle missed flies on forever; every 1000th
// drawn frame brings such balls back to the centre of the square. They keep
// their velocity and so leave toward the paddle that missed them.
#include "arena/arena.h"

namespace {

constexpr float RecoveryInterval = 1000.0f;  // drawn frames between recoveries

bool OutsideSquare(float x, float z) { return x < 0.0f || x > 100.0f || z < 0.0f || z > 100.0f; }

}  // namespace

void RecoverStrayBalls() {
  Arena& a = theArena;
  a.frameCounter += 1.0f;
  if (a.frameCounter != RecoveryInterval) return;
  for (int i = 0; i < a.ballCount; ++i) {
    if (OutsideSquare(a.ballX[i], a.ballZ[i])) {  // a ball exactly on a side counts as inside
      a.ballX[i] = 50.0f;
      a.ballZ[i] = 50.0f;
    }
  }
  a.frameCounter = 0.0f;
}
