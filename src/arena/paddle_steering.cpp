// paddle_steering.cpp: each paddle picks the ball that reaches its line first,
// predicts where that ball's straight path crosses the line, and heads there at
// the speed that would arrive just in time, limited to 10 units per step and to
// the range (5, 95). Paddles can miss: that is the game.
#include <climits>

#include "arena/arena.h"

namespace {

// One paddle seen from its side: `along` runs toward the guarded line, `across`
// is the axis the paddle moves along.
struct PaddleSide {
  const float* along;
  const float* alongSpeed;
  const float* across;
  const float* acrossSpeed;
  float line;             // the guarded line on the `along` axis: 0 or 100
  float alongLowerBound;  // candidates lie beyond this: 0, or -5 for paddle 3
};

constexpr int NoArrival = 9999;   // whole time before any ball is chosen
constexpr float MaxPaddleMove = 10.0f;

// Truncation toward zero. Every value the arena can produce fits an int with
// room to spare; the guards only keep a corrupt record from undefined behaviour.
int TruncateTowardZero(float value) {
  if (!(value > static_cast<float>(INT_MIN) && value < static_cast<float>(INT_MAX))) {
    return value > 0.0f ? INT_MAX : (value < 0.0f ? INT_MIN : 0);
  }
  return static_cast<int>(value);
}

bool IsCandidate(const PaddleSide& side, int ball) {
  const float a = side.along[ball];
  const float c = side.across[ball];
  const float speed = side.alongSpeed[ball];
  const bool approaching = side.line == 0.0f ? speed < 0.0f : speed > 0.0f;
  return approaching && a > side.alongLowerBound && a < 100.0f && c > 0.0f && c < 100.0f;
}

// Target on the paddle's axis from the crossing point p: a crossing beyond
// the near end is mirrored about 0, then one beyond the far end about 100,
// from p itself; nothing corrects the result further.
int TargetFromCrossing(float p) {
  int target = TruncateTowardZero(p);
  if (target < 0) target = TruncateTowardZero(-p);
  if (target > 100) target = TruncateTowardZero(200.0f - p);
  return target;
}

void SteerPaddle(float& position, const PaddleSide& side, int ballCount) {
  int chosen = -1;
  int wholeTime = NoArrival;
  for (int i = 0; i < ballCount; ++i) {
    if (!IsCandidate(side, i)) continue;
    const float t = (side.line - side.along[i]) / side.alongSpeed[i];  // steps until the line
    if (t < static_cast<float>(wholeTime)) {  // only a ball a whole step sooner displaces the choice
      chosen = i;
      wholeTime = TruncateTowardZero(t);
    }
  }
  if (chosen < 0) return;

  const float distance = side.line - side.along[chosen];
  const float p = side.across[chosen] + (side.acrossSpeed[chosen] / side.alongSpeed[chosen]) * distance;
  const int target = TargetFromCrossing(p);

  // The whole time may be 0 (an infinite quotient, clamped below, or 0/0 when
  // the paddle stands on the target: NaN, which fails the range test and so
  // keeps the paddle still) or, for paddle 3, negative (it then moves away).
  float speed = (static_cast<float>(target) - position) / static_cast<float>(wholeTime);
  if (speed > MaxPaddleMove) speed = MaxPaddleMove;
  if (speed < -MaxPaddleMove) speed = -MaxPaddleMove;

  const float moved = position + speed;
  if (moved > 5.0f && moved < 95.0f) position = moved;  // otherwise it does not move at all
}

}  // namespace

void SteerPaddles() {
  if (theArena.ballCount < 1) return;
  Arena& a = theArena;
  const PaddleSide sides[4] = {
      {a.ballX, a.ballVX, a.ballZ, a.ballVZ, 0.0f, 0.0f},     // 0: line x = 0
      {a.ballX, a.ballVX, a.ballZ, a.ballVZ, 100.0f, 0.0f},   // 1: line x = 100
      {a.ballZ, a.ballVZ, a.ballX, a.ballVX, 100.0f, 0.0f},   // 2: line z = 100
      {a.ballZ, a.ballVZ, a.ballX, a.ballVX, 0.0f, -5.0f},    // 3: line z = 0, also follows balls just past it
  };
  for (int k = 0; k < 4; ++k) SteerPaddle(a.paddle[k], sides[k], a.ballCount);
}
