// The enemies a course start makes from its markers beyond bones and static
// creatures: critters on three markers in four with their look by the tile
// set of layer 1, droppers and gunners with their flags, the signs naming
// the next courses, and the released signs carried over from the last
// course. Random draws are replayed on the game's generator in the order a
// course start makes them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "game/play/CourseMarkers.h"
#include "game/play/CourseTable.h"
#include "game/play/Critter.h"
#include "game/play/DropperEnemy.h"
#include "game/play/GameRandom.h"
#include "game/play/GunnerEnemy.h"
#include "game/play/MarkerRecords.h"
#include "game/play/NextAreaSign.h"
#include "game/play/TileSets.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/game/play/enemy_fixture.h"
#include "tests/support/case_names.h"

namespace {

using play_test::EnemyTest;

// A test builds a level for a course, adds its markers, runs the course start and reads the
// outcome from Game.EnemyList. The level comes before Spawn, because the spawned enemies belong to
// the level with the course's index.
class SpawningTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    WindArrowMarkers = new WindArrowMarkerList(16, DefaultDeleteObject, VectorSortNone);
    ActorMarkers = new ActorMarkerList(16, DefaultDeleteObject, VectorSortNone);
    // One list per course, filled or not, so that Mark can look up the list of any course index
    // below kCourseCount. The wind arrow lists stay empty in these tests.
    for (int k = 0; k < kCourseCount; ++k) {
      WindArrowMarkers->Add(new KTVector<WindArrowMarker>(20));
      ActorMarkers->Add(new KTVector<ActorMarker>(20));
    }
  }

  void TearDown() override {
    // Enemies go first, while the marker lists and the base fixture's state still exist; the rest
    // is undone in the reverse order of SetUp.
    Game.EnemyList->Clear();
    DeleteMarkerLists();
    EnemyTest::TearDown();
  }

  // A course level of two layers drawn with the tile set of the given
  // internal id.
  KGLevel* CourseLevel(int course, int tileSet = kTileSetId, int rows = 15) {
    // A tile set other than the default is written to a file and loaded only if the engine does
    // not hold that id yet, so asking for the same set twice loads it once.
    if (tileSet != kTileSetId && engine_.GetTileSet(tileSet) == nullptr) {
      const std::string file = "set" + std::to_string(tileSet) + ".kgt";
      EXPECT_TRUE(scene_files::WriteTileSet(file, tileSet, 32, 32, 12));
      EXPECT_FALSE(engine_.LoadTileSet(file.c_str(), tileSet).IsError());
    }
    // With tiles of 32 pixels, 20 columns make the level 640 wide and the default 15 rows make it
    // 480 high.
    EXPECT_FALSE(engine_.NewLevel(course, tileSet, 20, rows, 2, course).IsError());
    KGLevel* level = engine_.GetLevel(course);
    level->SetPrimaryLayer(1);
    EXPECT_EQ(level->GetLayer(1)->GetTileSet()->GetInternalID(), tileSet);
    return level;
  }

  void Mark(int course, int kind, int column, int row, bool flagA = false, bool flagB = false) {
    ActorMarker marker;
    marker.kind = kind;
    // Markers sit at the centre of their cell: column 3, row 5 gives (112, 176). The positions
    // expected in the tests are built from this.
    marker.x = 32 * column + 16;
    marker.y = 32 * row + 16;
    marker.flagA = flagA;
    marker.flagB = flagB;
    ActorMarkers->Get(course)->Add(marker);
  }

  void Spawn(int course) {
    Game.CourseIndex = course;
    SpawnCourseActors();
  }

  // A seed whose next draw lets a critter marker through.
  static unsigned CritterSeed() {
    // The search itself uses up draws, so the caller has to seed the generator again with the
    // returned value. Then the first draw of the course start is the one that was found to pass.
    for (unsigned seed = 1;; ++seed) {
      GameSrand(seed);
      if (GameRand() % 1000 < 750) return seed;
    }
  }
};

