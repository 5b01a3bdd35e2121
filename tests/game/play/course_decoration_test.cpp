// The decoration a course gets at its start by its layer-0 tile set: snow on
// 25 with Direct3D, scattered scenery and two bubble emitters on 28, a sky
// already full of flyers on 31; none of it at effects level 0; and its
// removal when the next course starts.
#include <gtest/gtest.h>

#include <ostream>

#include "game/effects/EffectInitData.h"
#include "game/effects/EffectTypes.h"
#include "game/play/ArcFlyer.h"
#include "game/play/BubbleEmitter.h"
#include "game/play/CourseDecoration.h"
#include "game/play/CourseMarkers.h"
#include "game/play/DriftingSprite.h"
#include "game/play/MarkerRecords.h"
#include "game/play/TileSets.h"
#include "tests/game/play/ambient_fixture.h"
#include "tests/support/case_names.h"

namespace {

using play_test::AmbientTest;

// A snowfall that keeps the record it was made with.
class RecordedSnowfall : public KGCustomObject {
 public:
  RecordedSnowfall(KGraphicsEngine* engine, int type, int instance) : KGCustomObject(engine, type, instance) {}
  // The record is copied, so the test can read it after DecorateCourse has returned. The cast
  // holds because this class is registered for the snowfall type alone. The base Init still runs,
  // so the object is set up like any other custom object.
  KGError Init(KGCustomObjectInitData* data) override {
    record = *static_cast<KSnowfallInitData*>(data);
    return KGCustomObject::Init(data);
  }
  KSnowfallInitData record;
};

class CourseDecorationTest : public AmbientTest {
 protected:
  void SetUp() override {
    AmbientTest::SetUp();
    KEffectCreatorType<RecordedSnowfall> snowfall(KEffectSnowfall);
    ASSERT_TRUE(engine_.RegisterCustomObjectType(&snowfall));
  }

  // The decoration goes first, while the engine and level of the base fixture that it lives in
  // still exist.
  void TearDown() override {
    ClearCourseDecoration();
    AmbientTest::TearDown();
  }

