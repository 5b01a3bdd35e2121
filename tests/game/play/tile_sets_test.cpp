// The course tile sets loaded from the generated data with their tile
// animations, the placeholder level and the marker lists. Loading every set
// takes a while under the sanitizers, so each table runs in one test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "game/play/CourseTable.h"
#include "game/play/MarkerRecords.h"
#include "game/play/TileSets.h"
#include "tests/support/game_engine_fixture.h"

namespace {

// Loads the complete tables into a started engine before each test, so a test can look up a set by
// course index or, through SetOfInternalId, by the id the set carries. The expected values stand
// in tables that the tests walk row by row.
class TileSetsTest : public game_test::GameEngineTest {
 protected:
  void SetUp() override {
    GameEngineTest::SetUp();
    MirrorData();
    StartEngine();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the sets
    // without checking the load again.
    ASSERT_TRUE(LoadTileSets());
  }

  void TearDown() override {
    // The marker lists go before the base class takes the engine down. This call may find them
    // already deleted, as after the last test below.
    DeleteMarkerLists();
    GameEngineTest::TearDown();
  }

  // The engine keys the sets by course index while the sequence table names internal ids, so this
  // searches the indices: id 26 is found at course 2. An id that no course has gives nullptr.
  KGTileSet* SetOfInternalId(int internalId) {
    for (int k = 0; k < kCourseCount; ++k) {
      if (Engine()->GetTileSet(k)->GetInternalID() == internalId) return Engine()->GetTileSet(k);
    }
    return nullptr;
  }
};

struct CourseCase {
  int course;
  int internalId;
  int sequences;
};

// Ids do not follow course order (course 4 has 23, course 11 has 24), so each row states the
// pairing. No count is below 2, the two sequences ExpectCommonSequences looks for.
const CourseCase kCourses[] = {{0, 21, 2}, {1, 22, 2},  {2, 26, 7},  {3, 27, 2},  {4, 23, 2},
                               {5, 25, 2}, {6, 29, 9},  {7, 32, 2},  {8, 34, 2},  {9, 30, 5},
                               {10, 33, 5}, {11, 24, 2}, {12, 35, 2}, {13, 31, 2}, {14, 28, 2}};

// The two common sequences on every set, and never the wind-arrow marker tiles.
void ExpectCommonSequences(KGTileSet* tileSet) {
  // A sequence is reached through the tile that starts it, here tile 2; eight steps of 40 ms make
  // a period of 320 ms.
  KGTileAnimSequence* first = tileSet->GetTile(2)->GetAnimSequence();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNumSteps(), 8);
  EXPECT_EQ(first->GetTotalDuration(), 8u * 40);
  KGTileAnimSequence* second = tileSet->GetTile(13)->GetAnimSequence();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetNumSteps(), 8);
  EXPECT_EQ(second->GetTotalDuration(), 8u * 100);
  EXPECT_EQ(tileSet->GetTile(0)->GetAnimSequence(), nullptr);
  EXPECT_EQ(tileSet->GetTile(1)->GetAnimSequence(), nullptr);
}

TEST_F(TileSetsTest, EachCourseSetIsLoadedUnderItsIndexWithItsSequences) {
  for (const CourseCase& course : kCourses) {
    SCOPED_TRACE(LevelNames[course.course]);
    KGTileSet* tileSet = Engine()->GetTileSet(course.course);
    ASSERT_NE(tileSet, nullptr);
    EXPECT_EQ(tileSet->GetInternalID(), course.internalId);
    EXPECT_EQ(tileSet->GetNumAnimSequences(), course.sequences);
    ExpectCommonSequences(tileSet);
  }
}

struct SequenceCase {
  const char* name;
  int internalId;
  int tile;
  std::uint32_t stepLength;
  std::vector<int> tiles;
};

// A sequence's tiles over one period, sampled in the middle of each step.
std::vector<int> TilesShown(KGTileAnimSequence* sequence, std::uint32_t stepLength) {
  std::vector<int> tiles;
  for (int k = 0; k < sequence->GetNumSteps(); ++k) {
    // Sampling half a step in keeps clear of the boundaries between steps: with 40 ms steps the
    // times are 20, 60, 100 and so on up to 300.
    tiles.push_back(sequence->GetTileID(k * stepLength + stepLength / 2));
  }
  return tiles;
}

TEST_F(TileSetsTest, EachSequenceShowsItsStepsInOrder) {
  const SequenceCase sequences[] = {
      {"common first", 21, 2, 40, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"set 26, fourth", 26, 94, 100, {94, 319, 320, 321, 322, 323}},
      {"set 26, third", 26, 158, 100, {158, 159, 160, 161}},
      {"set 29, last", 29, 242, 100, {242, 588, 589, 590, 591, 592, 593, 594}},
      {"set 30, first", 30, 72, 360,
       {72, 265, 262, 265, 262, 233, 72, 236, 262, 265, 262, 265, 262, 72, 233, 236, 265, 262, 265, 262, 236, 233}},
      {"set 30, last", 30, 74, 360,
       {74, 267, 264, 267, 264, 235, 74, 238, 264, 267, 264, 267, 264, 74, 235, 238, 267, 264, 267, 264, 238, 235}},
      {"set 33, second", 33, 72, 100, {72, 75, 78}},
  };
  for (const SequenceCase& c : sequences) {
    SCOPED_TRACE(c.name);
    KGTileSet* tileSet = SetOfInternalId(c.internalId);
    ASSERT_NE(tileSet, nullptr);
    KGTileAnimSequence* sequence = tileSet->GetTile(c.tile)->GetAnimSequence();
    ASSERT_NE(sequence, nullptr);
    // The period is the step length times the number of listed tiles, repeats included: the 22
    // entries of "set 30, first" at 360 ms give 7920 ms.
    EXPECT_EQ(sequence->GetTotalDuration(), c.stepLength * c.tiles.size());
    EXPECT_EQ(TilesShown(sequence, c.stepLength), c.tiles);
  }
  // A tile that is only a later step starts no sequence of its own.
  EXPECT_NE(SetOfInternalId(33)->GetTile(71)->GetAnimSequence(), nullptr);
  // Tile 74 lies among the tiles 72, 75 and 78 of this set's second sequence without starting one,
  // and tile 265 is shown several times by the first sequence of set 30.
  EXPECT_EQ(SetOfInternalId(33)->GetTile(74)->GetAnimSequence(), nullptr);
  EXPECT_EQ(SetOfInternalId(30)->GetTile(265)->GetAnimSequence(), nullptr);
}

TEST_F(TileSetsTest, ThePlaceholderLevelIsShownWithoutWrappingAndTheMarkerListsStartEmpty) {
  KGLevel* level = Engine()->GetLevel(kPlaceholderLevel);
  ASSERT_NE(level, nullptr);
  EXPECT_FALSE(level->GetHorzWrapping());
  EXPECT_FALSE(level->GetVertWrapping());
  EXPECT_EQ(Engine()->GetViewPort(0)->GetLevel(), level);
  ASSERT_NE(WindArrowMarkers, nullptr);
  ASSERT_NE(ActorMarkers, nullptr);
  EXPECT_EQ(WindArrowMarkers->NumItems(), 0);
  EXPECT_EQ(ActorMarkers->NumItems(), 0);
  // The lists own their vectors; deleting twice is harmless.
  WindArrowMarkers->Add(new KTVector<WindArrowMarker>());
  DeleteMarkerLists();
  EXPECT_EQ(WindArrowMarkers, nullptr);
  EXPECT_EQ(ActorMarkers, nullptr);
  DeleteMarkerLists();
}

}  // namespace
