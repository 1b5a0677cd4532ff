// Steering: choice of the ball, crossing point, mirrored targets, speed limit,
// the (5, 95) range, and the zero and negative whole times.
#include <string>
#include <vector>

#include "arena_fixture.h"

namespace {

struct Ball {
  float x, z, vx, vz;
};

struct Expectation {
  int paddle;
  float position;
};

struct SteeringCase {
  std::string name;
  std::vector<Ball> balls;
  float paddles[4];
  std::vector<Expectation> expected;
};

class SteeringTest : public FreshArena, public ::testing::WithParamInterface<SteeringCase> {};

TEST_P(SteeringTest, MovesPaddlesAsPredicted) {
  const SteeringCase& c = GetParam();
  theArena.ballCount = static_cast<std::int32_t>(c.balls.size());
  for (std::size_t i = 0; i < c.balls.size(); ++i) {
    const Ball& b = c.balls[i];
    PlaceBall(static_cast<int>(i), b.x, b.z, b.vx, b.vz);
  }
  SetPaddles(c.paddles[0], c.paddles[1], c.paddles[2], c.paddles[3]);

  SteerPaddles();

  for (const Expectation& e : c.expected) {
    SCOPED_TRACE("paddle " + std::to_string(e.paddle));
    EXPECT_FLOAT_EQ(theArena.paddle[e.paddle], e.position);
  }
}

const SteeringCase steeringCases[] = {
    // t = 30, p = 65 for paddle 0; paddle 2 mirrors p = -70 about 0 to 70.
    {"NearAndMirroredAboutZero", {{30, 50, -1, 0.5f}}, {50, 50, 50, 50}, {{0, 50.5f}, {1, 50}, {2, 50.2f}, {3, 50}}},
    // p = 150 mirrored about 100 gives 50; paddle 1 heads for p = 25.
    {"MirroredAboutHundred", {{50, 50, 1, -0.5f}}, {50, 50, 50, 60}, {{3, 59.9f}, {1, 49.5f}, {0, 50}, {2, 50}}},
    // Whole time 3 (t = 3.33), target 81.
    {"SpeedLimitedToTen", {{95, 80, 1.5f, 0.3f}}, {50, 30, 50, 50}, {{1, 40}}},
    {"SpeedBelowLimit", {{95, 80, 1.5f, 0.3f}}, {50, 80, 50, 50}, {{1, 80.333336f}}},
    {"NegativeSpeedLimitedToMinusTen", {{95, 20, 1.5f, -0.3f}}, {50, 90, 50, 50}, {{1, 80}}},
    // 90 + 9 = 99 is not below 95: no partial move to the limit.
    {"MoveOutOfRangeIsNotMade", {{1, 99, -1, 0.05f}}, {90, 50, 50, 50}, {{0, 90}}},
    // Index 1 (t = 5.5) does not displace index 0 (whole time 5); index 2 (t = 4.99) does.
    {"OnlyAWholeStepSoonerDisplacesTheChoice",
     {{40, 94.1f, 0.1f, 1}, {60, 94.5f, 0.1f, 1}, {70, 95.01f, 0.1f, 1}},
     {50, 50, 50, 50},
     {{2, 55}}},
    // Index 1 arrives in exactly 5.0 steps: not below the whole time 5 of index 0 (t = 5.5).
    {"ArrivalEqualToTheWholeTimeDoesNotDisplace",
     {{40, 94.5f, 0.1f, 1}, {70, 95, 0.1f, 1}},
     {50, 50, 50, 50},
     {{2, 48}}},
    // Whole time 0: the infinite quotient is limited to the full move.
    {"ZeroWholeTimeMovesTheFullStep", {{0.5f, 40, -1, 0.2f}}, {50, 50, 50, 50}, {{0, 40}}},
    // Whole time 0 on the target: 0/0 fails the range test.
    {"ZeroOverZeroKeepsThePaddle", {{0.5f, 40.1f, -1, 0.2f}}, {40, 50, 50, 50}, {{0, 40}}},
    // Paddle 3 follows a ball already past its line: negative whole time, moves away.
    {"BallPastNearLineDrivesPaddleAway", {{40, -1.5f, 0.2f, -1}}, {50, 50, 50, 50}, {{3, 60}}},
    {"BallJustPastNearLineHasZeroWholeTime", {{40, -0.5f, 0.2f, -1}}, {50, 50, 50, 50}, {{3, 40}}},
    {"BallFiveUnitsPastNearLineIsNoCandidate", {{40, -5, 0.2f, -1}}, {50, 50, 50, 50}, {{3, 50}}},
    // Crossing point 240, beyond 200: target -40, no further correction; speed -0.9.
    {"CrossingBeyondTwoHundred", {{90, 50, 1.5f, 0.5f}}, {50, 50, 50, 50}, {{2, 49.1f}}},
    // Crossing point -140, below -100: mirrored to 140, then to 340; speed 2.9.
    {"CrossingBelowMinusHundred", {{10, 50, -1.5f, 0.5f}}, {50, 50, 50, 50}, {{2, 52.9f}}},
    // A ball on a line bounded by 0 or 100 is no candidate; paddle 3 admits z = 0.
    {"BallOnLineXZeroIsNoCandidate", {{0, 50, -1, 0.5f}}, {60, 60, 60, 60}, {{0, 60}, {1, 60}, {2, 60}, {3, 60}}},
    {"BallOnLineXHundredIsNoCandidate", {{100, 50, 1, -0.5f}}, {60, 60, 60, 60}, {{0, 60}, {1, 60}, {2, 60}, {3, 60}}},
    {"BallOnLineZHundredIsNoCandidate", {{50, 100, 0.5f, 1}}, {60, 60, 60, 60}, {{0, 60}, {1, 60}, {2, 60}, {3, 60}}},
    {"BallOnLineZZeroIsPaddleThreesCandidate", {{50, 0, 0.5f, -1}}, {60, 60, 60, 60}, {{0, 60}, {1, 60}, {2, 60}, {3, 50}}},
    // Balls moving away from sides 0 and 3 leave those paddles where they are.
    {"BallsMovingAwayLeavePaddlesAlone", {{30, 30, 1, 1}, {60, 20, 0.5f, 0.7f}}, {20, 50, 50, 80}, {{0, 20}, {3, 80}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SteeringTest, ::testing::ValuesIn(steeringCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(FreshArena, SteeringWithoutBallsChangesNothing) {
  PlaceBall(0, 30, 50, -1, 0.5f);  // would steer paddles 0 and 2 if it were in play
  SetPaddles(50, 50, 50, 50);
  for (std::int32_t count : {0, -1}) {
    theArena.ballCount = count;
    SteerPaddles();
    for (float paddle : theArena.paddle) EXPECT_EQ(paddle, 50.0f);
  }
}

}  // namespace
