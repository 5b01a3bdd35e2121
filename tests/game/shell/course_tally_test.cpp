// The run-end display driven by the frame driver's steps: the count of the
// seconds left into bones, the critters and the falling pieces of the
// completion, the hand-over to the records and the latest run's entry.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "game/play/CourseFlow.h"
#include "game/play/Critter.h"
#include "game/play/Hero.h"
#include "game/play/SwayingFaller.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"
#include "platform/clock.h"
#include "tests/game/shell/screens_fixture.h"
#include "tests/support/case_names.h"

namespace {

constexpr unsigned int kTallySound = 300;

// Brings a real run to its end, by completion or by time, and then steps the frame driver while
// Game.TallyTime counts the display's milliseconds. One step is 20 ms, so the tests check the last
// step before an event and the step of the event itself.
class CourseTallyTest : public shell_test::ScreensTest {
 protected:
  Sound Sounds() const override { return Sound::kOn; }

  void StartRun() {
    StartTransition(kTransitionStartRun);
    // Waits for the play screen with no transition left; the limit of 200 steps turns a start that
    // never finishes into a failed assertion instead of an endless loop.
    for (int k = 0; k < 200 && !(Game.ScreenMode == kScreenPlay && Game.TransitionState == kTransitionIdle); ++k)
      Steps(1);
    ASSERT_EQ(Game.ScreenMode, kScreenPlay);
    ASSERT_NE(Game.CurrentHero, nullptr);
  }

  // The hero leaves the last course of the pyramid at its top.
  void CompleteRun() {
    // An ASSERT only returns from the function it stands in, so each nested helper call is wrapped
    // to stop the caller as well.
    ASSERT_NO_FATAL_FAILURE(StartRun());
    Game.CourseIndex = 14;
    Game.CourseRow = 5;
    // Index 14 is the last course, so asking for the next one ends the run instead of starting a
    // course.
    ASSERT_TRUE(StartCourse(1));
    ASSERT_TRUE(Game.RunOver);
    ASSERT_FALSE(Game.RunTimedOut);
  }

  void TimeOutRun() {
    // The limit is in seconds and must be set before the run starts.
    Game.TimeLimit = 1;
    ASSERT_NO_FATAL_FAILURE(StartRun());
    PushKey(SDL_SCANCODE_Z, true);
    Steps(1);
    PushKey(SDL_SCANCODE_Z, false);
    // 100 steps are 2000 ms, ample for a limit of one second.
    for (int k = 0; k < 100 && !Game.RunOver; ++k) Steps(1);
    ASSERT_TRUE(Game.RunTimedOut);
  }

  // Steps until the display has run `ms`.
  void RunTallyTo(int ms) {
    while (Game.TallyTime < ms) ASSERT_FALSE(Step().IsError());
  }

  static std::string CountShown() {
    return std::string(Screens.TallyText->GetText(1)) + "\n" + Screens.TallyText->GetText(2);
  }

  template <typename Kind, typename List>
  static int CountOf(List* list) {
    int count = 0;
    // The cast also counts objects of classes derived from Kind. The list must offer NumItems and
    // indexing; the ambient list is walked with GetFirst and GetNext instead.
    for (int i = 0; i < list->NumItems(); ++i) count += dynamic_cast<Kind*>((*list)[i]) != nullptr ? 1 : 0;
    return count;
  }
};

// Each second is worth 150 bones: 40 give 6000 and 240 give 36000. The count starts at 3000 ms; 40
// seconds take 800 ms, one per step, while 240 take 4000 ms, or 1.2 per step, so longer times
// count faster.
struct CountCase {
  const char* name;
  int timeLimit;
  bool unlimited;
  int doneAt;  // display time (ms) the count first shows its end value
  const char* shownAtEnd;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CountCase.
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class TallyCountTest : public CourseTallyTest, public ::testing::WithParamInterface<CountCase> {};

INSTANTIATE_TEST_SUITE_P(Tally, TallyCountTest,
                         ::testing::Values(CountCase{"forty seconds at the least rate", 40, false, 3800, "40\n6000"},
                                           CountCase{"four minutes in four seconds", 240, false, 7000, "240\n36000"},
                                           CountCase{"unlimited time counts nothing", 60, true, 3000, "0\n0"}),
                         test_support::ByPrintedCase());

TEST_P(TallyCountTest, TheSecondsLeftCountUpIntoBones) {
  const CountCase& c = GetParam();
  // Both options are set before the run starts, and CompleteRun starts it.
  Game.TimeLimit = c.timeLimit;
  Game.UnlimitedTime = c.unlimited;
  ASSERT_NO_FATAL_FAILURE(CompleteRun());
  // Taken after the run has ended, so that only sounds of the display are counted.
  const unsigned int tallySounds = TimesPlayed(kTallySound);
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(2980));
  EXPECT_EQ(CountShown(), "0\n0") << "nothing counted before 3 s";
  EXPECT_TRUE(Screens.TallyText->GetVisibility());
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(c.doneAt - 20));
  // With unlimited time the text reads "0\n0" from the start, so there is no earlier, different
  // value to see.
  if (!c.unlimited) {
    EXPECT_NE(CountShown(), c.shownAtEnd) << "still counting 20 ms before";
  }
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(c.doneAt));
  EXPECT_EQ(CountShown(), c.shownAtEnd);
  EXPECT_EQ(Game.TallyCountState, 2) << "the count is done";
  EXPECT_EQ(TimesPlayed(kTallySound), tallySounds + 1) << "the tally sound starts once with the count";
  // Goes on well past the count but stays short of the hand-over at 10000 ms, to show that the
  // result stands.
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(9000));
  EXPECT_EQ(CountShown(), c.shownAtEnd);
}

