// The marker scan of a course level: wind runs into records and push cells,
// the other cells' settings trimmed, actor markers by the course's base
// tile with their flags and cell centres, the marker layer hidden; and the
// bones and static enemies made from the markers at a course start.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/play/BonePickup.h"
#include "game/play/CourseMarkers.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/MarkerRecords.h"
#include "game/play/TileSets.h"
#include "game/shell/GameState.h"
#include "tests/game/play/actor_fixture.h"

namespace {

// Drives the marker scan on small hand-made levels of 20 by 15 cells. The scan writes its records
// to the global marker lists, which are indexed by level, so each test reads them back under the
// course number it used.
class CourseMarkersTest : public play_test::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    Game.Engine = &engine_;
    WindArrowMarkers = new WindArrowMarkerList(10, DefaultDeleteObject, VectorSortNone);
    ActorMarkers = new ActorMarkerList(10, DefaultDeleteObject, VectorSortNone);
    // Levels 0 to 3 get record vectors and no others, which is why the tests use courses 0, 2 and
    // 3, and why level 8 can stand for a level without records.
    for (int k = 0; k < 4; ++k) {
      WindArrowMarkers->Add(new KTVector<WindArrowMarker>(20));
      ActorMarkers->Add(new KTVector<ActorMarker>(20));
    }
    Game.BoneList = new KTLinkedP<BonePickup*>(DefaultDeleteObject, false, true);
    Game.EnemyList = new KTVectorP<Enemy*>(100, DefaultDeleteObject, VectorSortNone);
    Game.EffectList = new KTLinkedP<EffectSprite*>(DefaultDeleteObject, false, true);
    Game.TileEffectList = new KTLinkedP<EffectSprite*>(DefaultDeleteObject, false, true);
  }

  void TearDown() override {
    // These lists are reached only through Game, so they are deleted before its state is reset.
    delete Game.BoneList;
    delete Game.EnemyList;
    delete Game.EffectList;
    delete Game.TileEffectList;
    DeleteMarkerLists();
    ResetGameState();
    ActorTest::TearDown();
  }

  // A course level of two layers: the marker layer under the primary one.
  KGLevel* CourseLevel(int course, int layers = 2, int primary = 1) {
    // A fatal assertion needs a function returning void, so a helper that returns the level can
    // only use EXPECT.
    EXPECT_FALSE(engine_.NewLevel(course, kTileSetId, 20, 15, layers, course).IsError());
    KGLevel* level = engine_.GetLevel(course);
    level->SetPrimaryLayer(primary);
    for (int i = 0; i < layers; ++i) {
      for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 20; ++column) level->GetLayer(i)->SetTile(column, row, play_test::kEmptyCell);
      }
      level->GetLayer(i)->SetVisibility(true);
    }
    return level;
  }

  // Straight into the map: marker tiles lie beyond the ids a layer accepts.
  static void Poke(KGLayer* layer, int column, int row, std::uint32_t cell) {
    // The map is stored row by row: column 3 of row 4 in a layer 20 cells wide is entry 83.
    layer->GetTileMap()[row * layer->GetWidth() + column] = cell;
  }
  static std::uint32_t Cell(int tile, std::uint16_t settings = 0) {
    // The tile is in the upper 16 bits and the settings are in the lower 16, so tile 5 with
    // settings 6 is 0x00050006.
    return static_cast<std::uint32_t>(tile) << 16 | settings;
  }
  KTVector<WindArrowMarker>& Runs(int course) { return *WindArrowMarkers->Get(course); }
  KTVector<ActorMarker>& Markers(int course) { return *ActorMarkers->Get(course); }
};

