// arena_fixture.h: every arena test starts from a fresh process's state (the
// random source at its first draw, the arena zeroed) and frees the ball mesh
// that a start-up allocates.
#pragma once

#include <gtest/gtest.h>

#include "arena/arena.h"
#include "arena/random_source.h"
#include "scene/scene_meshes.h"

class FreshArena : public ::testing::Test {
 protected:
  void SetUp() override {
    theRandomSource.state = RandomSourceInitialState;
    theArena = Arena{};
  }
  void TearDown() override { FreeSceneMeshes(); }

  // Puts ball `i` at (x, z) with velocity (vx, vz).
  static void PlaceBall(int i, float x, float z, float vx, float vz) {
    theArena.ballX[i] = x;
    theArena.ballZ[i] = z;
    theArena.ballVX[i] = vx;
    theArena.ballVZ[i] = vz;
  }
  static void SetPaddles(float p0, float p1, float p2, float p3) {
    theArena.paddle[0] = p0;
    theArena.paddle[1] = p1;
    theArena.paddle[2] = p2;
    theArena.paddle[3] = p3;
  }
};
