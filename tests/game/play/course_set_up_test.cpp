// The course set of the generated data on the software device: loaded once
// per settings, the marathon's joined courses, the wind arrows of every
// level's runs; and the layers' drift by the level's id, with the thunder's
// volume by the hero's height.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/KGLevel.h"
#include "game/effects/EffectRegistration.h"
#include "game/effects/WindArrow.h"
#include "game/play/CourseMarkers.h"
#include "game/play/CourseSetUp.h"
#include "game/play/CourseTable.h"
#include "game/play/MarkerRecords.h"
#include "game/play/TileSets.h"
#include "game/shell/GameState.h"
#include "tests/game/play/course_set_fixture.h"

namespace {

// Compares the arrows that the engine holds with the wind runs found in the markers, so the
// expected number follows the course data instead of being fixed here.
class CourseSetUpTest : public play_test::CourseSetTest {
 protected:
  int Arrows() {
    KTLinkedP<KGBaseObject*>* list = Engine()->GetCustomObjectList(KEffectWindArrow);
    // The engine may have no list for this effect type, which counts as no arrows.
    return list != nullptr ? list->count : 0;
  }

  static int ArrowRuns() {
    int runs = 0;
    for (int k = 0; k < kCourseCount; ++k) {
      const KTVector<WindArrowMarker>& markers = *WindArrowMarkers->Get(k);
      // A run of a single cell is recorded but gets no arrow, so only lengths from 2 up count. The
      // marker vectors must exist, so call this after SetUpCourseLevel.
      for (int i = 0; i < markers.NumItems(); ++i) runs += markers[i].length >= 2 ? 1 : 0;
    }
    return runs;
  }
};

TEST_F(CourseSetUpTest, LoadsTheCourseSetOncePerSettings) {
  ASSERT_TRUE(SetUpCourseLevel());
  for (int k = 0; k < kCourseCount; ++k) {
    KGLevel* level = Engine()->GetLevel(k);
    ASSERT_NE(level, nullptr) << k;
    EXPECT_FALSE(level->GetHorzWrapping()) << k;
    EXPECT_FALSE(level->GetVertWrapping()) << k;
  }
  EXPECT_EQ(Arrows(), ArrowRuns());
  EXPECT_GT(Arrows(), 0) << "the courses have wind strips";
  KGLayer* primary = Engine()->GetLevel(0)->GetLayerPrimary();
  const unsigned int cell = primary->GetTile(0, 0);
  // The changed cell shows whether the levels were loaded again: a reload would bring the old
  // value back. The choice between two values makes sure that the new one differs from the old.
  primary->SetTile(0, 0, 0xFFFF0000u == cell ? 0x00020000u : 0xFFFF0000u);
  // Read back, so that the comparison uses what the layer really holds.
  const unsigned int changed = primary->GetTile(0, 0);
  ASSERT_TRUE(SetUpCourseLevel());
  EXPECT_EQ(Engine()->GetLevel(0)->GetLayerPrimary()->GetTile(0, 0), changed) << "nothing loaded again";
  Game.EffectsLevel = 1;
  ASSERT_TRUE(SetUpCourseLevel());
  EXPECT_EQ(Engine()->GetLevel(0)->GetLayerPrimary()->GetTile(0, 0), cell) << "a new effects level reloads";
  // Arrows that outlived their levels would add to the new ones and push the count above the
  // number of runs.
  EXPECT_EQ(Arrows(), ArrowRuns()) << "the old levels' arrows went with them";
}

TEST_F(CourseSetUpTest, TheMarathonJoinsCoursesTenToThirteenToTheTopOfCourseOne) {
  Game.MarathonMode = false;
  ASSERT_TRUE(SetUpCourseLevel());
  int pyramidHeight[kCourseCount];
  // The plain heights have to be noted before the mode changes, because the second set-up replaces
  // these levels.
  for (int k = 0; k < kCourseCount; ++k) pyramidHeight[k] = Engine()->GetLevel(k)->GetLayerPrimary()->GetHeight();
  Game.MarathonMode = true;
  ASSERT_TRUE(SetUpCourseLevel());
  KGLayer* one = Engine()->GetLevel(1)->GetLayerPrimary();
  // Starting at 9 and going on past 13 also checks the neighbours, which must keep their height.
  for (int k = 9; k < kCourseCount; ++k) {
    SCOPED_TRACE(k);
    KGLayer* primary = Engine()->GetLevel(k)->GetLayerPrimary();
    const bool joined = k >= 10 && k <= 13;
    // A joined course grows by 3 rows only, though its top 21 rows must all match course 1.
    EXPECT_EQ(static_cast<int>(primary->GetHeight()), pyramidHeight[k] + (joined ? 3 : 0));
    if (!joined) continue;
    for (int row = 0; row < 21; ++row) {
      for (int column = 0; column < 20; ++column) {
        ASSERT_EQ(primary->GetTile(column, row), one->GetTile(column, row)) << column << ", " << row;
      }
    }
  }
}

TEST_F(CourseSetUpTest, LayersDriftWithTheClockByTheLevelsId) {
  ASSERT_FALSE(Engine()->NewVirtualTileSet(60, 60, 32, 32, 16).IsError());
  ASSERT_FALSE(Engine()->NewLevel(40, 60, 20, 15, 14, 40).IsError());
  KGLevel* level = Engine()->GetLevel(40);
  // The course index picks the level, while the internal id set in each case picks the drift
  // entries.
  Game.CourseIndex = 40;
  struct Case {
    const char* name;
    int id;
    int layer;
    std::uint32_t time;
    double x;
    double y;
  };
  // An offset is the clock divided by the layer's own divisor: 3300 / 33 = 100, 3300 / -33 = -100
  // and 1400 / 14 = 100. The 1000003 case is large enough for single and double precision to give
  // different quotients.
  const Case cases[] = {
      {"one layer of 21", 21, 7, 3300, 100.0, 0.0},
      {"leftwards", 22, 3, 3300, -100.0, 0.0},
      {"vertical", 24, 4, 1400, 0.0, 100.0},
      {"both axes in single precision", 26, 3, 1000003, static_cast<float>(1000003.0f / 20.0f),
       static_cast<float>(1000003.0f / 20.0f)},
      {"a sixteenth", 33, 6, 1600, 100.0, 0.0},
      {"the clock itself", 34, 13, 1234, 1234.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level->SetInternalID(c.id);
    // Cleared for each case, so that an offset left by the previous one cannot pass for a result.
    for (int i = 0; i < 14; ++i) level->GetLayer(i)->SetRelativeOffset(KPoint(0.0, 0.0));
    SetLevelParallax(c.time, 20);
    const KPoint offset = level->GetLayer(c.layer)->GetRelativeOffset();
    EXPECT_FLOAT_EQ(static_cast<float>(offset.x), static_cast<float>(c.x));
    EXPECT_FLOAT_EQ(static_cast<float>(offset.y), static_cast<float>(c.y));
    EXPECT_EQ(level->GetLayer(1)->GetRelativeOffset().x, 0.0) << "layers without an entry keep still";
  }
  // The phase comes from the last call, so this value depends on the case with time 1234 staying
  // last.
  EXPECT_DOUBLE_EQ(WindPhase, 1234 / 15.0);
  level->SetInternalID(99);
  // Starting from 5 rather than 0 tells an untouched layer from one reset to zero.
  level->GetLayer(7)->SetRelativeOffset(KPoint(5.0, 5.0));
  SetLevelParallax(3300, 20);
  EXPECT_EQ(level->GetLayer(7)->GetRelativeOffset().x, 5.0) << "no entry for the id";
}

TEST_F(CourseSetUpTest, ALevelWithTooFewLayersDriftsThoseItHas) {
  ASSERT_FALSE(Engine()->NewVirtualTileSet(60, 60, 32, 32, 16).IsError());
  ASSERT_FALSE(Engine()->NewLevel(40, 60, 20, 15, 5, 40).IsError());
  KGLevel* level = Engine()->GetLevel(40);
  // Id 34 also has an entry for layer 13, which this level of five layers lacks. That entry has to
  // be passed over while layers 2 and 4 still move, by 1200 / -10 and 1200 / -14.
  level->SetInternalID(34);
  Game.CourseIndex = 40;
  SetLevelParallax(1200, 20);
  EXPECT_DOUBLE_EQ(level->GetLayer(2)->GetRelativeOffset().x, -120.0);
  EXPECT_DOUBLE_EQ(level->GetLayer(4)->GetRelativeOffset().x, static_cast<float>(1200 / -14.0));
}

// The volume is the height divided by 4960 and stops at 1, so 2480 gives one half. Comparisons
// with a NaN are false, and the last check settles that such a height means full volume.
TEST(ThunderVolume, FadesOverTheLastStretchOfTheClimb) {
  EXPECT_FLOAT_EQ(ThunderVolume(2480.0f), 0.5f);
  EXPECT_FLOAT_EQ(ThunderVolume(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(ThunderVolume(4960.0f), 1.0f);
  EXPECT_FLOAT_EQ(ThunderVolume(9000.0f), 1.0f);
  EXPECT_FLOAT_EQ(ThunderVolume(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

}  // namespace