TEST_F(CourseMarkersTest, WindRunsBecomeRecordsAndPushCells) {
  KGLayer* primary = CourseLevel(2)->GetLayer(1);
  // Tile 0 makes a run with direction true and tile 1 one with direction false. The two runs
  // touch, so the change of tile alone has to split them into lengths 5 and 3.
  const int row[] = {0, 0, 0, 0, 0, 1, 1, 1};
  for (int column = 0; column < 8; ++column) primary->SetTile(column, 2, Cell(row[column], 0x0106));
  // The last column has no following cell to end the run, so the scan must also close a run at the
  // end of the row.
  primary->SetTile(19, 3, Cell(1));
  ASSERT_TRUE(FindMarkerTiles(2));
  ASSERT_EQ(Runs(2).NumItems(), 3);
  EXPECT_EQ(Runs(2)[0].x, 0);
  EXPECT_EQ(Runs(2)[0].y, 64);
  EXPECT_EQ(Runs(2)[0].length, 5);
  EXPECT_TRUE(Runs(2)[0].direction);
  // Positions are in pixels, 32 to a cell: the second run starts in column 5, hence 160, and the
  // lone cell in column 19, hence 608.
  EXPECT_EQ(Runs(2)[1].x, 160);
  EXPECT_EQ(Runs(2)[1].length, 3);
  EXPECT_FALSE(Runs(2)[1].direction);
  EXPECT_EQ(Runs(2)[2].length, 1) << "a single cell at the row's end is a run too";
  EXPECT_EQ(Runs(2)[2].x, 608);
  for (int column = 0; column < 8; ++column) {
    // The push cell replaces the whole value, so the 0x0106 settings of the wind tiles are gone as
    // well.
    EXPECT_EQ(primary->GetTile(column, 2), column < 5 ? kPushLeftCell : kPushRightCell) << column;
  }
  EXPECT_EQ(primary->GetTile(8, 2), play_test::kEmptyCell) << "the runs end at other tiles";
  EXPECT_EQ(primary->GetTile(19, 3), kPushRightCell);
}

TEST_F(CourseMarkersTest, OtherPrimaryCellsKeepTileAndLowSettingsOnly) {
  KGLayer* primary = CourseLevel(2)->GetLayer(1);
  // Of 0xC0F6 only 0x0006 stays, and of 0x8001 only 0x0001; the tile number is untouched.
  primary->SetTile(4, 4, Cell(5, 0xC0F6));
  primary->SetTile(5, 4, Cell(2, 0x8001));
  ASSERT_TRUE(FindMarkerTiles(2));
  EXPECT_EQ(primary->GetTile(4, 4), Cell(5, 0x0006));
  EXPECT_EQ(primary->GetTile(5, 4), Cell(2, 0x0001));
  EXPECT_EQ(Runs(2).NumItems(), 0);
}

TEST_F(CourseMarkersTest, ActorMarkersFollowTheCoursesBaseTile) {
  struct Course {
    int index;
    int base;
    int other;
  };
  // The marker tiles start at 271 on course 0 and at 51 on course 3. Each course also gets one
  // tile of the other's base, which must not count.
  for (const Course& course : {Course{0, 271, 51}, Course{3, 51, 271}}) {
    SCOPED_TRACE(course.index);
    KGLevel* level = CourseLevel(course.index);
    KGLayer* markers = level->GetLayer(0);
    // Six tiles are placed, but kinds end at 4, so the sixth, base + 5, must leave no record.
    for (int kind = 0; kind <= 5; ++kind) Poke(markers, kind, 1, Cell(course.base + kind));
    Poke(markers, 3, 4, Cell(course.base + 1, 0x0002));
    Poke(markers, 4, 4, Cell(course.base, 0x0004));
    Poke(markers, 5, 5, Cell(course.other));
    ASSERT_TRUE(FindMarkerTiles(course.index));
    const KTVector<ActorMarker>& found = Markers(course.index);
    ASSERT_EQ(found.NumItems(), 7) << "kinds 0 to 4 of row 1 and the two flagged ones";
    for (int kind = 0; kind < 5; ++kind) {
      EXPECT_EQ(found[kind].kind, kind);
      // A record holds the centre of its cell: column 3 gives 3 * 32 + 16 = 112 and row 4 gives
      // 144. Setting 0x0002 becomes flagA and 0x0004 becomes flagB.
      EXPECT_EQ(found[kind].x, 32 * kind + 16);
      EXPECT_EQ(found[kind].y, 48);
      EXPECT_FALSE(found[kind].flagA);
    }
    EXPECT_EQ(found[5].x, 112);
    EXPECT_EQ(found[5].y, 144);
    EXPECT_TRUE(found[5].flagA);
    EXPECT_FALSE(found[5].flagB);
    EXPECT_TRUE(found[6].flagB);
    EXPECT_FALSE(found[6].flagA);
    EXPECT_FALSE(markers->GetVisibility());
    EXPECT_TRUE(level->GetLayer(1)->GetVisibility());
  }
}

