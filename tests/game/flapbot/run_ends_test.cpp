// The bot's sessions beyond a single climb: a run left to time out on each
// difficulty, through its display to the records, and the same climb played
// twice from fresh starts of the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoresData.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"
#include "tests/game/flapbot/flapbot_session.h"
#include "tests/support/case_names.h"

namespace flapbot {
namespace {

// Drives a bot session to its end and compares what the game shows and records with exact numbers.
// The timeout case runs one life per difficulty in a fixed order: idle steps, one tap that starts
// the clock, a minute of waiting, the fall, the display, then the records. The other case climbs
// one course in two game sessions and demands equal results. Both work through the global Game
// state and the shared session fixture, so a step taken out of order changes every later check.
constexpr int kStepMs = 20;
constexpr int kTimeOverHandOverMs = 5000;

// Indexed directly by the difficulty, so a new TimeOutCase value needs a name here as well.
constexpr const char* kDifficultyNames[] = {"Easy", "Normal", "Hard"};

struct TimeOutCase {
  int difficulty;
};

// Found by argument-dependent lookup, so it has to stay in the namespace of TimeOutCase.
void PrintTo(const TimeOutCase& c, std::ostream* out) { *out << kDifficultyNames[c.difficulty]; }

class TimeOutRunTest : public FlapBotTest, public ::testing::WithParamInterface<TimeOutCase> {
 protected:
  static double CameraY() { return Game.Engine->GetViewPort(0)->cameraY; }
  static double ScreenY(const Hero& hero) { return hero.GetY() - CameraY(); }

  // The two rows of "time over" bounce about their lines, the upper from
  // above at 64, the lower from below at 256.
  static void ExpectTimeOverShown() {
    // The ASSERT leaves only this helper, so the calling test goes on after a failure.
    for (int i = 0; i < 8; ++i) {
      const KGOverlay* letter = Screens.BannerLettersBottom[i];
      ASSERT_NE(letter, nullptr);
      EXPECT_TRUE(letter->GetVisibility()) << "letter " << i;
      // Four columns per row: letters 0 to 3 and again 4 to 7 stand at 192, 256, 320 and 384.
      EXPECT_EQ(letter->GetLocation().x, 64.0 * (i % 4 + 3)) << "letter " << i;
      EXPECT_NEAR(letter->GetLocation().y, i < 4 ? 64.0 : 256.0, 20.0) << "letter " << i;
    }
  }
};

INSTANTIATE_TEST_SUITE_P(FlapBot, TimeOutRunTest,
                         ::testing::Values(TimeOutCase{0}, TimeOutCase{1}, TimeOutCase{2}),
                         test_support::ByPrintedCase());

TEST_P(TimeOutRunTest, OneTapThenNothingTimesTheRunOutAndTheRecordsFollowFiveSecondsLater) {
  const int difficulty = GetParam().difficulty;
  ASSERT_TRUE(StartRun(difficulty, 0));
  EXPECT_EQ(Game.ScreenMode, kScreenPlay);
  const int timeLimit = Game.CurrentHero->GetTimeLeft();
  ASSERT_TRUE(Steps(50));
  EXPECT_FALSE(Game.CurrentHero->IsClockStarted());
  EXPECT_EQ(Game.CurrentHero->GetTimeLeft(), timeLimit) << "no flap, no clock";

  PressButton(true);
  ASSERT_TRUE(Step(false));
  PressButton(false);
  EXPECT_TRUE(Game.CurrentHero->IsClockStarted()) << "the first flap starts the clock";
  // Starts at 1 because the step with the button held already ran the clock. The loop's 10 spare
  // steps let a late end show up as a wrong count, and still stop a run that never ends.
  int steps = 1;
  // The minute of waiting runs the logic only.
  while (!Game.RunOver && steps < kMinuteOfSteps + 10) {
    ASSERT_TRUE(Step(false));
    ++steps;
  }
  ASSERT_TRUE(Game.RunOver);
  EXPECT_EQ(steps, kMinuteOfSteps) << "a minute of 20 ms steps from the tap";
  EXPECT_TRUE(Game.RunTimedOut);
  // A reference to the live hero, so it may be used only until StepToRecords, after which the
  // records have deleted him.
  const Hero& hero = *Game.CurrentHero;
  EXPECT_EQ(hero.GetTimeLeft(), 0);
  EXPECT_EQ(Game.RunSeconds, 60);

  // Both values are copied before the fall, since the hero reference and the camera move on with
  // each step. Y grows downwards, so falling raises it.
  const float floorY = hero.GetY();
  const double screenY = ScreenY(hero);
  ASSERT_TRUE(Steps(100));
  EXPECT_GT(hero.GetY(), floorY + 500.0f) << "without tile collision the hero falls through the floor";
  EXPECT_GT(ScreenY(hero), screenY + 100.0) << "the camera lags behind the falling hero";

  // 5000 / 20 gives 250 steps; the check after it pins the hand-over to exactly 5000 ms.
  ASSERT_TRUE(StepToHandOver(kTimeOverHandOverMs / kStepMs));
  EXPECT_EQ(Game.TallyTime, kTimeOverHandOverMs);
  ExpectTimeOverShown();
  const KHighScoreEntry& latest = Game.LatestRunEntries[difficulty];
  EXPECT_EQ(latest.bones, static_cast<std::uint32_t>(Game.RunBones));
  EXPECT_EQ(latest.time, 60u);
  EXPECT_EQ(latest.route, 0u) << "no course done";

  ASSERT_TRUE(StepToRecords());
  ExpectFrontEndLevelBound();
  EXPECT_EQ(Game.NewEntryIndex, -1) << "no bones, a minute: no place in a fresh table";
  EXPECT_EQ(Game.ScreenMode, kScreenHighScores);
  EXPECT_EQ(LogText(), "");
}

class RunEndsTest : public FlapBotTest {};

TEST_F(RunEndsTest, TwoFreshStartsOfTheGameClimbTheSameWay) {
  constexpr int kDifficulty = 0, kCourse = 6;
  ASSERT_TRUE(StartRun(kDifficulty, kCourse));
  // Kept by value, so the numbers outlive the game that TakeDown ends.
  const ClimbResult first = Climb(ExitSide::kLeft);
  ASSERT_TRUE(first.reachedTop);
  TakeDown();
  ASSERT_TRUE(StartGame());
  Game.VerticalSync = false;
  ASSERT_TRUE(StartRun(kDifficulty, kCourse));
  const ClimbResult second = Climb(ExitSide::kLeft);
  ASSERT_TRUE(second.reachedTop);
  // Steps and positions are compared exactly, without a tolerance: the slightest drift between the
  // two sessions has to fail.
  EXPECT_EQ(second.steps, first.steps);
  EXPECT_EQ(second.topX, first.topX);
  EXPECT_EQ(second.topY, first.topY);
}

}  // namespace
}  // namespace flapbot