// Courses 10 and on are the pyramid's last row: no signs there.
constexpr int kSignlessCourse = 12;

TEST_F(SpawningTest, ThreeCritterMarkersInFourGetACritter) {
  CourseLevel(kSignlessCourse);
  // Three rows of 20 markers, on rows 1 to 3: marker 45 lies in column 5 of row 3, at x 176.
  for (int i = 0; i < 60; ++i) Mark(kSignlessCourse, 2, i % 20, 1 + i / 20);
  GameSrand(7);
  Spawn(kSignlessCourse);
  // Per marker: the three-in-four draw, then the critter's own draw.
  GameSrand(7);
  std::vector<float> expectedX;
  for (int i = 0; i < 60; ++i) {
    // A marker that fails takes one draw and one that passes takes two, so the replay has to
    // branch just as the course start does. One draw too many or too few would shift the outcome
    // of the markers after it.
    if (GameRand() % 1000 >= 750) continue;
    // The value does not matter here, but the draw must be taken to keep the replay in step with
    // the critters made.
    GameRand();
    expectedX.push_back(32.0f * (i % 20) + 16.0f);
  }
  const std::vector<Critter*> critters = All<Critter>();
  ASSERT_EQ(critters.size(), expectedX.size());
  // With 60 markers about 45 critters are due. The bounds rule out a seed that lets nearly none or
  // all of them through, where the comparison would say little about the three-in-four draw.
  EXPECT_GT(critters.size(), 30u);
  EXPECT_LT(critters.size(), 60u);
  for (std::size_t i = 0; i < critters.size(); ++i) EXPECT_EQ(critters[i]->GetX(), expectedX[i]) << i;
  EXPECT_EQ(All<Enemy>().size(), critters.size()) << "nothing else on the course";
}

TEST_F(SpawningTest, ACritterSitsOnItsCellsFloorAndAFlagTurnsItRound) {
  CourseLevel(kSignlessCourse);
  Mark(kSignlessCourse, 2, 3, 5, true);
  GameSrand(CritterSeed());
  Spawn(kSignlessCourse);
  ASSERT_EQ(All<Critter>().size(), 1u);
  Critter* critter = All<Critter>()[0];
  EXPECT_EQ(critter->GetObjectId(), Critter::kFirstObjectTemplate);
  // The marker's y is 32 * 5 + 16 = 176 and the cell ends at 192. The drop of 15.999 puts the
  // critter at 191.999, still inside its own cell.
  EXPECT_FLOAT_EQ(critter->GetY(), 176.0f + 15.999f);
  EXPECT_TRUE(critter->GetHorzFlip());
  EXPECT_EQ(critter->GetCollisionBox().left, -8.0) << "the flag turns the sprite, not the box";
  EXPECT_FALSE(critter->IsHarmful());
}

// The look by layer 1's tile set: either fixed, or the first look below a
// threshold of a draw r = rand() % 100 and the second from it on.
struct VariantCase {
  std::string name;
  int tileSet;
  // Used only when threshold is above 0; a fixed look is given in the next field and this one is
  // ignored.
  int below;
  int from;
  int threshold;  // 0: fixed, no draw
};

void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

class CritterLook : public SpawningTest, public testing::WithParamInterface<VariantCase> {};

TEST_P(CritterLook, FollowsLayerOnesTileSet) {
  const VariantCase& c = GetParam();
  CourseLevel(kSignlessCourse, c.tileSet);
  for (int i = 0; i < 16; ++i) Mark(kSignlessCourse, 2, i, 2);
  GameSrand(11);
  Spawn(kSignlessCourse);
  GameSrand(11);
  std::vector<int> expected;
  for (int i = 0; i < 16; ++i) {
    if (GameRand() % 1000 >= 750) continue;
    // The look is drawn between the three-in-four draw and the critter's own draw, and only for
    // sets with a threshold. For set 35, r = 32 gives look 0 and r = 33 gives look 3. A fixed set
    // must not draw here, or the following markers would be replayed with the wrong numbers.
    const int look = c.threshold == 0 ? c.from : (GameRand() % 100 < c.threshold ? c.below : c.from);
    GameRand();
    expected.push_back(Critter::kFirstObjectTemplate + look);
  }
  std::vector<int> made;
  for (Critter* critter : All<Critter>()) made.push_back(critter->GetObjectId());
  // Comparing the whole lists checks the count and the marker order along with the looks.
  EXPECT_EQ(made, expected);
}

