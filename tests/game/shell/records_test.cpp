// The rules by which a run enters a table and beats a course record, and the
// end of a run: records from the hero's own course results, the file, the
// play screen taken down and the screen that follows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/ScreenTint.h"
#include "game/play/BonePickup.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScores.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "tests/game/shell/screens_fixture.h"
#include "tests/support/case_names.h"

namespace {

// The level in which the tests make their heroes and bones, and the one viewport 0 must show again
// once a run has ended.
constexpr int kFrontEndLevel = 99;

// Sets only the two values that decide the ranking; the other fields stay as KHighScoreEntry
// constructs them.
KHighScoreEntry Entry(std::uint32_t bones, std::uint32_t time) {
  KHighScoreEntry e;
  e.bones = bones;
  e.time = time;
  return e;
}

struct RankCase {
  const char* name;
  std::uint32_t bones;
  std::uint32_t seconds;
  // Zero-based index in the table, or -1 when the run stays out.
  int place;
};

// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the bytes of the struct.
void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class RankRunTest : public ::testing::TestWithParam<RankCase> {};

// Places 1-3 hold 900/50, 500/30, 500/30; the rest 100/10.
TEST_P(RankRunTest, TakesThePlaceOfTheFirstEntryItBeats) {
  KTVector<KHighScoreEntry> table(10);
  table.Add(Entry(900, 50));
  table.Add(Entry(500, 30));
  table.Add(Entry(500, 30));
  for (int k = 3; k < 10; ++k) table.Add(Entry(100, 10));
  // The first entry beaten gives the place. With 500 bones in 29 seconds, index 0 (900) holds and
  // index 1 (500/30) is slower, so the place is 1. With 500 in 30 seconds both equal entries hold,
  // and index 3 (100/10) is the first one beaten.
  EXPECT_EQ(RankRun(table, GetParam().bones, GetParam().seconds), GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(Places, RankRunTest,
                         ::testing::Values(RankCase{"more bones than the first place", 901, 999, 0},
                                           RankCase{"equal bones and time goes below both", 500, 30, 3},
                                           RankCase{"equal bones in less time goes above", 500, 29, 1},
                                           RankCase{"equal bones in more time goes below", 500, 31, 3},
                                           RankCase{"equal to the tenth place stays out", 100, 10, -1},
                                           RankCase{"faster than the tenth place enters", 100, 9, 3},
                                           RankCase{"fewer bones than every entry stays out", 99, 0, -1}),
                         test_support::ByPrintedCase());

struct RecordCase {
  const char* name;
  // Initialised as time, then bones. The bones word packs the number collected in the upper 16
  // bits and the number available in the lower 16: 3u << 16 | 9 is three out of nine.
  CourseRecord record;
  // A plain count, not packed like the record's bones word.
  std::uint32_t collected;
  std::uint32_t time;
  bool beats;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class CourseRecordRuleTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(CourseRecordRuleTest, BeatsOnlyWithBonesAndMoreOfThemOrAsManyFaster) {
  // Against a record of 3 bones in 20000, 4 bones win even at 50000, while 3 bones need a strictly
  // smaller time: 19999 wins and 20000 does not. Zero bones lose even to an empty record.
  EXPECT_EQ(BeatsCourseRecord(GetParam().record, GetParam().collected, GetParam().time), GetParam().beats);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, CourseRecordRuleTest,
    ::testing::Values(RecordCase{"no bones never makes a record even when empty", {0, 0}, 0, 1000, false},
                      RecordCase{"one bone fills an empty record", {0, 0}, 1, 90000, true},
                      RecordCase{"more bones even slower", {20000, 3u << 16 | 9}, 4, 50000, true},
                      RecordCase{"fewer bones even faster", {20000, 3u << 16 | 9}, 2, 1000, false},
                      RecordCase{"equal bones strictly faster", {20000, 3u << 16 | 9}, 3, 19999, true},
                      RecordCase{"equal bones equally fast", {20000, 3u << 16 | 9}, 3, 20000, false}),
    test_support::ByPrintedCase());

// Fills the table of difficulty 2 with ten entries falling from 1000 to 100 bones in steps of 100,
// so each place can be told by its bones. The tables are made after the base set-up and deleted
// before the base tear-down.
class NewTableEntryTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    CreateHighScoreTables();
    for (int p = 0; p < 10; ++p) (*Game.HighScoreTables[2])[p] = Entry(1000 - 100 * p, 5);
  }
  void TearDown() override {
    DeleteHighScoreTables();
    ShellTest::TearDown();
  }
};

TEST_F(NewTableEntryTest, TheRunTakesItsPlaceTheTenthDropsAndMarkersBecomeBlanks) {
  // 2007-04-17 00:00 UTC.
  platform::ManualClock clock{kStartNanoseconds, 13620LL * 86400000LL};
  // Must be in place before EnterNewTableEntry runs, because the entry's day, month and year are
  // taken from the clock.
  platform::ScopedClock scoped{clock};
  Game.Difficulty = 2;
  // Zero-based, and consistent with the bones below: 750 belongs between 800 at index 2 and 700 at
  // index 3.
  Game.NewEntryIndex = 3;
  Game.RunBones = 750;
  Game.RunSeconds = 61;
  Game.RunRoute = 0xA0000000u;
  Game.RunCoursesDone = 3;
  // The underscore and the backquote each become a blank, so "Q_`" is stored as "Q" and two
  // blanks.
  EnterNewTableEntry("Q_`");
  const KTVector<KHighScoreEntry>& table = *Game.HighScoreTables[2];
  ASSERT_EQ(table.NumItems(), 10);
  // Exactly three characters are read, so the check does not rely on a terminator after the
  // initials.
  EXPECT_EQ(std::string(table[3].initials, 3), "Q  ");
  EXPECT_EQ(table[3].bones, 750u);
  EXPECT_EQ(table[3].time, 61u);
  // The number of courses done is merged into the low bits of the route: 0xA0000000 with 3 gives
  // 0xA0000003.
  EXPECT_EQ(table[3].route, 0xA0000003u);
  EXPECT_EQ(table[3].day, 17u) << "stamped from the clock's UTC date";
  EXPECT_EQ(table[3].month, 4u);
  EXPECT_EQ(table[3].year, 2007u);
  EXPECT_EQ(table[2].bones, 800u);
  EXPECT_EQ(table[4].bones, 700u) << "the old fourth place moved down";
  EXPECT_EQ(table[9].bones, 200u) << "the old tenth place (100) is gone";
  EXPECT_TRUE(Game.TableAfterRun);
  EXPECT_TRUE(std::filesystem::exists("highscore.dat"));
}

// The game started on the software device; a hero whose course results are
// made through its own operations.
class RunResultsTest : public shell_test::ScreensTest {
 protected:
  // The take-down test plays sounds and inspects their instances, so this fixture asks for sound.
  Sound Sounds() const override { return Sound::kOn; }

  void SetUp() override {
    ScreensTest::SetUp();
    // A fatal assertion in the base set-up only returns from that function. Without this check the
    // lines below would go on with a game that had not started.
    ASSERT_FALSE(HasFatalFailure());
    Game.Difficulty = 1;
    Game.ScreenMode = 4;
    // A hero without a predecessor begins a run. Each FlyCourse then adds a hero built from the
    // one before it, so the results of the whole run can be read from the last one.
    Game.CurrentHero = new Hero(nullptr, kFrontEndLevel);
  }

  // One course: `available` bones lie in the course when the hero arrives,
  // `collected` of them are picked up, the clock runs `ms`, and the hero
  // leaves on the side given.
  void FlyCourse(int available, int collected, int ms, bool exitRight) {
    // The bones must be in the list before the new hero is made, since those present on arrival
    // count as available. Clearing first keeps leftovers of the previous course out of that count.
    Game.BoneList->Clear();
    for (int k = 0; k < available; ++k) Game.BoneList->Add(new BonePickup(kFrontEndLevel));
    Hero* previous = Game.CurrentHero;
    Game.CurrentHero = new Hero(previous, kFrontEndLevel);
    Hero& hero = *Game.CurrentHero;
    hero.SetButtonDown(true);
    // Time advances in steps of 20 ms, so 1000 ms makes 50 updates; a duration that isn't a
    // multiple of 20 would be rounded up to the next step.
    for (int t = 0; t < ms; t += 20) hero.Update(20);
    hero.SetButtonDown(false);
    int k = 0;
    // Works on the head of the list each time, counting on a collected bone to leave it. Since k
    // rises on every pass, the loop ends even if a bone stays.
    for (BonePickup* bone = Game.BoneList->GetFirst(); bone != nullptr && k < collected; ++k) {
      // Position and origin are both put on the hero and the swept box is rebuilt from them before
      // the check; otherwise the box could still describe the bone's former place.
      bone->SetPosition(hero.GetX(), hero.GetY());
      bone->SetOrigin(hero.GetX(), hero.GetY());
      bone->UpdateSweptBox();
      hero.CheckPickups();
      bone = Game.BoneList->GetFirst();
    }
    // Comes after the pick-ups, so that the course's result includes the bones collected here.
    hero.RecordCourseResult(exitRight);
  }

  // The run's summary as the course flow leaves it.
  void EndRun() {
    const Hero& hero = *Game.CurrentHero;
    Game.RunBones = hero.GetBones();
    Game.RunSeconds = hero.GetPlaySeconds();
    Game.RunRoute = hero.GetRouteBits();
    Game.RunCoursesDone = hero.GetCoursesDone();
  }

  // Flattens the records of difficulty d into alternating time and bones words, so that two
  // snapshots can be compared with one EXPECT_EQ.
  static std::vector<std::uint32_t> Records(int d) {
    std::vector<std::uint32_t> words;
    for (const CourseRecord& r : Game.CourseRecords[d]) {
      words.push_back(r.time);
      words.push_back(r.bones);
    }
    return words;
  }
};

TEST_F(RunResultsTest, EachFinishedCourseBeatingItsRecordReplacesIt) {
  // One bone of five in 500. The run later collects one of five in 400 ms, so this record falls on
  // time alone.
  Game.CourseRecords[1][2] = CourseRecord{500, 1u << 16 | 5};
  Game.CourseRecords[1][4] = CourseRecord{900, 9u << 16 | 9};
  FlyCourse(4, 2, 1000, true);   // course 0: empty record, filled
  FlyCourse(5, 1, 400, false);   // course 2: equal bones, faster: replaced
  FlyCourse(9, 0, 200, true);    // course 4: no bones, kept
  EndRun();
  const Hero& hero = *Game.CurrentHero;
  // The exits set the path: leaving course 0 on the right leads to course 2, and leaving that on
  // the left leads to course 4. The records checked below depend on these indices.
  ASSERT_EQ(hero.GetCourseIndex(1), 2);
  ASSERT_EQ(hero.GetCourseIndex(2), 4);
  RecordRunResults(false);
  // Two bones collected of the four available, packed into one word.
  EXPECT_EQ(Game.CourseRecords[1][0].bones, 2u << 16 | 4);
  EXPECT_NE(Game.CourseRecords[1][0].time, 0u);
  EXPECT_EQ(Game.CourseRecords[1][2].bones, 1u << 16 | 5);
  EXPECT_LT(Game.CourseRecords[1][2].time, 500u);
  EXPECT_EQ(Game.CourseRecords[1][4].time, 900u) << "a course without bones collected keeps its record";
  EXPECT_FALSE(Game.CompletionFlags[1]);
  EXPECT_TRUE(std::filesystem::exists("highscore.dat"));
}

TEST_F(RunResultsTest, TheRunFillingTheFifteenthRecordSetsTheFlagForGood) {
  // Fills records 1 to 14 and leaves 0 empty, so the single course flown next supplies the
  // fifteenth.
  for (int n = 1; n < 15; ++n) Game.CourseRecords[1][n] = CourseRecord{1000, 1u << 16 | 1};
  FlyCourse(3, 3, 200, false);
  EndRun();
  RecordRunResults(false);
  EXPECT_TRUE(Game.CompletionFlags[1]);
  EXPECT_FALSE(Game.CompletionFlags[0]);
  // Empties one record again, so the table is no longer full when the second run ends; the flag
  // must hold all the same.
  Game.CourseRecords[1][7] = CourseRecord{};
  // RecordRunResults changes the screen mode and clears the current hero, so both are set again
  // before another run is ended.
  Game.ScreenMode = 4;
  Game.CurrentHero = new Hero(nullptr, kFrontEndLevel);
  EndRun();
  RecordRunResults(false);
  EXPECT_TRUE(Game.CompletionFlags[1]) << "never cleared";
}

TEST_F(RunResultsTest, AMarathonRecordsOnlyTheSumsOfExactlyFifteenCourses) {
  Game.MarathonMode = true;
  for (int n = 0; n < 14; ++n) FlyCourse(2, 1, 100, false);
  EndRun();
  // Taken before the results are recorded, so the comparison covers every record of this
  // difficulty and not just the marathon's.
  const std::vector<std::uint32_t> before = Records(1);
  RecordRunResults(false);
  EXPECT_EQ(Records(1), before) << "fourteen courses change nothing";
  EXPECT_EQ(Game.NewEntryIndex, -1) << "a marathon never enters a table";

  Game.ScreenMode = 4;
  Game.CurrentHero = new Hero(nullptr, kFrontEndLevel);
  for (int n = 0; n < 15; ++n) FlyCourse(3, 2, 100, false);
  EndRun();
  std::uint32_t time = 0;
  for (int i = 0; i < 15; ++i) time += static_cast<std::uint32_t>(Game.CurrentHero->GetCourseTime(i));
  RecordRunResults(false);
  // Fifteen courses with 2 of 3 bones each add up to 30 collected of 45 available. Index 15 holds
  // the marathon's sums, after the fifteen single courses at 0 to 14.
  EXPECT_EQ(Game.CourseRecords[1][15].bones, 30u << 16 | 45u);
  EXPECT_EQ(Game.CourseRecords[1][15].time, time);
  EXPECT_EQ(Game.CourseRecords[1][0].time, 0u) << "no single course recorded";
}

TEST_F(RunResultsTest, AnUnlimitedRunNeverEntersATableOrACourseRecord) {
  Game.UnlimitedTime = true;
  FlyCourse(3, 3, 200, true);
  EndRun();
  Game.RunBones = 100000;
  RecordRunResults(false);
  EXPECT_EQ(Game.CourseRecords[1][0].time, 0u);
  EXPECT_EQ(Game.CourseRecords[1][2].time, 0u);
}

TEST_F(RunResultsTest, AnAbandonedRunRecordsNothingAndReturnsToTheTitle) {
  FlyCourse(3, 3, 200, true);
  EndRun();
  // True marks the run as abandoned. Its course would otherwise have filled the empty record at
  // index 0 and written the file.
  RecordRunResults(true);
  EXPECT_EQ(Game.CourseRecords[1][0].time, 0u);
  EXPECT_FALSE(std::filesystem::exists("highscore.dat"));
  EXPECT_EQ(Game.ScreenMode, 1);
  EXPECT_EQ(Game.CurrentHero, nullptr);
}

TEST_F(RunResultsTest, ThePlayScreenIsTakenDownAndTheSoundsStop) {
  unsigned int thunder = 0xFFFFFFFFu;
  ASSERT_TRUE(Game.AudioEngine->Play(401, &thunder, true, 1.0f));
  // The instance number comes back through the pointer passed to Play. Game needs it so that the
  // end of the run can stop this instance and set the field to -1.
  Game.ThunderInstance = static_cast<int>(thunder);
  ASSERT_TRUE(Game.AudioEngine->Play(200, nullptr, false, 1.0f));
  ASSERT_TRUE(Game.AudioEngine->Play(10, nullptr, true, 1.0f));
  ASSERT_EQ(Game.Engine->CreateOverlay(&Game.RouteMapMarker, 0, KGBindNoneOnTop, KGBindNoneOnTop, 40, 72, 23, 13, 15,
                                       0x7FFFFFFF, true)
                .IsError(),
            false);
  ASSERT_FALSE(Game.Engine->CreateOverlay(&Game.RouteMapIcons[0], 0, KGBindNoneOnTop, KGBindNoneOnTop, 40, 4, 3, 13, 15,
                                          0x7FFFFFFF, true)
                   .IsError());
  Screens.HudPanelLeft->SetVisibility(true);
  Screens.HudPanelRight->SetVisibility(true);
  // Any effect stands in for the course's snowfall.
  KScreenTintInitData snowfall(0, 0, 0, 0);
  ASSERT_FALSE(Game.Engine->CreateCustomObject(&Game.CourseSnowfall, KEffectScreenTint, &snowfall).IsError());
  // Counted with the snowfall included, so a count lower by one later proves that the object was
  // deleted and not merely that its pointer was cleared.
  const int effects = Game.Engine->GetCustomObjectList(KEffectScreenTint)->count;
  // The camera, course position and run flag are all moved off their resting values here, so that
  // the reset checked below can be seen.
  Game.Engine->SetCameraPos(0, 0.0, 300.0);
  Game.CourseIndex = 4;
  Game.CourseRow = 3;
  Game.RunOver = true;
  // Leaves its one bone uncollected, so the empty bone list expected below shows that the
  // take-down cleared it.
  FlyCourse(1, 0, 100, false);
  EndRun();
  RecordRunResults(false);
  EXPECT_EQ(Game.AudioEngine->FindResource(401)->FindInstance(thunder), -1) << "the thunder stopped";
  EXPECT_EQ(Game.AudioEngine->FindResource(200)->instances->NumItems(), 0) << "the sound effects stopped";
  EXPECT_GT(Game.AudioEngine->FindResource(10)->instances->NumItems(), 0) << "the music is left alone";
  EXPECT_EQ(Game.ThunderInstance, -1);
  EXPECT_EQ(Game.Engine->GetViewPort(0)->GetLevel(), Game.Engine->GetLevel(kFrontEndLevel));
  EXPECT_EQ(Game.Engine->GetViewPort(0)->cameraX, 0.0);
  EXPECT_EQ(Game.Engine->GetViewPort(0)->cameraY, 0.0);
  EXPECT_EQ(Game.CourseIndex, 0);
  EXPECT_EQ(Game.CourseRow, 1);
  EXPECT_FALSE(Game.RunOver);
  EXPECT_EQ(Game.RouteMapMarker, nullptr);
  EXPECT_EQ(Game.RouteMapIcons[0], nullptr);
  EXPECT_FALSE(Screens.HudPanelLeft->GetVisibility());
  EXPECT_FALSE(Screens.HudPanelRight->GetVisibility());
  EXPECT_EQ(Game.CurrentHero, nullptr);
  EXPECT_EQ(Game.BoneList->count, 0);
  EXPECT_EQ(Game.CourseSnowfall, nullptr);
  EXPECT_EQ(Game.Engine->GetCustomObjectList(KEffectScreenTint)->count, effects - 1) << "the snowfall was deleted";
}

TEST_F(RunResultsTest, ARunThatEntersItsTableAsksForInitialsAndOneThatDoesNotShowsTheTable) {
  // Every entry has 10000 bones, so a run with a single bone beats none of them and gets no place.
  for (int p = 0; p < 10; ++p) (*Game.HighScoreTables[1])[p] = Entry(10000, 1);
  FlyCourse(1, 1, 100, false);
  EndRun();
  RecordRunResults(false);
  EXPECT_EQ(Game.NewEntryIndex, -1);
  EXPECT_EQ(Game.ScreenMode, 5) << "the table";
  EXPECT_TRUE(Game.TableAfterRun);

  Game.ScreenMode = 4;
  Game.CurrentHero = new Hero(nullptr, kFrontEndLevel);
  FlyCourse(1, 1, 100, false);
  EndRun();
  // As many bones as the entries but 0 seconds against their 1, so the run goes above all of them
  // at index 0.
  Game.RunBones = 10000;
  Game.RunSeconds = 0;
  RecordRunResults(false);
  EXPECT_EQ(Game.NewEntryIndex, 0);
  EXPECT_EQ(Game.ScreenMode, 6) << "the initials entry";

  Game.ScreenMode = 4;
  Game.CurrentHero = new Hero(nullptr, kFrontEndLevel);
  // One course for each row of the pyramid, whose five rows hold 1 + 2 + 3 + 4 + 5 = 15 courses.
  // The sides alternate, starting with the right.
  for (int n = 0; n < 5; ++n) FlyCourse(1, 1, 100, n % 2 == 0);
  EndRun();
  // Only the bones are overwritten. The seconds from EndRun must stay below the entries' 1 for the
  // run to take index 0, which the short courses of 100 ms see to.
  Game.RunBones = 10000;
  RecordRunResults(false);
  EXPECT_EQ(Game.NewEntryIndex, 0);
  // The place in the table is already settled at this point; the ending merely comes before the
  // screen that asks for the initials.
  EXPECT_EQ(Game.ScreenMode, 8) << "the ending after the whole pyramid, before the initials";
}

}  // namespace