  // The unchecked cast relies on SetUp having registered RecordedSnowfall for the snowfall type.
  // Without snow the pointer is null and stays null through the cast.
  const RecordedSnowfall* Snowfall() const { return static_cast<RecordedSnowfall*>(Game.CourseSnowfall); }
};

// Snow and emitters have exact expectations, while scenery and flyers are only present or absent,
// because their number is not fixed.
struct DecorationCase {
  const char* name;
  int tileSet;
  int effectsLevel;
  bool direct3D;
  bool snow;
  int emitters;
  bool scenery;
  bool flyers;
};

void PrintTo(const DecorationCase& c, std::ostream* os) { *os << c.name; }

class DecorationByTileSetTest : public CourseDecorationTest, public ::testing::WithParamInterface<DecorationCase> {};

TEST_P(DecorationByTileSetTest, TheTileSetOfLayerZeroDecidesTheDecoration) {
  const DecorationCase& c = GetParam();
  // The settings have to be in place before DecorateCourse, which decides by them and by the tile
  // set of the level made next.
  Game.EffectsLevel = c.effectsLevel;
  Game.Acceleration3D = c.direct3D;
  CourseLevel(c.tileSet, 13, 61, c.tileSet);
  DecorateCourse();
  EXPECT_EQ(Game.CourseSnowfall != nullptr, c.snow);
  EXPECT_EQ(play_test::CountAmbient<BubbleEmitter>(), c.emitters);
  EXPECT_EQ(play_test::CountAmbient<DriftingSprite>() > 0, c.scenery);
  EXPECT_EQ(play_test::CountAmbient<ArcFlyer>() > 0, c.flyers);
}

// The rows separate the conditions: tile set 25 needs both Direct3D and a level above 0, while 28
// gets its scenery at level 1 without Direct3D.
INSTANTIATE_TEST_SUITE_P(
    ByTileSet, DecorationByTileSetTest,
    ::testing::Values(DecorationCase{"SnowWithDirect3D", 25, 3, true, true, 0, false, false},
                      DecorationCase{"NoSnowWithDirectDraw", 25, 3, false, false, 0, false, false},
                      DecorationCase{"NoSnowAtLevel0", 25, 0, true, false, 0, false, false},
                      DecorationCase{"WaterSceneryAndEmitters", 28, 1, false, false, 2, true, false},
                      DecorationCase{"NoWaterDecorationAtLevel0", 28, 0, true, false, 0, false, false},
                      DecorationCase{"FlyersAlreadyInTheSky", 31, 2, true, false, 0, false, true},
                      DecorationCase{"NoFlyersAtLevel0", 31, 0, true, false, 0, false, false},
                      DecorationCase{"AnotherTileSetGetsNothing", 24, 3, true, false, 0, false, false}),
    test_support::ByPrintedCase());

TEST_F(CourseDecorationTest, TheSnowfallFallsOnLayerFourOnTopWithItsLevelsRate) {
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    Game.EffectsLevel = level;
    CourseLevel(25, 13, 61, 25);
    DecorateCourse();
    ASSERT_NE(Snowfall(), nullptr);
    const KSnowfallInitData& record = Snowfall()->record;
    EXPECT_EQ(record.viewPortId, 0u);
    EXPECT_EQ(record.levelId, static_cast<std::uint32_t>(kCourse));
    EXPECT_EQ(record.layerId, 4u);
    EXPECT_EQ(record.zOrder, 0x7FFFFFFF);
    EXPECT_TRUE(record.drawOnTop);
    EXPECT_TRUE(record.visible);
    EXPECT_DOUBLE_EQ(record.initialTime, 10000.0);
    // The interval shrinks as the level rises: level 1 gives 5 * 3 = 15 ms, level 2 gives 10 ms
    // and level 3 gives 5 ms.
    EXPECT_FLOAT_EQ(record.flakeInterval, 5.0f * (4 - level)) << "5, 10 or 15 ms a flake";
    ClearCourseDecoration();
    EXPECT_EQ(Game.CourseSnowfall, nullptr);
    // The view port lets go of the level before it is freed, and the next round can then build its
    // course under the same id.
    engine_.SetViewPortLevel(0, -1);
    engine_.FreeLevel(kCourse);
  }
}

TEST_F(CourseDecorationTest, TheWaterCourseGetsSixBandsAndTwoEmittersFacingInwards) {
  CourseLevel(28, 13, 61, 28);
  DecorateCourse();
  // One counter for each of the 13 layers requested above, indexed by layer number. Emitters are
  // taken out before the counting, so the counters hold scenery alone.
  int onLayer[13] = {};
  BubbleEmitter* emitters[2] = {};
  int n = 0;
  for (AmbientActor* a = Game.AmbientList->GetFirst(); a != nullptr; a = Game.AmbientList->GetNext()) {
    if (auto* emitter = dynamic_cast<BubbleEmitter*>(a)) {
      emitters[n++] = emitter;
      continue;
    }
    ++onLayer[a->GetLayer()->GetIndex()];
  }
  ASSERT_EQ(n, 2);
  EXPECT_EQ(emitters[0]->GetX(), 152.0f);
  EXPECT_EQ(emitters[0]->GetY(), 521.0f);
  EXPECT_FALSE(emitters[0]->GetHorzFlip());
  // The two emitters mirror each other across a width of 640: 640 - 152 = 488. The flip on the
  // right one turns it back towards the middle.
  EXPECT_EQ(emitters[1]->GetX(), 488.0f);
  EXPECT_EQ(emitters[1]->GetY(), 1417.0f);
  EXPECT_TRUE(emitters[1]->GetHorzFlip());
  for (int layer : {2, 5, 6, 7}) EXPECT_GT(onLayer[layer], 0) << layer;
  EXPECT_GT(onLayer[2], onLayer[6]) << "two bands on layer 2, one on 6";
  for (int layer : {0, 1, 3, 4, 8}) EXPECT_EQ(onLayer[layer], 0) << layer;
}

