// Whole runs played by the flap-bot: the pyramid from the first course to
// the completion display, the tally and the records; the marathon through
// all fifteen courses; and the busiest courses at effects level 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/templates/KTLinkedP.h"
#include "game/play/AmbientActor.h"
#include "game/play/CourseFlow.h"
#include "game/play/CourseTable.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoresData.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"
#include "tests/game/flapbot/flapbot_session.h"
#include "tests/support/case_names.h"

namespace flapbot {
namespace {

constexpr const char* kDifficultyNames[] = {"Easy", "Normal", "Hard"};
constexpr int kStepMs = 20;
constexpr int kCompletionHandOverMs = 10000;
constexpr int kEndingMs = 40000;

// What the hero carried out of its last course, read before the records
// delete it.
struct RunEnd {
  int secondsLeft = 0;
  int bones = 0;
  int bonesCollected = 0;
  int playSeconds = 0;
  std::uint32_t marathonTime = 0;
  std::uint32_t marathonCollected = 0;
  std::uint32_t marathonAvailable = 0;
};

RunEnd ReadRunEnd(const Hero& hero) {
  RunEnd end{hero.GetTimeLeftSeconds(), hero.GetBones(), hero.GetBonesCollected(), hero.GetPlaySeconds()};
  for (int i = 0; i < hero.GetCoursesDone(); ++i) {
    end.marathonTime += static_cast<std::uint32_t>(hero.GetCourseTime(i));
    end.marathonCollected += hero.GetCourseBones(i) >> 16;
    end.marathonAvailable += hero.GetCourseBones(i) & 0xFFFFu;
  }
  return end;
}

// The climbs of a whole run draw one frame in fifty, to keep a run within
// its time in the tests; the run-end display and the records draw one in ten.
class WholeRunTest : public FlapBotTest {
 protected:
  static constexpr int kClimbStepsPerFrame = 50;

  // The bot climbs the current course with the run's time left to spend.
  // The hero arrives on the next course with the button as it was held at
  // the top; the bot lets it go for a step before it plans again, as its
  // model starts from a released button.
  ClimbResult ClimbCourse(ExitSide side) {
    const ClimbResult climb = Climb(side, Game.CurrentHero->GetTimeLeft() / kStepMs + kMinuteOfSteps, kClimbStepsPerFrame);
    if (climb.reachedTop && !Game.RunOver) {
      EXPECT_TRUE(Step(false));
    }
    return climb;
  }

  static void ExpectClimbed(const ClimbResult& climb, int course) {
    ASSERT_TRUE(climb.reachedTop) << CourseNames[course] << ": hero at " << climb.topX << ", " << climb.topY
                                  << " after " << climb.steps << " steps"
                                  << (Game.RunTimedOut ? ", the run timed out" : "");
    EXPECT_EQ(climb.divergences, 0) << CourseNames[course];
  }

  // The completion display from the step that ended the run to its hand-over.
  static void ExpectCompletionShown(const RunEnd& end) {
    for (int i = 0; i < 9; ++i) {
      const KGOverlay* letter = Screens.BannerLettersTop[i];
      ASSERT_NE(letter, nullptr);
      EXPECT_TRUE(letter->GetVisibility()) << "letter " << i;
      EXPECT_EQ(letter->GetLocation().x, 56.0 + 64.0 * i) << "letter " << i;
      EXPECT_NEAR(letter->GetLocation().y, 80.0, 32.0) << "letter " << i << " swings about its line";
    }
    KGTextArea* tally = Screens.TallyText;
    ASSERT_NE(tally, nullptr);
    EXPECT_TRUE(tally->GetVisibility());
    EXPECT_EQ(std::string(tally->GetText(1)), std::to_string(end.secondsLeft)) << "every second left counted";
    EXPECT_EQ(std::string(tally->GetText(2)), std::to_string(end.secondsLeft * 150)) << "into bones";
  }

  static bool HighScoreFileWritten() { return std::filesystem::exists("highscore.dat"); }
};

// ---------------------------------------------------------------------------
// The pyramid: five courses, one per row, along the exits the case gives.

struct PyramidCase {
  int difficulty;
  std::vector<int> courses;  // one per row
  std::vector<ExitSide> exits;

