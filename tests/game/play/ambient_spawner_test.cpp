// The ambient spawner by the internal id of the course's level: what each
// kind of course gets and when, the storm's bolts, flash and thunder, the
// effects level's rule over all of it, and courses without the layers the
// spawner reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "game/play/AmbientSpawner.h"
#include "game/play/ArcFlyer.h"
#include "game/play/FadingFlash.h"
#include "game/play/RisingDrifter.h"
#include "game/play/Spark.h"
#include "game/play/Streaker.h"
#include "game/play/Twinkle.h"
#include "tests/game/play/ambient_fixture.h"
#include "tests/support/case_names.h"

namespace {

using play_test::AmbientTest;

// These ids go to CourseLevel as the level's internal id, which is what the spawner chooses its
// stream by; the course index stays kCourse throughout. The first-step cases also use 21, an id
// that must match no stream.
constexpr int kDrifters = 27;
constexpr int kFlyers = 31;
constexpr int kFountains = 33;
constexpr int kStreaks = 34;
constexpr int kStorm = 35;

class AmbientSpawnerTest : public AmbientTest {
 protected:
  // One play step: the engine clock, the spawner, the actors.
  void Step() {
    time_ += 20;
    engine_.SetTime(time_);
    SpawnAmbientActors(20);
    UpdateAmbientActors(20);
  }

  // Steps until `done` or `limit` steps; the game time at the end.
  template <class Done>
  int StepUntil(Done done, int limit) {
    // The condition is tested before each step, so one that already holds takes no step at all.
    // When the limit is reached the time still comes back: 200 steps from 0 return 4000, which
    // fails the caller's upper bound of 3000.
    for (int k = 0; k < limit && !done(); ++k) Step();
    return static_cast<int>(time_);
  }

  // A thunder may be any one of three sounds, so tests compare the sum and never depend on which
  // one was drawn.
  int Thunders() const { return audio_.Started(402) + audio_.Started(403) + audio_.Started(404); }