TEST_F(CourseTallyTest, TwentyCrittersFlyInOnceAfterASecond) {
  ASSERT_NO_FATAL_FAILURE(CompleteRun());
  // The course may hold critters of its own, so the twenty are measured as a difference.
  const int before = CountOf<Critter>(Game.EnemyList);
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(1000));
  EXPECT_EQ(CountOf<Critter>(Game.EnemyList), before);
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(1020));
  EXPECT_EQ(CountOf<Critter>(Game.EnemyList), before + 20);
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(3000));
  // Only an upper limit is checked, because critters may have left by then.
  EXPECT_LE(CountOf<Critter>(Game.EnemyList), before + 20) << "sent in once";
}

TEST_F(CourseTallyTest, PiecesFallInBurstsEveryHalfSecondUntilEightSeconds) {
  ASSERT_NO_FATAL_FAILURE(CompleteRun());
  // A burst adds fifteen pieces or more at once; fewer leave in a step.
  std::set<int> burstTimes;
  int fallers = 0;
  while (Game.TallyTime < 9000) {
    ASSERT_FALSE(Step().IsError());
    int now = 0;
    // The list keeps the place of the walk itself, so nothing inside the loop may start another
    // walk over it.
    for (AmbientActor* actor = Game.AmbientList->GetFirst(); actor != nullptr; actor = Game.AmbientList->GetNext()) {
      now += dynamic_cast<SwayingFaller*>(actor) != nullptr ? 1 : 0;
    }
    // A rise against the previous step marks a burst, even when some pieces leave in the same
    // step.
    if (now > fallers) burstTimes.insert(Game.TallyTime);
    fallers = now;
  }
  std::set<int> expected;
  // Bursts are expected at 500, 1000 and so on up to 7500, fifteen in all; 8000 itself has none.
  for (int t = 500; t < 8000; t += 500) expected.insert(t);
  EXPECT_EQ(burstTimes, expected);
}

TEST_F(CourseTallyTest, ACompletedRunHandsOverAtTenSecondsWithItsLatestEntry) {
  ASSERT_NO_FATAL_FAILURE(CompleteRun());
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(9980));
  EXPECT_EQ(Game.TransitionState, kTransitionIdle);
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(10000));
  EXPECT_EQ(Game.TransitionState, kTransitionRunOver);
  const KHighScoreEntry& entry = Game.LatestRunEntries[Game.Difficulty];
  // The length is given because the three initials are compared as a fixed-size field; they are
  // still blank at the hand-over.
  EXPECT_EQ(std::string(entry.initials, 3), "   ");
  EXPECT_EQ(entry.bones, static_cast<std::uint32_t>(Game.RunBones));
  EXPECT_EQ(entry.GetCoursesDone(), Game.RunCoursesDone);
  SYSTEMTIME today;
  GetSystemTime(&today);
  EXPECT_EQ(entry.year, today.wYear) << "stamped with the date";
  EXPECT_EQ(entry.day, today.wDay);
}

TEST_F(CourseTallyTest, AMarathonLeavesTheLatestEntryAlone) {
  Game.MarathonMode = true;
  ASSERT_NO_FATAL_FAILURE(StartRun());
  Game.CourseIndex = 14;
  ASSERT_TRUE(StartCourse(1));
  ASSERT_TRUE(Game.RunOver);
  // Read after the run is over but before the hand-over, where a normal run would write its entry.
  const std::uint32_t bonesBefore = Game.LatestRunEntries[Game.Difficulty].bones;
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(10000));
  EXPECT_EQ(Game.TransitionState, kTransitionRunOver);
  EXPECT_EQ(Game.LatestRunEntries[Game.Difficulty].bones, bonesBefore);
  // Without bones the unchanged entry would prove nothing, since a recorded run could have looked
  // the same.
  EXPECT_NE(Game.RunBones, 0) << "a run worth recording";
}

TEST_F(CourseTallyTest, ATimedOutRunShowsItsLettersAndHandsOverAtFiveSeconds) {
  ASSERT_NO_FATAL_FAILURE(TimeOutRun());
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(4980));
  EXPECT_EQ(Game.TransitionState, kTransitionIdle);
  // The bottom letters belong to a run that ran out of time, the top ones to a completed run.
  for (KGOverlay* letter : Screens.BannerLettersBottom) EXPECT_TRUE(letter->GetVisibility());
  EXPECT_FALSE(Screens.BannerLettersTop[0]->GetVisibility()) << "no completion letters";
  EXPECT_EQ(Screens.BannerLettersBottom[5]->GetLocation().x, 256.0);
  ASSERT_NO_FATAL_FAILURE(RunTallyTo(5000));
  EXPECT_EQ(Game.TransitionState, kTransitionRunOver);
  EXPECT_EQ(std::string(Game.LatestRunEntries[Game.Difficulty].initials, 3), "   ");
}

}  // namespace