// Set 40 stands for the sets without an entry of their own, which get look 0 without a draw.
INSTANTIATE_TEST_SUITE_P(Spawning, CritterLook,
                         testing::Values(VariantCase{"set 21", 21, 0, 0, 0}, VariantCase{"set 22", 22, 0, 2, 0},
                                         VariantCase{"set 23", 23, 0, 3, 0}, VariantCase{"set 24", 24, 0, 1, 50},
                                         VariantCase{"set 26", 26, 0, 3, 50}, VariantCase{"set 27", 27, 0, 2, 50},
                                         VariantCase{"set 28", 28, 0, 2, 0}, VariantCase{"set 30", 30, 0, 3, 75},
                                         VariantCase{"set 31", 31, 0, 0, 0}, VariantCase{"set 33", 33, 0, 1, 50},
                                         VariantCase{"set 35", 35, 0, 3, 33}, VariantCase{"another set", 40, 0, 0, 0}),
                         test_support::ByPrintedCase());

// Droppers reverse with flag A, gunners with flag B.
struct FlagCase {
  std::string name;
  int kind;
  bool flagA;
  bool flagB;
  bool reversed;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class SwayFlag : public SpawningTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(SwayFlag, ReversesTheSwayOfItsKind) {
  const FlagCase& c = GetParam();
  CourseLevel(kSignlessCourse);
  Mark(kSignlessCourse, c.kind, 10, 6, c.flagA, c.flagB);
  Spawn(kSignlessCourse);
  ASSERT_EQ(Game.EnemyList->NumItems(), 1);
  Enemy* enemy = Game.EnemyList->Get(0);
  EXPECT_EQ(enemy->GetObjectId(), c.kind == 3 ? DropperEnemy::kObjectTemplate : GunnerEnemy::kObjectTemplate);
  EXPECT_TRUE(enemy->IsHarmful());
  StepEnemies(5);
  // A dropper sways along x and a gunner along y, so the move is measured on the axis of the kind,
  // from the centre of column 10 (336) or row 6 (208).
  const float moved = c.kind == 3 ? enemy->GetX() - 336.0f : enemy->GetY() - 208.0f;
  EXPECT_EQ(moved < 0.0f, c.reversed) << "moved " << moved;
  // An enemy that stood still would satisfy the sign check in the cases that expect no reversal,
  // so movement is required separately.
  EXPECT_NE(moved, 0.0f);
}

// Each flag is set alone on both kinds, which shows that a kind ignores the flag that belongs to
// the other.
INSTANTIATE_TEST_SUITE_P(Spawning, SwayFlag,
                         testing::Values(FlagCase{"dropper", 3, false, false, false},
                                         FlagCase{"dropper flag A", 3, true, false, true},
                                         FlagCase{"dropper flag B", 3, false, true, false},
                                         FlagCase{"gunner", 4, false, false, false},
                                         FlagCase{"gunner flag A", 4, true, false, false},
                                         FlagCase{"gunner flag B", 4, false, true, true}),
                         test_support::ByPrintedCase());

struct SignCase {
  std::string name;
  bool marathon;
  int course;
  int row;
  int left;  // course index named by the left sign, -1: no signs
  int right;
};

void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }

class NextAreaSigns : public SpawningTest, public testing::WithParamInterface<SignCase> {};

