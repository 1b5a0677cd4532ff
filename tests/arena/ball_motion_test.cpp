// One arena step: the paddle tests with their open bands and closed reaches,
// the order of lights, steering and motion, and the conserved speeds.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "arena_fixture.h"
#include "recording_device.h"

namespace {

// Arena units: the sides lie at 0 and 100, and one step adds the velocity once, so x = 0.3 with vx
// = -0.9 becomes -0.6.
struct BallState {
  float x, z, vx, vz;
};

// The paddles are indexed by side: 0 guards x = 0 and 1 guards x = 100, both sliding along z; 2
// guards z = 100 and 3 guards z = 0, both sliding along x. A paddle at 40 reaches from 35 to 45.
struct BounceCase {
  std::string name;
  BallState before;  // after the motion, as the paddle tests see it
  float paddles[4];
  BallState after;
};

class BounceTest : public FreshArena, public ::testing::WithParamInterface<BounceCase> {};

// Runs the paddle tests alone, so neither motion nor steering shifts the numbers. Exact equality
// holds because a return writes a fixed coordinate and flips a sign, while a miss leaves the
// fields as placed.
TEST_P(BounceTest, PaddleTestsReturnCoveredBallsInBands) {
  const BounceCase& c = GetParam();
  theArena.ballCount = 1;
  PlaceBall(0, c.before.x, c.before.z, c.before.vx, c.before.vz);
  SetPaddles(c.paddles[0], c.paddles[1], c.paddles[2], c.paddles[3]);

  BounceBallsOffPaddles();

  EXPECT_EQ(theArena.ballX[0], c.after.x);
  EXPECT_EQ(theArena.ballZ[0], c.after.z);
  EXPECT_EQ(theArena.ballVX[0], c.after.vx);
  EXPECT_EQ(theArena.ballVZ[0], c.after.vz);
}

// A return puts the ball on the band's inner edge, 2 or 98, which the open band no longer
// contains. In the corner case paddle 0 at 6 reaches 1..11, covers z = 1 and sets x to 2; only
// then is x inside the reach 2..12 of paddle 3 at 7. With the two tests swapped, x = 1 would miss
// paddle 3 and z would not return.
const BounceCase bounceCases[] = {
    {"NearXCovered", {0.3f, 40.1f, -0.9f, 0.2f}, {43, 50, 50, 50}, {2, 40.1f, 0.9f, 0.2f}},
    {"NearXNotCovered", {0.3f, 40.1f, -0.9f, 0.2f}, {30, 50, 50, 50}, {0.3f, 40.1f, -0.9f, 0.2f}},
    {"NearXMovingInwardIsStillReversed", {1, 40, 0.5f, 0.2f}, {40, 50, 50, 50}, {2, 40, -0.5f, 0.2f}},
    {"NearXBandOuterEdgeIsOpen", {-2, 40, -0.9f, 0.2f}, {40, 50, 50, 50}, {-2, 40, -0.9f, 0.2f}},
    {"NearXBandInnerEdgeIsOpen", {2, 40, -0.9f, 0.2f}, {40, 50, 50, 50}, {2, 40, -0.9f, 0.2f}},
    {"NearXBeyondBand", {-3, 40, -0.9f, 0.2f}, {40, 50, 50, 50}, {-3, 40, -0.9f, 0.2f}},
    {"NearXReachLowEndIsClosed", {1, 35, -0.9f, 0.2f}, {40, 50, 50, 50}, {2, 35, 0.9f, 0.2f}},
    {"NearXReachHighEndIsClosed", {1, 45, -0.9f, 0.2f}, {40, 50, 50, 50}, {2, 45, 0.9f, 0.2f}},
    {"NearXJustOutOfReach", {1, 45.01f, -0.9f, 0.2f}, {40, 50, 50, 50}, {1, 45.01f, -0.9f, 0.2f}},
    {"FarXReachesEightUnitsPast", {105, 60, 1.2f, 0.1f}, {50, 60, 50, 50}, {98, 60, -1.2f, 0.1f}},
    {"FarXBandInnerEdgeIsOpen", {98, 60, 1.2f, 0.1f}, {50, 60, 50, 50}, {98, 60, 1.2f, 0.1f}},
    {"FarXBandOuterEdgeIsOpen", {108, 60, 1.2f, 0.1f}, {50, 60, 50, 50}, {108, 60, 1.2f, 0.1f}},
    {"FarZReachesEightUnitsPast", {30, 107.9f, 0.1f, 1.2f}, {50, 50, 33, 50}, {30, 98, 0.1f, -1.2f}},
    {"FarZBandOuterEdgeIsOpen", {30, 108, 0.1f, 1.2f}, {50, 50, 33, 50}, {30, 108, 0.1f, 1.2f}},
    {"NearZCovered", {70, -1, 0.1f, -1.2f}, {50, 50, 50, 75}, {70, 2, 0.1f, 1.2f}},
    {"NearZBandOuterEdgeIsOpen", {70, -2, 0.1f, -1.2f}, {50, 50, 50, 75}, {70, -2, 0.1f, -1.2f}},
    // Test a runs before test d and d sees x = 2: both axes return in one step.
    {"CornerReturnsOnBothAxes", {1, 1, -0.5f, -0.5f}, {6, 50, 50, 7}, {2, 2, 0.5f, 0.5f}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BounceTest, ::testing::ValuesIn(bounceCases),
                         [](const auto& info) { return info.param.name; });

using StepArenaTest = FreshArena;

// Four different paddle positions make a swapped index show. Light coordinates are arena
// coordinates less 50, so paddle 0 at 10 gives z = -40.
TEST_F(StepArenaTest, PlacesTheFourPaddleLights) {
  SetPaddles(10, 20, 30, 40);
  RecordingDevice device;
  EXPECT_EQ(StepArena(&device), S_OK);

  struct Expected {
    float r, g, b, x, z;
  };
  const Expected expected[4] = {
      {0.5f, 0, 0, -48, 10 - 50.0f},
      {0, 0.5f, 0, 48, 20 - 50.0f},
      {0, 0, 0.7f, 30 - 50.0f, 44},
      {0.25f, 0.25f, 0, 40 - 50.0f, -52},
  };
  // Must stop the test on failure, because the loop below indexes four entries.
  ASSERT_EQ(device.lightCalls.size(), 4u);
  for (DWORD k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const D3DLIGHT7& light = device.lightCalls[k].light;
    EXPECT_EQ(device.lightCalls[k].index, k);
    EXPECT_EQ(light.dltType, D3DLIGHT_POINT);
    EXPECT_EQ(light.dcvDiffuse.r, expected[k].r);
    EXPECT_EQ(light.dcvDiffuse.g, expected[k].g);
    EXPECT_EQ(light.dcvDiffuse.b, expected[k].b);
    EXPECT_EQ(light.dcvDiffuse.a, 0.0f);
    EXPECT_EQ(light.dvPosition.x, expected[k].x);
    EXPECT_EQ(light.dvPosition.y, 5.0f);
    EXPECT_EQ(light.dvPosition.z, expected[k].z);
    EXPECT_EQ(light.dvRange, 80.0f);
    EXPECT_EQ(light.dvAttenuation0, 0.0f);
    // With only the linear term set, Direct3D scales the light by 1 / (0.03 * distance), which is
    // 1 at about 33 units.
    EXPECT_EQ(light.dvAttenuation1, 0.03f);
    EXPECT_EQ(light.dvAttenuation2, 0.0f);
    const D3DCOLORVALUE& s = light.dcvSpecular;
    const D3DCOLORVALUE& a = light.dcvAmbient;
    EXPECT_EQ(s.r + s.g + s.b + s.a + a.r + a.g + a.b + a.a, 0.0f);
    EXPECT_EQ(light.dvDirection.x + light.dvDirection.y + light.dvDirection.z, 0.0f);
    EXPECT_EQ(light.dvFalloff + light.dvTheta + light.dvPhi, 0.0f);
  }
}

// The numbers tell the orders apart. Lights placed after steering would show z = -10. Steering
// after motion would find the ball at x = -0.5, no candidate, and leave paddle 0 at 50; its reach
// 45..55 would then miss z = 40.2.
TEST_F(StepArenaTest, LightsLagSteeringAndSteeringSeesTheBallsBeforeMotion) {
  theArena.ballCount = 1;
  // Before motion the ball is at x = 0.5 and a candidate for paddle 0 (whole
  // time 0, full move of 10 toward 40); after motion it is at x = -0.5.
  PlaceBall(0, 0.5f, 40, -1, 0.2f);
  SetPaddles(50, 50, 50, 50);
  RecordingDevice device;
  StepArena(&device);

  EXPECT_EQ(device.lightCalls[0].light.dvPosition.z, 0.0f);  // paddle 0 still at 50
  EXPECT_EQ(theArena.paddle[0], 40.0f);
  // The bounce used the steered paddle (reach 35..45 covers z = 40.2).
  EXPECT_EQ(theArena.ballX[0], 2.0f);
  EXPECT_EQ(theArena.ballVX[0], 1.0f);
  EXPECT_FLOAT_EQ(theArena.ballZ[0], 40.2f);
}

// The first step moves paddle 0 its full 10 units, from 30 to 40; afterwards the ball is behind
// the line and no longer a candidate for it. At x = -0.6 and -1.5 the ball is in the band but out
// of reach, and at -2.4 it has left the band.
TEST_F(StepArenaTest, AMissedBallLeavesTheBandForGood) {
  theArena.ballCount = 1;
  PlaceBall(0, 0.3f, 60, -0.9f, 0.1f);
  SetPaddles(30, 50, 50, 50);  // paddle 0 can get no nearer than 40: reach 35..45
  NullDevice device;
  const float expectedX[] = {-0.6f, -1.5f, -2.4f};
  for (float x : expectedX) {
    StepArena(&device);
    EXPECT_FLOAT_EQ(theArena.ballX[0], x);
    EXPECT_EQ(theArena.ballVX[0], -0.9f);
  }
  // The next motion adds only 0.1 to z, so the ball stays within this paddle's reach and the band
  // test alone refuses it.
  theArena.paddle[0] = theArena.ballZ[0] + 0.9f;  // now covering the ball: too late
  StepArena(&device);
  EXPECT_FLOAT_EQ(theArena.ballX[0], -3.3f);
  EXPECT_EQ(theArena.ballVX[0], -0.9f);
}

TEST_F(StepArenaTest, WithoutBallsAStepOnlyPlacesTheLights) {
  PlaceBall(0, 1, 40, -1, 0.2f);  // slot 0 holds a ball that is not in play
  SetPaddles(50, 50, 50, 50);
  // StartArena stores negative counts unchanged, so loops over the balls have to treat the count
  // as signed and do nothing for -5.
  for (std::int32_t count : {0, -5}) {
    theArena.ballCount = count;
    RecordingDevice device;
    StepArena(&device);
    EXPECT_EQ(device.lightCalls.size(), 4u);
    EXPECT_EQ(theArena.ballX[0], 1.0f);
    EXPECT_EQ(theArena.ballZ[0], 40.0f);
    for (float paddle : theArena.paddle) EXPECT_EQ(paddle, 50.0f);
  }
}

// Returns only flip signs and recovery keeps velocities, so the absolute speeds must still be
// exactly equal at the end. The frame counter starts at 0, so 3000 steps include three recoveries.
TEST_F(StepArenaTest, SpeedsAreConservedAndPaddlesStayInRange) {
  StartArena(MaxBalls, 1);
  float speedX[MaxBalls], speedZ[MaxBalls];
  for (int i = 0; i < MaxBalls; ++i) {
    speedX[i] = std::fabs(theArena.ballVX[i]);
    speedZ[i] = std::fabs(theArena.ballVZ[i]);
  }
  NullDevice device;
  int bounces = 0;
  for (int step = 0; step < 3000; ++step) {
    float vxBefore[MaxBalls];
    std::copy(std::begin(theArena.ballVX), std::end(theArena.ballVX), vxBefore);
    StepArena(&device);
    RecoverStrayBalls();
    // Compares x velocities only: a ball returned just by a z side is not counted.
    for (int i = 0; i < MaxBalls; ++i) bounces += theArena.ballVX[i] != vxBefore[i];
    for (float paddle : theArena.paddle) {
      ASSERT_GT(paddle, 5.0f);
      ASSERT_LT(paddle, 95.0f);
    }
  }
  EXPECT_GT(bounces, 0);  // the run really exercised the paddle tests
  for (int i = 0; i < MaxBalls; ++i) {
    ASSERT_EQ(std::fabs(theArena.ballVX[i]), speedX[i]) << "ball " << i;
    ASSERT_EQ(std::fabs(theArena.ballVZ[i]), speedZ[i]) << "ball " << i;
  }
}

}  // namespace