  std::uint32_t RouteBits() const {
    std::uint32_t bits = 0;
    for (int k = 0; k + 1 < static_cast<int>(exits.size()); ++k)
      if (exits[k] == ExitSide::kRight) bits |= 1u << (31 - k);
    return bits;
  }
};

void PrintTo(const PyramidCase& c, std::ostream* out) {
  *out << kDifficultyNames[c.difficulty] << " by";
  for (int course : c.courses) *out << " " << CourseNames[course];
}

constexpr ExitSide L = ExitSide::kLeft;
constexpr ExitSide R = ExitSide::kRight;

// A route through courses the bot climbs, per difficulty.
std::vector<PyramidCase> PyramidRuns() {
  return {
      {0, {0, 2, 5, 9, 14}, {R, R, R, R, R}},
      {1, {0, 2, 4, 8, 13}, {R, L, R, R, L}},
      {2, {0, 2, 4, 8, 13}, {R, L, R, R, L}},
  };
}

class PyramidRunTest : public WholeRunTest, public ::testing::WithParamInterface<PyramidCase> {};

INSTANTIATE_TEST_SUITE_P(FlapBot, PyramidRunTest, ::testing::ValuesIn(PyramidRuns()), test_support::ByPrintedCase());

TEST_P(PyramidRunTest, TheBotClimbsToTheTopRowAndTheRunGoesOnToTheRecords) {
  const PyramidCase& c = GetParam();
  ASSERT_TRUE(StartRun(c.difficulty, c.courses[0]));
  for (std::size_t k = 0; k < c.courses.size(); ++k) {
    ASSERT_EQ(Game.CourseIndex, c.courses[k]) << "row " << k + 1;
    EXPECT_EQ(Game.CourseRow, static_cast<int>(k) + 1);
    EXPECT_EQ(Game.ScreenMode, kScreenPlay);
    EXPECT_FALSE(Game.RunOver);
    ExpectClimbed(ClimbCourse(c.exits[k]), c.courses[k]);
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(Game.RunOver) << "the top row ends the run";
  EXPECT_FALSE(Game.RunTimedOut);
  EXPECT_EQ(Game.CourseIndex, c.courses.back());
  EXPECT_EQ(Game.TallyTime, kStepMs) << "the display starts in the step that ends the run";

  const Hero& hero = *Game.CurrentHero;
  EXPECT_EQ(hero.GetCoursesDone(), 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(RouteCourseIndex(hero.GetRouteBits(), k), c.courses[k]) << "course " << k;
  const RunEnd end = ReadRunEnd(hero);
  EXPECT_GT(end.bonesCollected, 0);
  EXPECT_GT(end.secondsLeft, 0);
  EXPECT_EQ(Game.RunRoute, c.RouteBits()) << "the last course's exit is not part of the route";
  EXPECT_EQ(Game.RunCoursesDone, 5);
  EXPECT_EQ(Game.RunBones, end.secondsLeft * 150 + end.bones);
  EXPECT_EQ(Game.RunSeconds, end.playSeconds);

  ASSERT_TRUE(StepToHandOver(kCompletionHandOverMs / kStepMs));
  EXPECT_EQ(Game.TallyTime, kCompletionHandOverMs);
  ExpectCompletionShown(end);
  const KHighScoreEntry& latest = Game.LatestRunEntries[c.difficulty];
  EXPECT_EQ(latest.bones, static_cast<std::uint32_t>(Game.RunBones));
  EXPECT_EQ(latest.time, static_cast<std::uint32_t>(Game.RunSeconds));
  EXPECT_EQ(latest.route, c.RouteBits() | 5u);
  EXPECT_EQ(std::string(latest.initials, 3), "   ");

  ASSERT_TRUE(StepToRecords());
  ExpectFrontEndLevelBound();
  EXPECT_EQ(Game.ScreenMode, kScreenEnding) << "the whole pyramid earns the ending";
  for (int course : c.courses)
    EXPECT_NE(Game.CourseRecords[c.difficulty][course].time, 0u) << CourseNames[course] << " has a record";
  EXPECT_EQ(Game.NewEntryIndex, 0) << "the first run tops a fresh table";
  EXPECT_TRUE(HighScoreFileWritten());

  ASSERT_TRUE(Steps(kEndingMs / kStepMs + 100));
  EXPECT_EQ(Game.ScreenMode, kScreenInitials) << "the initials follow the ending";
  EXPECT_EQ(LogText(), "");
}

// ---------------------------------------------------------------------------
// The marathon: all fifteen courses in index order, the tops of levels 10 to
// 13 patched to lead on into the next.

struct MarathonCase {
  int difficulty;
};

void PrintTo(const MarathonCase& c, std::ostream* out) { *out << kDifficultyNames[c.difficulty]; }

std::vector<MarathonCase> MarathonRuns() { return {{0}, {1}, {2}}; }

class MarathonRunTest : public WholeRunTest, public ::testing::WithParamInterface<MarathonCase> {};

INSTANTIATE_TEST_SUITE_P(FlapBot, MarathonRunTest, ::testing::ValuesIn(MarathonRuns()), test_support::ByPrintedCase());

TEST_P(MarathonRunTest, TheBotClimbsAllFifteenCoursesAndTheRunSetsTheMarathonRecord) {
  const int difficulty = GetParam().difficulty;
  Game.MarathonMode = true;
  const KHighScoreEntry latestBefore = Game.LatestRunEntries[difficulty];
  ASSERT_TRUE(StartRun(difficulty, 0));
  for (int course = 0; course < kCourseCount; ++course) {
    ASSERT_EQ(Game.CourseIndex, course);
    EXPECT_FALSE(Game.RunOver);
    ExpectClimbed(ClimbCourse((course + difficulty) % 2 == 0 ? L : R), course);
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(Game.RunOver) << "the run ends after the fifteenth course";
  EXPECT_FALSE(Game.RunTimedOut);
  EXPECT_EQ(Game.CourseIndex, kCourseCount - 1);
  EXPECT_EQ(Game.RunCoursesDone, kCourseCount);
  const RunEnd end = ReadRunEnd(*Game.CurrentHero);

  ASSERT_TRUE(StepToHandOver(kCompletionHandOverMs / kStepMs));
  EXPECT_EQ(Game.TallyTime, kCompletionHandOverMs);
  ExpectCompletionShown(end);
  const KHighScoreEntry& latest = Game.LatestRunEntries[difficulty];
  EXPECT_EQ(latest.bones, latestBefore.bones) << "a marathon is no latest run";
  EXPECT_EQ(latest.route, latestBefore.route);

  ASSERT_TRUE(StepToRecords());
  ExpectFrontEndLevelBound();
  EXPECT_EQ(Game.NewEntryIndex, -1);
  EXPECT_EQ(Game.ScreenMode, kScreenHighScores);
  const CourseRecord& record = Game.CourseRecords[difficulty][kMarathonRecord];
  EXPECT_EQ(record.time, end.marathonTime);
  EXPECT_EQ(record.bones, end.marathonCollected << 16 | end.marathonAvailable);
  EXPECT_EQ(LogText(), "");
}

// ---------------------------------------------------------------------------
// Effects level 0 on the courses with the most decoration and ambient
// actors: a marathon's last three courses, Storm Surge, Nova Hound and Aqua
// Park, climbed with the spawner off and nothing to decorate them.

// The ambient list of the game, counting every actor that joins it.
class CountingAmbientList : public KTLinkedP<AmbientActor*> {
 public:
  CountingAmbientList() : KTLinkedP<AmbientActor*>(DefaultDeleteObject, false, true) {}

  AmbientActor*& Add(AmbientActor* const& actor) override {
    ++added;
    return KTLinkedP<AmbientActor*>::Add(actor);
  }
  AmbientActor*& InsertNearItem(AmbientActor* const& existing, AmbientActor* const& actor, bool after) override {
    ++added;
    return KTLinkedP<AmbientActor*>::InsertNearItem(existing, actor, after);
  }

  int added = 0;
};

struct PlainRunCase {
  int difficulty;
};

void PrintTo(const PlainRunCase& c, std::ostream* out) { *out << kDifficultyNames[c.difficulty]; }

constexpr int kStormSurge = 12;

std::vector<PlainRunCase> PlainRuns() { return {{0}, {1}, {2}}; }

class PlainRunTest : public WholeRunTest, public ::testing::WithParamInterface<PlainRunCase> {
 protected:
  void SetUp() override {
    WholeRunTest::SetUp();
    gameList_ = Game.AmbientList;
    Game.AmbientList = &counting_;
  }

  void TearDown() override {
    if (Game.AmbientList == &counting_) {
      counting_.Clear();
      Game.AmbientList = gameList_;
    }
    WholeRunTest::TearDown();
  }

  CountingAmbientList counting_;
  KTLinkedP<AmbientActor*>* gameList_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(FlapBot, PlainRunTest, ::testing::ValuesIn(PlainRuns()), test_support::ByPrintedCase());

TEST_P(PlainRunTest, AtEffectsLevelZeroNoAmbientActorJoinsTheClimbs) {
  const int difficulty = GetParam().difficulty;
  Game.MarathonMode = true;
  ASSERT_TRUE(StartRunAtEffectsLevel(difficulty, kStormSurge, 0));
  for (int course = kStormSurge; course < kCourseCount; ++course) {
    ASSERT_EQ(Game.CourseIndex, course);
    EXPECT_EQ(Game.CourseSnowfall, nullptr);
    ExpectClimbed(ClimbCourse((course + difficulty) % 2 == 0 ? L : R), course);
    if (HasFatalFailure()) return;
    EXPECT_EQ(counting_.added, 0) << CourseNames[course] << ": no scenery, emitters, flyers or bolts";
    EXPECT_EQ(Game.LightningFlash, 0.0f) << CourseNames[course];
  }
  EXPECT_TRUE(Game.RunOver);
  EXPECT_FALSE(Game.RunTimedOut);
  EXPECT_EQ(LogText(), "");
}

}  // namespace
}  // namespace flapbot