  std::uint32_t time_ = 0;
};

// The four numbers are the actors of each kind expected after a single spawner call; their sum
// must also equal the whole list.
struct FirstStepCase {
  const char* name;
  int internalId;
  int flyers;
  int sparks;
  int twinkles;
  int streakers;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a parameter through it,
// so a case shows as its name and not as raw bytes. The other case types do the same.
void PrintTo(const FirstStepCase& c, std::ostream* os) { *os << c.name; }

class AmbientFirstStepTest : public AmbientSpawnerTest, public ::testing::WithParamInterface<FirstStepCase> {};

// With the camera at the foot of a 61-row course only the fountain at 1888
// is near the view.
TEST_P(AmbientFirstStepTest, ACourseStartsItsStreamInItsFirstStep) {
  const FirstStepCase& c = GetParam();
  // Thirteen layers cover layers 3, 5 and 10, the ones AmbientMissingLayerTest takes away, so no
  // stream here is held back by a missing layer.
  CourseLevel(c.internalId, 13, 61);
  // The top is 1952 - 480 = 1472, so fountains from 1408 (64 above the top) to 2080 (128 below
  // 1952) throw. Of 224, 1056 and 1888 only the last lies in that range.
  ShowFrom(61 * 32 - 480);
  ResetAmbientSpawner();
  // The reset leaves the flyer, spark, glint and streak countdowns at 0, so one call is enough for
  // them, while the drifter and lightning countdowns start at 1000 and 2000 or more. The actors
  // are not updated, so the list holds just what this call made.
  SpawnAmbientActors(20);
  EXPECT_EQ(play_test::CountAmbient<ArcFlyer>(), c.flyers);
  EXPECT_EQ(play_test::CountAmbient<Spark>(), c.sparks);
  EXPECT_EQ(play_test::CountAmbient<Twinkle>(), c.twinkles);
  EXPECT_EQ(play_test::CountAmbient<Streaker>(), c.streakers);
  EXPECT_EQ(Count(), c.flyers + c.sparks + c.twinkles + c.streakers) << "nothing else";
}

INSTANTIATE_TEST_SUITE_P(ByInternalId, AmbientFirstStepTest,
                         ::testing::Values(FirstStepCase{"ArcFlyers", kFlyers, 1, 0, 0, 0},
                                           FirstStepCase{"FourSparksAndAGlintAtTheNearFountain", kFountains, 0, 4, 1,
                                                         0},
                                           FirstStepCase{"AStreaker", kStreaks, 0, 0, 0, 1},
                                           FirstStepCase{"DriftersWaitASecondOrMore", kDrifters, 0, 0, 0, 0},
                                           FirstStepCase{"TheStormWaitsTwoSecondsOrMore", kStorm, 0, 0, 0, 0},
                                           FirstStepCase{"AnotherCourseGetsNothing", 21, 0, 0, 0, 0}),
                         test_support::ByPrintedCase());

TEST_F(AmbientSpawnerTest, TheFirstDrifterRisesFromBelowTheViewOneToThreeSecondsIn) {
  CourseLevel(kDrifters, 8, 60);
  ShowFrom(800.0);
  for (unsigned seed : {1u, 7u, 99u, 1234u}) {
    SCOPED_TRACE(seed);
    // Each seed needs a fresh start: a drifter left in the list would end StepUntil at once, and
    // time_ must be 0 for t to be the waiting time. Seeding has to come before the reset, because
    // the reset draws the first countdown.
    Game.AmbientList->Clear();
    time_ = 0;
    GameSrand(seed);
    ResetAmbientSpawner();
    const int t = StepUntil([] { return play_test::CountAmbient<RisingDrifter>() > 0; }, 200);
    EXPECT_GT(t, 1000);
    // The first countdown is at most 2999 ms, which 20 ms steps use up in 150 steps, that is at
    // 3000.
    EXPECT_LE(t, 3000);
    RisingDrifter* drifter = play_test::FirstAmbient<RisingDrifter>();
    ASSERT_NE(drifter, nullptr);
    EXPECT_GE(drifter->GetX(), 256.0f);
    EXPECT_LT(drifter->GetX(), 384.0f);
    // The drifter starts at 1305 and StepUntil's last step has already moved it once; the
    // tolerance of 2 px takes in that rise.
    EXPECT_NEAR(drifter->GetY(), 800 + 480 + 25, 2.0f) << "25 px below the view's last row, one step risen";
  }
}

struct IntervalCase {
  const char* name;
  int internalId;
  int effectsLevel;
  int shortest;  // ms between two spawns, both inclusive
  int longest;
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

class AmbientIntervalTest : public AmbientSpawnerTest, public ::testing::WithParamInterface<IntervalCase> {
 protected:
  // Each course under test makes only one of these kinds, so the sum serves all the cases.
  int Spawned() const {
    return play_test::CountAmbient<ArcFlyer>() + play_test::CountAmbient<Streaker>() +
           play_test::CountAmbient<RisingDrifter>();
  }
};

// The gaps between spawns stay within the rule's range and spread across it.
TEST_P(AmbientIntervalTest, SpawnsComeAtTheirEffectsLevelsRate) {
  const IntervalCase& c = GetParam();
  Game.EffectsLevel = c.effectsLevel;
  CourseLevel(c.internalId, 13, 60);
  ShowFrom(800.0);
  ResetAmbientSpawner();
  std::vector<int> times;
  int seen = 0;
  // 6000 steps are 120 seconds. Even the slowest case, with gaps of up to about 6 seconds, gets
  // some twenty spawns out of that, well over the ten demanded below.
  for (int k = 0; k < 6000; ++k) {
    // Only the spawner runs here. Updating the actors as well could take some off the list, and a
    // falling count would hide a spawn from the comparison with `seen`.
    SpawnAmbientActors(20);
    time_ += 20;
    if (Spawned() > seen) times.push_back(static_cast<int>(time_));
    seen = Spawned();
  }
  ASSERT_GT(times.size(), 10u);
  // Larger than any gap in a 120000 ms run, so the first gap replaces it.
  int shortest = 1 << 30;
  int longest = 0;
  for (std::size_t i = 1; i < times.size(); ++i) {
    shortest = std::min(shortest, times[i] - times[i - 1]);
    longest = std::max(longest, times[i] - times[i - 1]);
  }
  EXPECT_GE(shortest, c.shortest);
  // Spawns fall on 20 ms steps, so every gap is a multiple of 20 and a draw of 250 can show up as
  // 260.
  EXPECT_LE(longest, c.longest + 20) << "a step's rounding";
  // For flyers at level 3 a quarter is (500 - 260) / 4 = 60, so the shortest gap must be under 320
  // and the longest over 440. A constant interval inside the range would fail one of the two.
  const int quarter = (c.longest - c.shortest) / 4;
  EXPECT_LT(shortest, c.shortest + quarter) << "the draw spreads the gaps";
  EXPECT_GT(longest, c.longest - quarter);
}

INSTANTIATE_TEST_SUITE_P(ByCourseAndLevel, AmbientIntervalTest,
                         ::testing::Values(IntervalCase{"FlyersAtLevel3", kFlyers, 3, 260, 500},
                                           IntervalCase{"FlyersAtLevel1", kFlyers, 1, 760, 1000},
                                           IntervalCase{"StreaksAtLevel3", kStreaks, 3, 120, 250},
                                           IntervalCase{"StreaksAtLevel2", kStreaks, 2, 220, 350},
                                           IntervalCase{"DriftersAtLevel1", kDrifters, 1, 4020, 6000}),
                         test_support::ByPrintedCase());

struct FountainCase {
  const char* name;
  double cameraY;
  // Compared as a whole vector, so order and repeats count: each fountain in range must appear
  // exactly once, in list order.
  std::vector<int> heights;  // fountains that throw
};

void PrintTo(const FountainCase& c, std::ostream* os) { *os << c.name; }

class AmbientFountainTest : public AmbientSpawnerTest, public ::testing::WithParamInterface<FountainCase> {};

// A fountain throws while it is no more than 64 px above the view's top and
// no more than 128 px below its bottom (the test view's 481 rows end at top
// + 480).
TEST_P(AmbientFountainTest, OnlyFountainsNearTheViewThrow) {
  const FountainCase& c = GetParam();
  CourseLevel(kFountains, 8, 61);
  ShowFrom(c.cameraY);
  ResetAmbientSpawner();
  SpawnAmbientActors(20);
  std::vector<int> throwing;
  for (AmbientActor* a = Game.AmbientList->GetFirst(); a != nullptr; a = Game.AmbientList->GetNext()) {
    // A fountain makes one glint but four sparks, so the glints alone identify the fountains that
    // threw.
    if (dynamic_cast<Twinkle*>(a) == nullptr) continue;
    for (int h : {224, 1056, 1888}) {
      // The fountains are 832 px apart, so a 64 px window below each height assigns a glint to one
      // fountain at most.
      if (a->GetY() >= h && a->GetY() < h + 64) throwing.push_back(h);
    }
  }
  EXPECT_EQ(throwing, c.heights);
  EXPECT_EQ(play_test::CountAmbient<Spark>(), 4 * static_cast<int>(c.heights.size()))
      << "four sparks a place at level 3";
}

// The pairs sit one pixel either side of each limit: 288 - 64 = 224 still takes in the top
// fountain and 289 does not; 447 + 480 + 128 = 1055 misses the one at 1056 and 448 reaches it.
INSTANTIATE_TEST_SUITE_P(ByView, AmbientFountainTest,
                         ::testing::Values(FountainCase{"TopAt288", 288.0, {224}}, FountainCase{"TopAt289", 289.0, {}},
                                           FountainCase{"BottomAt927", 447.0, {}},
                                           FountainCase{"BottomAt928", 448.0, {1056}}),
                         test_support::ByPrintedCase());

TEST_F(AmbientSpawnerTest, SparksLeaveTheFountainUpwardsAndSlightlyLeft) {
  CourseLevel(kFountains, 8, 61);
  // From the top of the course the range ends at 480 + 128 = 608, so every spark comes from the
  // fountain at 224 and the bounds below can be fixed numbers.
  ShowFrom(0.0);
  ResetAmbientSpawner();
  SpawnAmbientActors(20);
  Spark* spark = play_test::FirstAmbient<Spark>();
  ASSERT_NE(spark, nullptr);
  EXPECT_GE(spark->GetObjectId(), 1400);
  EXPECT_LE(spark->GetObjectId(), 1404);
  for (int i = 0; i < 10; ++i) spark->Update(20);
  EXPECT_LT(spark->GetY(), 224.0f) << "upwards";
  EXPECT_LT(spark->GetX(), 324.0f) << "and to the left of its origin's range";
}

class StormTest : public AmbientSpawnerTest {
 protected:
  // Layer 10 of `rows` rows of 32 px; the hero where the thunder is heard.
  void StormCourse(int rows, float heroY = 5000.0f) {
    // Eleven layers are numbered 0 to 10, so layer 10 is the last one.
    CourseLevel(kStorm, 11, rows);
    // The default of 5000 lies beyond the bottom of these short courses. It only has to satisfy
    // the thunder rule, which starts at 4960.
    NewHero().SetPosition(320.0f, heroY);
    // A borrowed pointer: hero_ keeps the ownership, which is why TearDown clears this one before
    // the base class takes the fixture down.
    Game.CurrentHero = hero_.get();
    ResetAmbientSpawner();
  }

