// ball_motion.cpp: one step of the arena. Balls bounce only off paddles: no
// walls, no ball-to-ball collisions, no friction.
#include "arena/arena.h"

namespace {

// The band in front of a side, open at both ends. The far sides' bands reach
// 8 units past their line, the near sides' only 2.
bool InBand(float value, float low, float high) { return value > low && value < high; }

// A paddle's reach, closed at both ends.
bool InReach(float value, float paddle) { return value >= paddle - 5.0f && value <= paddle + 5.0f; }

}  // namespace

HRESULT StepArena(IDirect3DDevice7* device) {
  SetPaddleLights(device, theArena);  // from the positions before steering: lights lag one step
  SteerPaddles();                     // sees the balls before this step's motion

  Arena& a = theArena;
  for (int i = 0; i < a.ballCount; ++i) {  // every ball moves before any is tested
    a.ballX[i] += a.ballVX[i];
    a.ballZ[i] += a.ballVZ[i];
  }
  BounceBallsOffPaddles();
  return S_OK;
}

void BounceBallsOffPaddles() {
  Arena& a = theArena;
  // The direction of travel is not tested: a covered ball in a band is
  // reversed and put on the band's inner edge, whichever way it moved.
  for (int i = 0; i < a.ballCount; ++i) {
    float& x = a.ballX[i];
    float& z = a.ballZ[i];
    if (InBand(x, -2.0f, 2.0f) && InReach(z, a.paddle[0])) { a.ballVX[i] = -a.ballVX[i]; x = 2.0f; }
    if (InBand(x, 98.0f, 108.0f) && InReach(z, a.paddle[1])) { a.ballVX[i] = -a.ballVX[i]; x = 98.0f; }
    if (InBand(z, 98.0f, 108.0f) && InReach(x, a.paddle[2])) { a.ballVZ[i] = -a.ballVZ[i]; z = 98.0f; }
    if (InBand(z, -2.0f, 2.0f) && InReach(x, a.paddle[3])) { a.ballVZ[i] = -a.ballVZ[i]; z = 2.0f; }
  }
}
