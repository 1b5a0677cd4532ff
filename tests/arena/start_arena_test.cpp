// Start-up: ball-count cap, the deterministic opening of a fresh process,
// and the fixed starting values.
#include <cmath>

#include "arena_fixture.h"

namespace {

using StartArenaTest = FreshArena;

// These are the values the Microsoft C run-time's rand() gives first with its default seed of 1.
// The ball positions expected further down are derived from them.
TEST_F(StartArenaTest, RandomSourceOfAFreshProcessStartsWithTheKnownDraws) {
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected) EXPECT_EQ(DrawRandomNumber(), value);
}

TEST_F(StartArenaTest, BallCountIsCappedAboveButNotBelow) {
  struct Case {
    std::int32_t given;
    std::int32_t stored;
  };
  const Case cases[] = {{500, 500}, {501, 500}, {9999, 500}, {1, 1}, {0, 0}, {-7, -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // Clears the count of the case before; otherwise a start that stored nothing could pass on a
    // leftover 500.
    theArena = Arena{};
    EXPECT_EQ(StartArena(c.given, 1), S_OK);
    EXPECT_EQ(theArena.ballCount, c.stored);
    FreeSceneMeshes();
  }
}

// The random state is not reset between the two counts, so the second pass also relies on the
// first having drawn nothing.
TEST_F(StartArenaTest, NoBallsDrawNoRandomNumbersAndLeaveSlotZeroAtTheOrigin) {
  for (std::int32_t count : {0, -3}) {
    StartArena(count, 0);
    EXPECT_EQ(theRandomSource.state, RandomSourceInitialState);
    EXPECT_EQ(theArena.ballX[0], 0.0f);
    EXPECT_EQ(theArena.ballZ[0], 0.0f);
    FreeSceneMeshes();
  }
}

// Each ball takes four draws, in the order x, z, vx, vz. Positions fit 10 + 80 * draw / 32767 and
// velocities 3 * draw / 32767 - 1.5: draw 41 gives x = 10.1001, draw 6334 gives vx = -0.9201.
TEST_F(StartArenaTest, FirstTwoBallsOfAFreshProcess) {
  StartArena(2, 1);
  EXPECT_FLOAT_EQ(theArena.ballX[0], 10.100101f);
  EXPECT_FLOAT_EQ(theArena.ballZ[0], 55.086826f);
  EXPECT_FLOAT_EQ(theArena.ballVX[0], -0.92008728f);
  EXPECT_FLOAT_EQ(theArena.ballVZ[0], 0.92622149f);
  EXPECT_FLOAT_EQ(theArena.ballX[1], 56.800743f);
  EXPECT_FLOAT_EQ(theArena.ballZ[1], 48.389843f);
  EXPECT_FLOAT_EQ(theArena.ballVX[1], -0.44912565f);
  EXPECT_FLOAT_EQ(theArena.ballVZ[1], 1.1878872f);
}

TEST_F(StartArenaTest, FixedStartingValuesAndTheMeshesAreSet) {
  // A non-zero value beforehand proves that StartArena itself writes the 0.
  theArena.frameCounter = 123.0f;
  StartArena(3, 7);
  EXPECT_EQ(theArena.frameCounter, 0.0f);
  EXPECT_EQ(theArena.staticView, 7);  // stored unchanged, not reduced to 0/1
  for (float paddle : theArena.paddle) EXPECT_EQ(paddle, 50.0f);
  ASSERT_NE(ballMesh.vertices, nullptr);
  EXPECT_EQ(ballMesh.vertexCount, 38u);
  EXPECT_EQ(ballMesh.indexCount, 216u);
  EXPECT_EQ(floorMesh.vertices[FloorGridVertexCount - 1].x, 100.0f);
  // The half length of 5 matches the reach of the paddle tests, so a paddle is drawn as long as it
  // plays.
  EXPECT_EQ(paddleMeshAlongX.vertices[0].x, -5.0f);
  EXPECT_EQ(paddleMeshAlongZ.vertices[0].z, -5.0f);
}

// The extreme draws 0 and 32767 land on 10 and 90, hence the closed bounds. A zero velocity would
// need the draw 16383.5, which no integer gives.
TEST_F(StartArenaTest, EveryBallStartsInsideTheSquareWithNonZeroVelocities) {
  StartArena(MaxBalls, 1);
  for (int i = 0; i < MaxBalls; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(theArena.ballX[i], 10.0f);
    EXPECT_LE(theArena.ballX[i], 90.0f);
    EXPECT_GE(theArena.ballZ[i], 10.0f);
    EXPECT_LE(theArena.ballZ[i], 90.0f);
    EXPECT_GT(std::fabs(theArena.ballVX[i]), 0.0f);
    EXPECT_LE(std::fabs(theArena.ballVX[i]), 1.5f);
    EXPECT_GT(std::fabs(theArena.ballVZ[i]), 0.0f);
    EXPECT_LE(std::fabs(theArena.ballVZ[i]), 1.5f);
  }
}

// StartArena does not reseed, so a second start in the same process opens differently.
TEST_F(StartArenaTest, SecondStartContinuesTheSequence) {
  StartArena(1, 1);
  FreeSceneMeshes();
  StartArena(1, 1);  // draws 5..8: the first start's ball 1
  EXPECT_FLOAT_EQ(theArena.ballX[0], 56.800743f);
  EXPECT_FLOAT_EQ(theArena.ballVZ[0], 1.1878872f);
}

}  // namespace