  void TearDown() override {
    Game.CurrentHero = nullptr;
    AmbientSpawnerTest::TearDown();
  }

  // Steps until the first bolt.
  void UntilBolt() {
    const int before = bolts_;
    for (int k = 0; k < 500 && bolts_ == before; ++k) {
      const std::uint32_t countdown = static_cast<std::uint32_t>(Game.AmbientSpawner.lightningCountdown);
      Step();
      if (static_cast<int>(countdown) - 20 < 0) ++bolts_;
    }
  }

  int bolts_ = 0;
};

TEST_F(StormTest, ABoltIsAColumnOfSegmentsFromRow1440ToTheLayersBottom) {
  StormCourse(50);
  UntilBolt();
  ASSERT_EQ(bolts_, 1);
  std::vector<float> ys;
  std::vector<float> xs;
  for (AmbientActor* a = Game.AmbientList->GetFirst(); a != nullptr; a = Game.AmbientList->GetNext()) {
    ASSERT_NE(dynamic_cast<FadingFlash*>(a), nullptr);
    ys.push_back(a->GetY());
    xs.push_back(a->GetX());
  }
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(std::count(xs.begin(), xs.end(), xs[0]), static_cast<long>(xs.size())) << "one column";
  EXPECT_LT(xs[0], 608.0f);
  // Fifty rows of 32 px make 1600, so (1600 - 1440) / 16 gives ten segments, the last starting at
  // 1584.
  const std::vector<float> expected = {1440, 1456, 1472, 1488, 1504, 1520, 1536, 1552, 1568, 1584};
  EXPECT_EQ(ys, expected) << "16-px segments until the 1600-px layer ends";
  EXPECT_FLOAT_EQ(Game.LightningFlash, 1.0f) << "level 3 flashes";
}

TEST_F(StormTest, ALayerOf1440PixelsOrLessGetsNoSegments) {
  // 45 rows are exactly 1440 px, the height where the first segment would start, so this is the
  // tallest layer without one.
  StormCourse(45);
  UntilBolt();
  ASSERT_EQ(bolts_, 1);
  EXPECT_EQ(Count(), 0);
  EXPECT_FLOAT_EQ(Game.LightningFlash, 1.0f) << "the flash and thunder still come";
  EXPECT_EQ(Thunders(), 1);
}

TEST_F(StormTest, SegmentsWithoutASpriteEndTheBolt) {
  // Without these sprites a segment has no height to move the column down by, so the next one
  // would start at the same y.
  for (int t = 1500; t <= 1502; ++t) engine_.DeleteSpriteObject(t);
  StormCourse(50);
  UntilBolt();
  ASSERT_EQ(bolts_, 1) << "the step returned: the bolt did not loop for ever";
  EXPECT_EQ(Count(), 0) << "the segment that had no height is deleted";
}

TEST_F(StormTest, TheFlashFadesOverThreeHundredMilliseconds) {
  StormCourse(50);
  UntilBolt();
  ASSERT_FLOAT_EQ(Game.LightningFlash, 1.0f);
  // Puts the next bolt 100 seconds off; otherwise a new one could set the flash back to 1 while it
  // is being measured.
  Game.AmbientSpawner.lightningCountdown = 100000;
  Step();
  EXPECT_NEAR(Game.LightningFlash, 1.0f - 20.0f / 150.0f, 1e-6f);
  // At 20/150 a step the flash is used up in eight steps. These ten run past that point, so a
  // value that was not held at 0 would show as negative.
  for (int k = 0; k < 10; ++k) Step();
  EXPECT_FLOAT_EQ(Game.LightningFlash, 0.0f) << "never below 0";
}

struct EffectsCase {
  const char* name;
  int effectsLevel;
  bool bolts;
  bool flashes;
};

void PrintTo(const EffectsCase& c, std::ostream* os) { *os << c.name; }

class StormEffectsTest : public StormTest, public ::testing::WithParamInterface<EffectsCase> {};

TEST_P(StormEffectsTest, TheEffectsLevelDecidesBoltsAndFlash) {
  const EffectsCase& c = GetParam();
  Game.EffectsLevel = c.effectsLevel;
  StormCourse(50);
  // Segments and flash are brief, so both flags latch over the 30 seconds; the state after the
  // last step would prove nothing.
  bool sawSegment = false;
  bool sawFlash = false;
  for (int k = 0; k < 1500; ++k) {
    Step();
    sawSegment = sawSegment || play_test::CountAmbient<FadingFlash>() > 0;
    sawFlash = sawFlash || Game.LightningFlash > 0.0f;
  }
  EXPECT_EQ(sawSegment, c.bolts);
  EXPECT_EQ(sawFlash, c.flashes);
  // Thunder goes with the bolts and not with the flash: level 1 has thunder without any flash.
  EXPECT_EQ(Thunders() > 0, c.bolts);
}

INSTANTIATE_TEST_SUITE_P(ByEffectsLevel, StormEffectsTest,
                         ::testing::Values(EffectsCase{"Level0IsOff", 0, false, false},
                                           EffectsCase{"Level1HasNoFlash", 1, true, false},
                                           EffectsCase{"Level2Flashes", 2, true, true},
                                           EffectsCase{"Level3Flashes", 3, true, true}),
                         test_support::ByPrintedCase());

TEST_F(AmbientSpawnerTest, AtEffectsLevelZeroNoCourseGetsAnything) {
  Game.EffectsLevel = 0;
  for (int id : {kDrifters, kFlyers, kFountains, kStreaks, kStorm}) {
    SCOPED_TRACE(id);
    CourseLevel(id, 13, 61);
    ResetAmbientSpawner();
    // Ten seconds is longer than the longest starting countdown, so every stream would have come
    // due at a higher level.
    for (int k = 0; k < 500; ++k) Step();
    EXPECT_EQ(Count(), 0);
    EXPECT_FLOAT_EQ(Game.LightningFlash, 0.0f);
    // The viewport lets go of the level before it is freed, and freeing it vacates the kCourse
    // slot for the next id in the loop.
    engine_.SetViewPortLevel(0, -1);
    engine_.FreeLevel(kCourse);
  }
}

// `sounds` and `clockAdvances` are separate because a bolt after the run is over is silent and yet
// sets lastThunderTime.
struct ThunderCase {
  const char* name;
  float heroY;
  bool runOver;
  bool sounds;
  bool clockAdvances;
};

void PrintTo(const ThunderCase& c, std::ostream* os) { *os << c.name; }

class ThunderTest : public StormTest, public ::testing::WithParamInterface<ThunderCase> {};

TEST_P(ThunderTest, ThunderNeedsTheHeroLowInTheStormAndPlay) {
  const ThunderCase& c = GetParam();
  StormCourse(50, c.heroY);
  Game.RunOver = c.runOver;
  // Starts the clock late enough that, with the last thunder at 0, the 750 ms wait cannot decide
  // the outcome.
  time_ = 5000;
  UntilBolt();
  EXPECT_EQ(Thunders() > 0, c.sounds);
  // UntilBolt stops right after the bolt's step, so time_ is still the moment of the strike.
  EXPECT_EQ(Game.AmbientSpawner.lastThunderTime == time_, c.clockAdvances);
}

INSTANTIATE_TEST_SUITE_P(ByHeroAndRun, ThunderTest,
                         ::testing::Values(ThunderCase{"HeroAt4960", 4960.0f, false, true, true},
                                           ThunderCase{"HeroAbove4960", 4959.0f, false, false, false},
                                           ThunderCase{"RunOverIsSilentButCounts", 5000.0f, true, false, true}),
                         test_support::ByPrintedCase());

TEST_F(StormTest, ThunderWaitsMoreThan750MillisecondsAfterTheLast) {
  StormCourse(50);
  std::vector<std::uint32_t> thunderTimes;
  int heard = 0;
  int bolts = 0;
  for (int k = 0; k < 5000; ++k) {
    const int countdown = Game.AmbientSpawner.lightningCountdown;
    Step();
    // The same prediction as in UntilBolt. It counts every bolt, heard or not, which is what lets
    // the thunders be shown to be fewer.
    if (countdown - 20 < 0) ++bolts;
    if (Thunders() > heard) thunderTimes.push_back(time_);
    heard = Thunders();
  }
  ASSERT_GT(thunderTimes.size(), 5u);
  EXPECT_LT(static_cast<int>(thunderTimes.size()), bolts) << "some bolts come too soon after the last thunder";
  // Strictly more than 750: in 20 ms steps the closest two thunders can come is 760.
  for (std::size_t i = 1; i < thunderTimes.size(); ++i) EXPECT_GT(thunderTimes[i] - thunderTimes[i - 1], 750u);
}

TEST_F(AmbientSpawnerTest, ResettingRestartsTheCountdownsAndTheFlashButNotTheThunderClock) {
  // The six countdowns get a value that no reset produces, so one left untouched shows; 1234 is
  // the thunder time that must survive.
  Game.AmbientSpawner = AmbientSpawnerState{-5, -5, -5, -5, -5, -5, 1234};
  Game.LightningFlash = 0.5f;
  GameSrand(3);
  // The draws have to come in the reset's own order, drifter first and then lightning. Seeding
  // with 3 again lets the reset repeat the same two numbers.
  const int drifter = 1000 + GameRand() % 2000;
  const int lightning = 2000 + GameRand() % 2000;
  GameSrand(3);
  ResetAmbientSpawner();
  const AmbientSpawnerState& s = Game.AmbientSpawner;
  EXPECT_EQ(s.drifterCountdown, drifter);
  EXPECT_EQ(s.lightningCountdown, lightning);
  EXPECT_EQ(s.flyerCountdown + s.sparkCountdown + s.glintCountdown + s.streakCountdown, 0);
  EXPECT_EQ(s.lastThunderTime, 1234u);
  EXPECT_FLOAT_EQ(Game.LightningFlash, 0.0f);
}

struct MissingLayerCase {
  const char* name;
  int internalId;
  // Equal to the index of the layer the kind reads: layers count from 0, so a level with 5 of them
  // ends at layer 4.
  int layers;
};

void PrintTo(const MissingLayerCase& c, std::ostream* os) { *os << c.name; }

class AmbientMissingLayerTest : public StormTest, public ::testing::WithParamInterface<MissingLayerCase> {};

// A level with fewer layers than its kind reads makes nothing there, and
// the steps go on.
TEST_P(AmbientMissingLayerTest, ACourseWithoutTheLayerGetsNothingThere) {
  const MissingLayerCase& c = GetParam();
  CourseLevel(c.internalId, c.layers, 61);
  NewHero().SetPosition(320.0f, 5000.0f);
  Game.CurrentHero = hero_.get();
  ResetAmbientSpawner();
  // Ten seconds outlast the longest starting countdown of just under 4, so each stream comes due
  // and meets the missing layer.
  for (int k = 0; k < 500; ++k) Step();
  EXPECT_EQ(Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(ByKind, AmbientMissingLayerTest,
                         ::testing::Values(MissingLayerCase{"DriftersWithoutLayer5", kDrifters, 5},
                                           MissingLayerCase{"FountainsWithoutLayer3", kFountains, 3},
                                           MissingLayerCase{"StormWithoutLayer10", kStorm, 10}),
                         test_support::ByPrintedCase());

}  // namespace