// Three layers are numbered 0 to 2, so only the part meant for layer 2 can be made and the bands
// for 5, 6 and 7 drop out. With two layers even that one is missing.
TEST_F(CourseDecorationTest, AWaterCourseWithoutTheUpperLayersGetsWhatItsLayersHold) {
  CourseLevel(28, 3, 61, 28);
  DecorateCourse();
  EXPECT_EQ(play_test::CountAmbient<BubbleEmitter>(), 2);
  for (AmbientActor* a = Game.AmbientList->GetFirst(); a != nullptr; a = Game.AmbientList->GetNext()) {
    EXPECT_EQ(a->GetLayer()->GetIndex(), 2);
  }
  engine_.SetViewPortLevel(0, -1);
  engine_.FreeLevel(kCourse);
  // Empties the list before the second round, so that the count of zero below speaks for the new
  // course alone.
  ClearCourseDecoration();
  CourseLevel(28, 2, 61, 28);
  DecorateCourse();
  EXPECT_EQ(Count(), 0) << "no layer 2: no emitters and no bands";
}

TEST_F(CourseDecorationTest, TheSkyIsFilledWithFifteenSecondsOfFlyers) {
  Game.EffectsLevel = 3;
  CourseLevel(31, 13, 61, 31);
  DecorateCourse();
  const int flyers = play_test::CountAmbient<ArcFlyer>();
  // The bounds come out as more than 15 and at most 60 flyers, which leaves room for the random
  // intervals.
  EXPECT_GT(flyers, 15000 / 500 / 2) << "one every 250 to 499 ms, less those that crossed";
  EXPECT_LE(flyers, 15000 / 250);
  int acrossTheSky = 0;
  for (AmbientActor* a = Game.AmbientList->GetFirst(); a != nullptr; a = Game.AmbientList->GetNext()) {
    // The range is the 640-pixel width with a margin of 15 on both sides.
    EXPECT_GE(a->GetX(), -15.0f);
    EXPECT_LE(a->GetX(), 655.0f);
    acrossTheSky += a->GetX() > 320.0f;
  }
  EXPECT_GT(acrossTheSky, 0) << "the early ones are far on their way";
  EXPECT_GE(Game.AmbientSpawner.flyerCountdown, 0) << "the spawner goes on from the fill";
}

TEST_F(CourseDecorationTest, ANewCourseStartClearsTheOldDecorationFirst) {
  ActorMarkers = new ActorMarkerList(10, DefaultDeleteObject, VectorSortNone);
  WindArrowMarkers = new WindArrowMarkerList(10, DefaultDeleteObject, VectorSortNone);
  // The marker lists are indexed by level, so every index up to and including kCourse gets a
  // vector. They stay empty, and no marker adds an actor to the counts.
  for (int k = 0; k <= kCourse; ++k) {
    ActorMarkers->Add(new KTVector<ActorMarker>(4));
    WindArrowMarkers->Add(new KTVector<WindArrowMarker>(4));
  }
  CourseLevel(25, 13, 61, 25);
  SpawnCourseActors();
  KGCustomObject* first = Game.CourseSnowfall;
  ASSERT_NE(first, nullptr);
  // Tile set 25 makes no flyers itself, so one is planted by hand; its disappearance can only come
  // from the clearing at the second start.
  Game.AmbientList->Add(new ArcFlyer(1100, kCourse, 4));
  SpawnCourseActors();
  EXPECT_EQ(play_test::CountAmbient<ArcFlyer>(), 0) << "the list was emptied";
  ASSERT_NE(Game.CourseSnowfall, nullptr) << "and the new course has its own snow";
  EXPECT_EQ(engine_.GetCustomObjectList(KEffectSnowfall)->count, 1) << "the old snowfall is gone";
  // The lists are globals and would otherwise reach into the next test.
  DeleteMarkerLists();
}

}  // namespace
