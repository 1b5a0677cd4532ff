// frame_camera.cpp: the two cameras. Both keep eye and target at least 19
// units apart; the panning eye looking straight down (ball 0 at the centre of
// the square) is left to BuildViewMatrix's (0, 0, 1) fallback.
#include "scene/frame_camera.h"

#include "scene/scene_math.h"

namespace {

constexpr float ArenaCentre = 50.0f;  // arena 0..100 minus this is world -50..50 on x and z
constexpr float PanningEyeHeight = 20.0f;
constexpr float PanningTargetHeight = 1.0f;  // ball 0, looked at from a little above its centre

}  // namespace

Camera ChooseCamera(const Arena& arena) {
  Camera camera;
  MakeVector(camera.up, 0.0f, 1.0f, 0.0f);
  if (arena.staticView != 0) {
    MakeVector(camera.eye, 0.0f, 60.0f, -40.0f);  // high above the near side (z = -50)
    MakeVector(camera.target, 0.0f, 1.0f, 0.0f);  // the centre of the square
  } else {
    MakeVector(camera.eye, 0.0f, PanningEyeHeight, 0.0f);  // above the centre
    MakeVector(camera.target, arena.ballX[0] - ArenaCentre, PanningTargetHeight, arena.ballZ[0] - ArenaCentre);
  }
  return camera;
}
