// The bot's sessions beyond a single climb: a run left to time out, and the
// same climb played twice from fresh starts of the game.
#include <gtest/gtest.h>

#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenModes.h"
#include "tests/game/flapbot/flapbot_session.h"

namespace flapbot {
namespace {

class RunEndsTest : public FlapBotTest {
 protected:
  static double CameraY() { return Game.Engine->GetViewPort(0)->cameraY; }
  static double ScreenY(const Hero& hero) { return hero.GetY() - CameraY(); }

  bool Steps(int count) {
    for (int k = 0; k < count; ++k) {
      if (!Step(k % kStepsPerFrame == kStepsPerFrame - 1)) return false;
    }
    return true;
  }
};

TEST_F(RunEndsTest, OneTapThenNothingTimesTheRunOutAfterAMinuteAndTheHeroFallsAway) {
  ASSERT_TRUE(StartRun(1, 0));
  EXPECT_EQ(Game.ScreenMode, kScreenPlay);
  const int timeLimit = Game.CurrentHero->GetTimeLeft();
  ASSERT_TRUE(Steps(50));
  EXPECT_FALSE(Game.CurrentHero->IsClockStarted());
  EXPECT_EQ(Game.CurrentHero->GetTimeLeft(), timeLimit) << "no flap, no clock";

  PressButton(true);
  ASSERT_TRUE(Step(false));
  PressButton(false);
  EXPECT_TRUE(Game.CurrentHero->IsClockStarted()) << "the first flap starts the clock";
  int steps = 1;
  // The minute of waiting runs the logic only.
  while (!Game.RunOver && steps < kMinuteOfSteps + 10) {
    ASSERT_TRUE(Step(false));
    ++steps;
  }
  ASSERT_TRUE(Game.RunOver);
  EXPECT_EQ(steps, kMinuteOfSteps) << "a minute of 20 ms steps from the tap";
  EXPECT_TRUE(Game.RunTimedOut);
  const Hero& hero = *Game.CurrentHero;
  EXPECT_EQ(hero.GetTimeLeft(), 0);
  EXPECT_EQ(Game.RunSeconds, 60);

  const float floorY = hero.GetY();
  const double screenY = ScreenY(hero);
  ASSERT_TRUE(Steps(100));
  EXPECT_GT(hero.GetY(), floorY + 500.0f) << "without tile collision the hero falls through the floor";
  EXPECT_GT(ScreenY(hero), screenY + 100.0) << "the camera lags behind the falling hero";
  EXPECT_EQ(LogText(), "");
}

TEST_F(RunEndsTest, TwoFreshStartsOfTheGameClimbTheSameWay) {
  constexpr int kDifficulty = 0, kCourse = 6;
  ASSERT_TRUE(StartRun(kDifficulty, kCourse));
  const ClimbResult first = Climb(ExitSide::kLeft);
  ASSERT_TRUE(first.reachedTop);
  TakeDown();
  ASSERT_TRUE(StartGame());
  Game.VerticalSync = false;
  ASSERT_TRUE(StartRun(kDifficulty, kCourse));
  const ClimbResult second = Climb(ExitSide::kLeft);
  ASSERT_TRUE(second.reachedTop);
  EXPECT_EQ(second.steps, first.steps);
  EXPECT_EQ(second.topX, first.topX);
  EXPECT_EQ(second.topY, first.topY);
}

}  // namespace
}  // namespace flapbot
