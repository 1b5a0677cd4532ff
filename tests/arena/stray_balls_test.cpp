// Stray-ball recovery: the 1000-frame rhythm and which balls count as out.
#include <string>

#include "arena_fixture.h"

namespace {

using StrayBallsTest = FreshArena;

// Recovery follows the frame counter, not the moment a ball gets lost: the 10 calls before the
// loss and the 989 after it make 999, and the next call acts. The ball returns to the centre with
// its velocity kept, and the count begins again at 0.
TEST_F(StrayBallsTest, LostBallStaysOutUntilTheThousandthFrame) {
  theArena.ballCount = 1;
  for (int frame = 0; frame < 10; ++frame) RecoverStrayBalls();
  PlaceBall(0, -20, 130, -0.7f, 1.1f);  // lost at frame 10
  for (int frame = 10; frame < 999; ++frame) RecoverStrayBalls();
  EXPECT_EQ(theArena.frameCounter, 999.0f);
  EXPECT_EQ(theArena.ballX[0], -20.0f);

  RecoverStrayBalls();  // the 1000th drawn frame
  EXPECT_EQ(theArena.ballX[0], 50.0f);
  EXPECT_EQ(theArena.ballZ[0], 50.0f);
  EXPECT_EQ(theArena.ballVX[0], -0.7f);
  EXPECT_EQ(theArena.ballVZ[0], 1.1f);
  EXPECT_EQ(theArena.frameCounter, 0.0f);
}

TEST_F(StrayBallsTest, OnlyBallsStrictlyOutsideTheSquareAreBroughtBack) {
  struct Case {
    float x, z;
    bool broughtBack;
  };
  // The edges 0 and 100 still count as inside; one coordinate beyond them is enough to send the
  // ball to (50, 50).
  const Case cases[] = {
      {100, 50, false},   {0, 50, false},    {50, 0, false},      {50, 100, false}, {0, 100, false},
      {100.01f, 50, true}, {-0.01f, 50, true}, {50, -0.01f, true}, {50, 100.01f, true}, {-5, -5, true},
  };
  theArena.ballCount = static_cast<std::int32_t>(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) PlaceBall(static_cast<int>(i), cases[i].x, cases[i].z, 1, 1);
  // This ball lies far outside, in the first slot past ballCount, so it would move if the loop ran
  // one too far.
  PlaceBall(static_cast<int>(std::size(cases)), -40, -40, 1, 1);  // not in play: untouched
  // Makes the single call below the 1000th frame.
  theArena.frameCounter = 999.0f;

  RecoverStrayBalls();

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(theArena.ballX[i], cases[i].broughtBack ? 50.0f : cases[i].x);
    EXPECT_EQ(theArena.ballZ[i], cases[i].broughtBack ? 50.0f : cases[i].z);
  }
  EXPECT_EQ(theArena.ballX[std::size(cases)], -40.0f);
}

}  // namespace
