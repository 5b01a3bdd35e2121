// Course 0 as a new run plays it on each difficulty: started as the course
// selection starts one, climbed by the bot to the top and left on either
// half, and on to the course that half leads to, where the hero drops into
// the arrival zone and lands on the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "engine/core/KGLevel.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenModes.h"
#include "tests/game/flapbot/flapbot_session.h"
#include "tests/support/case_names.h"

namespace flapbot {
namespace {

constexpr const char* kDifficultyNames[] = {"Easy", "Normal", "Hard"};
constexpr int kCell = 32;
constexpr int kLongestDrop = 200;

struct CourseZeroCase {
  int difficulty;
  ExitSide side;

  int NextCourse() const { return side == ExitSide::kLeft ? 1 : 2; }
};

void PrintTo(const CourseZeroCase& c, std::ostream* out) {
  *out << kDifficultyNames[c.difficulty] << " leaving " << (c.side == ExitSide::kLeft ? "left" : "right");
}

std::vector<CourseZeroCase> AllCases() {
  std::vector<CourseZeroCase> cases;
  for (int difficulty = 0; difficulty < 3; ++difficulty)
    for (ExitSide side : {ExitSide::kLeft, ExitSide::kRight}) cases.push_back({difficulty, side});
  return cases;
}

// What the climb showed on course 0, step by step.
struct ClimbLog {
  int firstPressStep = -1;
  int clockStartStep = -1;
  int bonePickups = 0;
  int pickupsWithoutGain = 0;
};

class CourseZeroTest : public FlapBotTest, public ::testing::WithParamInterface<CourseZeroCase> {
 protected:
  // Watches each step the climb plays on course 0: when the button first
  // went down, when the clock started, and what each bone brought.
  void WatchCourseZero(ClimbLog& log) {
    afterClimbStep_ = [this, &log, step = 0, bones = 0, score = 0, timeLeft = 0]() mutable {
      const Hero& hero = *Game.CurrentHero;
      if (Game.CourseIndex != 0) return;
      if (buttonDown_ && log.firstPressStep < 0) log.firstPressStep = step;
      if (hero.IsClockStarted() && log.clockStartStep < 0) log.clockStartStep = step;
      if (hero.GetBonesCollected() > bones) {
        ++log.bonePickups;
        if (hero.GetBones() <= score || hero.GetTimeLeft() <= timeLeft) ++log.pickupsWithoutGain;
      }
      bones = hero.GetBonesCollected();
      score = hero.GetBones();
      timeLeft = hero.GetTimeLeft();
      ++step;
    };
  }

  // Steps with the button up until the hero stands on something.
  bool DropToTheFloor() {
    for (int k = 0; k < kLongestDrop; ++k) {
      if (!Step(false)) return false;
      if (Game.CurrentHero->IsOnGround()) return true;
    }
    return false;
  }
};

INSTANTIATE_TEST_SUITE_P(FlapBot, CourseZeroTest, ::testing::ValuesIn(AllCases()), test_support::ByPrintedCase());

TEST_P(CourseZeroTest, ANewRunClimbsCourseZeroAndArrivesOnTheCourseOfItsHalf) {
  const CourseZeroCase& c = GetParam();
  ASSERT_TRUE(StartRun(c.difficulty, 0));
  EXPECT_EQ(Game.ScreenMode, kScreenPlay);
  EXPECT_FALSE(Game.CurrentHero->IsClockStarted()) << "the clock waits for the first flap";

  ClimbLog log;
  WatchCourseZero(log);
  const ClimbResult climb = Climb(c.side);
  afterClimbStep_ = nullptr;
  // The hand-over to the next course happens in the step that brings the
  // camera to y 32 or above, so reaching the top within the climb's minute
  // of steps is the camera getting there within 60 s of game time.
  ASSERT_TRUE(climb.reachedTop) << "hero at " << climb.topX << ", " << climb.topY << " after " << climb.steps
                                << " steps" << (Game.RunTimedOut ? ", the run timed out" : "");
  EXPECT_LE(climb.steps, kMinuteOfSteps);
  EXPECT_EQ(climb.divergences, 0);
  EXPECT_GE(log.firstPressStep, 0);
  EXPECT_EQ(log.clockStartStep, log.firstPressStep) << "the clock starts with the first flap, not before";
  EXPECT_GE(log.bonePickups, 1) << "a bone on the way up";
  EXPECT_EQ(log.pickupsWithoutGain, 0) << "each pickup raises the score and the time left";

  ASSERT_EQ(Game.CourseIndex, c.NextCourse());
  EXPECT_FALSE(Game.RunOver);
  const Hero& hero = *Game.CurrentHero;
  const int rows = static_cast<int>(hero.GetLayer()->GetHeight());
  const int arrivalRow = static_cast<int>(std::floor(hero.GetY() / kCell));
  EXPECT_GE(arrivalRow, rows - 16) << "the hero appears inside the arrival zone";
  EXPECT_LE(arrivalRow, rows - 2);
  ASSERT_TRUE(DropToTheFloor());
  EXPECT_NEAR(Game.CurrentHero->GetY(), kCell * rows - 54.001, 0.01) << "standing on the bottom floor";
  EXPECT_EQ(LogText(), "");
}

}  // namespace
}  // namespace flapbot