TEST_F(CourseMarkersTest, ALevelWithoutMarkerLayerOrRecordsIsRefused) {
  CourseLevel(3, 2, 0);
  EXPECT_FALSE(FindMarkerTiles(3)) << "primary layer 0 has no layer below";
  // The same level shape with the usual primary layer passes, so the refusals come from what each
  // case lacks.
  CourseLevel(2);
  EXPECT_TRUE(FindMarkerTiles(2));
  EXPECT_FALSE(FindMarkerTiles(7)) << "no such level";
  ASSERT_FALSE(engine_.NewLevel(8, kTileSetId, 20, 15, 2, 8).IsError());
  engine_.GetLevel(8)->SetPrimaryLayer(1);
  EXPECT_FALSE(FindMarkerTiles(8)) << "no marker vectors for level 8";
}

TEST_F(CourseMarkersTest, ACourseStartReplacesTheActorsByThoseOfItsMarkers) {
  KGLayer* markers = CourseLevel(2)->GetLayer(0);
  // With base 51, tile 51 is kind 0, a bone, and tile 52 is kind 1, a static enemy. The bone in
  // row 2 is placed last on purpose, to tell scan order from the order of placing.
  Poke(markers, 3, 4, Cell(51));
  Poke(markers, 6, 7, Cell(52));
  Poke(markers, 8, 2, Cell(51));
  ASSERT_TRUE(FindMarkerTiles(2));
  // Left over from an earlier course: this bone and the effect below must be gone after the spawn.
  Game.BoneList->Add(new BonePickup(2));
  Game.EffectList->Add(new EffectSprite(1300, 2));
  // SpawnCourseActors takes no argument and goes by this index, so it has to name the level just
  // scanned.
  Game.CourseIndex = 2;
  SpawnCourseActors();
  EXPECT_EQ(Game.EffectList->GetFirst(), nullptr);
  ASSERT_EQ(Game.EnemyList->NumItems(), 3) << "the static enemy, then the two signs naming the next courses";
  Enemy* enemy = (*Game.EnemyList)[0];
  EXPECT_EQ(enemy->GetObjectId(), StaticEnemy::kObjectTemplate);
  EXPECT_EQ(enemy->GetX(), 208.0f);
  EXPECT_EQ(enemy->GetY(), 240.0f);
  EXPECT_EQ(enemy->GetSweptBox().left, 198.0);
  int bones = 0;
  // GetNext takes no position, so the list itself keeps the place, and another GetFirst inside the
  // loop would restart it.
  for (BonePickup* bone = Game.BoneList->GetFirst(); bone != nullptr; bone = Game.BoneList->GetNext()) {
    ++bones;
    EXPECT_EQ(bone->GetObjectId(), BonePickup::kObjectTemplate);
    EXPECT_EQ(bone->GetSweptBox().top, bone->GetY() - 16.0);
  }
  EXPECT_EQ(bones, 2) << "the old bone is gone";
  // Row 2 is scanned before row 4, so the bone from column 8 comes first, at 8 * 32 + 16 = 272.
  EXPECT_EQ(Game.BoneList->GetFirst()->GetX(), 272.0f) << "markers in row order";
}

}  // namespace
