// Every course of every difficulty, climbed by the flap-bot within a minute
// of game time, leaving the top on the side the case asks for: the left
// half when course and difficulty add up to an even number, the right half
// otherwise.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "game/play/CourseTable.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "tests/game/flapbot/flapbot_session.h"
#include "tests/support/case_names.h"

namespace flapbot {
namespace {

constexpr const char* kDifficultyNames[] = {"Easy", "Normal", "Hard"};
// Drawing is most of a climb's cost under the sanitizers: the matrix draws
// a frame every two seconds of game time.
constexpr int kMatrixStepsPerFrame = 100;

struct CourseCase {
  int difficulty;
  int course;

  ExitSide Side() const { return (course + difficulty) % 2 == 0 ? ExitSide::kLeft : ExitSide::kRight; }
};

void PrintTo(const CourseCase& c, std::ostream* out) {
  *out << kDifficultyNames[c.difficulty] << " " << CourseNames[c.course] << " left on the "
       << (c.Side() == ExitSide::kLeft ? "left" : "right");
}

// Every course of every difficulty.
std::vector<CourseCase> AllCourses() {
  std::vector<CourseCase> cases;
  for (int difficulty = 0; difficulty < 3; ++difficulty)
    for (int course = 0; course < kCourseCount; ++course) cases.push_back({difficulty, course});
  return cases;
}

class ClimbMatrixTest : public FlapBotTest, public ::testing::WithParamInterface<CourseCase> {};

INSTANTIATE_TEST_SUITE_P(FlapBot, ClimbMatrixTest, ::testing::ValuesIn(AllCourses()), test_support::ByPrintedCase());

TEST_P(ClimbMatrixTest, TheBotClimbsTheCourseWithinAMinute) {
  const CourseCase& c = GetParam();
  ASSERT_TRUE(StartRun(c.difficulty, c.course, kMatrixStepsPerFrame));
  const int row = Game.CourseRow;
  const ClimbResult climb = Climb(c.Side(), kMinuteOfSteps, kMatrixStepsPerFrame);
  ASSERT_TRUE(climb.reachedTop) << "hero at " << climb.topX << ", " << climb.topY << " after " << climb.steps
                                << " steps, " << climb.plans << " plans"
                                << (Game.RunTimedOut ? ", the run timed out" : "");
  EXPECT_EQ(climb.divergences, 0) << "the hero went where the bot's model said";
  if (c.course < 10) {
    EXPECT_EQ(Game.CourseIndex, c.course + row + (c.Side() == ExitSide::kRight ? 1 : 0));
    EXPECT_FALSE(Game.RunOver);
  } else {
    EXPECT_TRUE(Game.RunOver) << "the last row ends the run";
    EXPECT_FALSE(Game.RunTimedOut);
    EXPECT_EQ(Game.CourseIndex, c.course);
  }
  EXPECT_EQ(LogText(), "");
}

}  // namespace
}  // namespace flapbot