TEST_P(NextAreaSigns, NameTheCoursesTheWaysLeadTo) {
  const SignCase& c = GetParam();
  // The mode and the row decide which courses the signs name, so both have to be in place before
  // the course start runs.
  Game.MarathonMode = c.marathon;
  Game.CourseRow = c.row;
  CourseLevel(c.course);
  Spawn(c.course);
  const std::vector<NextAreaSign*> signs = All<NextAreaSign>();
  // Leaving here also keeps the value -1 from being used as an index into CourseNames further
  // down.
  if (c.left < 0) {
    EXPECT_TRUE(signs.empty());
    return;
  }
  ASSERT_EQ(signs.size(), 2u);
  EXPECT_EQ(signs[0]->GetX(), 128.0f);
  EXPECT_STREQ(signs[0]->GetText(), CourseNames[c.left]);
  EXPECT_EQ(signs[1]->GetX(), 480.0f);
  EXPECT_STREQ(signs[1]->GetText(), CourseNames[c.right]);
  EXPECT_EQ(signs[0]->GetLevel(), engine_.GetLevel(c.course));
}

// In the pyramid the left way leads to course + row and the right way to the one after it: course
// 4 on row 3 leads to 7 and 8, course 9 on row 4 to 13 and 14. In marathon mode both signs name
// course + 1, even on row 5, until the last course has none.
INSTANTIATE_TEST_SUITE_P(Spawning, NextAreaSigns,
                         testing::Values(SignCase{"pyramid top", false, 0, 1, 1, 2},
                                         SignCase{"pyramid row 3", false, 4, 3, 7, 8},
                                         SignCase{"pyramid row 4 right end", false, 9, 4, 13, 14},
                                         SignCase{"pyramid last row", false, 10, 5, -1, -1},
                                         SignCase{"pyramid last course", false, 14, 5, -1, -1},
                                         SignCase{"marathon first", true, 0, 1, 1, 1},
                                         SignCase{"marathon 10", true, 10, 5, 11, 11},
                                         SignCase{"marathon 13", true, 13, 5, 14, 14},
                                         SignCase{"marathon last", true, 14, 5, -1, -1}),
                         test_support::ByPrintedCase());

TEST_F(SpawningTest, OnlyReleasedSignsAreCarriedOntoTheNextCourse) {
  // Course 2 on row 2 leads to 4 on the left and 5 on the right, so the right sign, the one that
  // gets released, reads CourseNames[5].
  Game.CourseRow = 2;
  CourseLevel(2);
  CourseLevel(kSignlessCourse, kTileSetId, 40);
  Spawn(2);
  std::vector<NextAreaSign*> signs = All<NextAreaSign>();
  ASSERT_EQ(signs.size(), 2u);
  TheHero().SetPosition(400.0f, 1000.0f);
  StepEnemies(3);
  TheHero().SetPosition(400.0f, 500.0f);
  StepEnemies(3);
  ASSERT_FALSE(signs[0]->IsReleased());
  ASSERT_TRUE(signs[1]->IsReleased());
  // The position is copied now because the next course start removes signs from the list and moves
  // the one it keeps. The pointers are fetched afresh after it for the same reason.
  const float x = signs[1]->GetX();
  const float y = signs[1]->GetY();
  Game.CourseRow = 5;
  Spawn(kSignlessCourse);
  signs = All<NextAreaSign>();
  ASSERT_EQ(signs.size(), 1u) << "the sign still bobbing went with the old course";
  EXPECT_EQ(signs[0]->GetLevel(), engine_.GetLevel(kSignlessCourse));
  EXPECT_TRUE(signs[0]->IsReleased());
  EXPECT_EQ(signs[0]->GetX(), x);
  // The new level is 40 * 32 = 1280 pixels high, so the sign moves down by 1280 - 544 = 736 while
  // its x stays. A sign at y 100 would end up at 836.
  EXPECT_FLOAT_EQ(signs[0]->GetY(), y + 40 * 32 - 544.0f);
  EXPECT_STREQ(signs[0]->GetText(), CourseNames[5]);
}

}  // namespace
