// DirectDraw levels: one DirectDraw layer per document layer, index for
// index, after Load, New, InsertLayer and CopyLayer; the refusals of each;
// saving by position and two levels under one id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/directdraw/backend/tile_fixture.h"
#include "tests/support/case_names.h"

namespace ddraw_engine_test {
namespace {

// Exercises levels through the engine and, after each successful change, compares the run-time
// layer list with the document's own list. SetUp starts the engine and loads the tile set first,
// because the levels built here name that tile set. Small layers filled with one tile number let a
// test tell from a single cell which layer it is looking at. After a refusal, a test looks again
// at the level or its id, to show that nothing was kept or altered.
class LevelTest : public TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    StartEngine();
    ASSERT_FALSE(LoadTiles(8).IsError());
  }

  // Every run-time layer is a DirectDraw layer bound to the document layer
  // of its index.
  void ExpectLayersMatchDocument(KGLevel* level, int count) {
    // A failed ASSERT leaves this helper but not the calling test. Both counts are checked before
    // the loop, so no index runs past either list.
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->GetNumLayers(), count);
    ASSERT_EQ(level->GetDocument()->GetLayers()->GetNumLayers(), count);
    for (int i = 0; i < count; ++i) {
      KGLayer* layer = level->GetLayer(i);
      EXPECT_NE(dynamic_cast<KGLayerDirectDraw*>(layer), nullptr) << "layer " << i;
      EXPECT_EQ(layer->GetIndex(), i);
      EXPECT_EQ(layer->GetRecord(), level->GetDocument()->GetLayers()->GetLayer(i)) << "layer " << i;
    }
  }

  // Each layer has 4 x 3 = 12 cells of a single tile, so layer i holds Cell(i + 1) everywhere.
  KGError LoadThreeLayers(int id = kLevel) {
    return LoadLevel({Layer(4, 3, Filled(12, Cell(1))), Layer(4, 3, Filled(12, Cell(2))),
                      Layer(4, 3, Filled(12, Cell(3)))},
                     id);
  }
};

TEST_F(LevelTest, ALoadedLevelHasALayerPerDocumentLayerAndItsPrimaryLayer) {
  ASSERT_FALSE(LoadThreeLayers().IsError());
  ExpectLayersMatchDocument(Level(), 3);
  EXPECT_EQ(Level()->GetLayerPrimary(), Level()->GetLayer(Level()->GetPrimaryLayer()));
  EXPECT_EQ(LayerAt(2)->GetTileSet(), TileSet());
  EXPECT_TRUE(LayerAt(2)->GetVisibility());
}

TEST_F(LevelTest, ANewLevelHasItsEmptyLayers) {
  // The first argument, 12, is not the id for lookups; that is the last one, kLevel.
  ASSERT_FALSE(engine->NewLevel(12, kTileSetInternal, 10, 6, 2, kLevel).IsError());
  ExpectLayersMatchDocument(Level(), 2);
  EXPECT_EQ(LayerAt(1)->GetWidth(), 10u);
  EXPECT_EQ(LayerAt(1)->GetTileMap()[0], kEmptyCell);
}

// Each case spoils one argument and keeps the others usable, so the expected message can be traced
// to that argument.
struct LevelRefusalCase {
  std::string name;
  int layerCount;
  int width;
  int tileSet;
  std::string message;

  // GoogleTest finds this friend by argument-dependent lookup and prints a case by its name.
  friend void PrintTo(const LevelRefusalCase& c, std::ostream* out) { *out << c.name; }
};

class NewLevelRefusal : public LevelTest, public ::testing::WithParamInterface<LevelRefusalCase> {};

TEST_P(NewLevelRefusal, KeepsNoLevel) {
  const LevelRefusalCase& c = GetParam();
  EXPECT_EQ(Message(engine->NewLevel(12, c.tileSet, c.width, 6, c.layerCount, kLevel)), c.message);
  EXPECT_EQ(engine->GetLevel(kLevel), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, NewLevelRefusal,
    ::testing::Values(
        LevelRefusalCase{"no layers", 0, 10, kTileSetInternal, "Standard Level Class Initialization Failure"},
        LevelRefusalCase{"width 0", 2, 0, kTileSetInternal, "Invalid Level Dimensions"},
        LevelRefusalCase{"unknown tile set", 2, 10, kTileSetInternal + 5, "Invalid Tile Set ID"}),
    test_support::ByPrintedCase());

TEST_F(LevelTest, AFileThatDoesNotOpenLeavesNoLevel) {
  EXPECT_EQ(Message(engine->LoadLevel("missing.kgl", kLevel)),
            "Failure while loading level 'missing.kgl'.\nCause: Could not open file.");
  EXPECT_EQ(engine->GetLevel(kLevel), nullptr);
}

TEST_F(LevelTest, AnInsertedLayerTakesItsIndexAndTheViewportsOfTheLevel) {
  ASSERT_FALSE(LoadLevel({Layer(4, 3, Filled(12, Cell(1))), Layer(4, 3, Filled(12, Cell(2)))}).IsError());
  // The level must be on a viewport before the insert, since the last check asks whether the new
  // layer joined one already showing the level.
  Show();
  // Kept to show that the old layer object moves from index 0 to 1 and is not built anew.
  KGLayer* oldFirst = Level()->GetLayer(0);
  ASSERT_TRUE(Level()->InsertLayer(0, kTileSetInternal, 5, 5));
  ExpectLayersMatchDocument(Level(), 3);
  EXPECT_EQ(Level()->GetLayer(1), oldFirst);
  EXPECT_EQ(LayerAt(0)->GetWidth(), 5u);
  EXPECT_NE(LayerAt(0)->GetViewPortState(engine->GetViewPort(kView)), nullptr) << "bound to the level's viewport";
}

TEST_F(LevelTest, AnInsertRefusedByTheDocumentChangesNothing) {
  ASSERT_FALSE(LoadLevel({Layer(4, 3, Filled(12, Cell(1))), Layer(4, 3, Filled(12, Cell(2)))}).IsError());
  // With two layers, index 3 is beyond even the place after the last. The next call has a valid
  // index but an unknown tile set.
  EXPECT_FALSE(Level()->InsertLayer(3, kTileSetInternal, 5, 5));
  EXPECT_FALSE(Level()->InsertLayer(0, kTileSetInternal + 5, 5, 5));
  ExpectLayersMatchDocument(Level(), 2);
}

TEST_F(LevelTest, ACopiedLayerIsBoundToTheDocumentsCopyAndTheViewports) {
  ASSERT_FALSE(LoadLevel({Layer(4, 3, Filled(12, Cell(1))), Layer(4, 3, Filled(12, Cell(2)))}).IsError());
  Show();
  // Copies layer 0 to the place after the last layer. Finding Cell(1) there proves the source, as
  // layer 1 holds Cell(2).
  ASSERT_TRUE(Level()->CopyLayer(0, 2));
  ExpectLayersMatchDocument(Level(), 3);
  EXPECT_EQ(LayerAt(2)->GetTileMap()[5], Cell(1));
  // Different addresses mean the copy has cells of its own.
  EXPECT_NE(LayerAt(2)->GetTileMap(), LayerAt(0)->GetTileMap());
  EXPECT_NE(LayerAt(2)->GetViewPortState(engine->GetViewPort(kView)), nullptr);
  // The layers are now 0 to 2, so source 3 does not exist and the count must stay at three.
  EXPECT_FALSE(Level()->CopyLayer(3, 0));
  EXPECT_EQ(Level()->GetNumLayers(), 3);
}

TEST_F(LevelTest, SavingGoesByPositionInTheCollection) {
  ASSERT_FALSE(LoadThreeLayers(40).IsError());
  // One level is loaded, so position 0 is the only one filled; its id, 40, plays no part in
  // saving.
  EXPECT_EQ(Message(engine->SaveLevel("saved.kgl", 1)), "Desired Level Not Found");
  ASSERT_FALSE(engine->SaveLevel("saved.kgl", 0).IsError());
  ASSERT_FALSE(engine->LoadLevel("saved.kgl", 41).IsError());
  ExpectLayersMatchDocument(engine->GetLevel(41), 3);
  // Cell 11 is the last of the last layer, so the file was written and read to its end.
  EXPECT_EQ(engine->GetLevel(41)->GetLayer(2)->GetTileMap()[11], Cell(3));
}

TEST_F(LevelTest, TwoLoadsUnderOneIdKeepBothAndLookupsFindTheFirst) {
  ASSERT_FALSE(LoadThreeLayers().IsError());
  KGLevel* first = Level();
  // A single layer, against three in the first level, tells the two apart.
  ASSERT_FALSE(LoadLevel({Layer(4, 3, Filled(12, Cell(4)))}).IsError());
  EXPECT_EQ(Level(), first);
  ASSERT_FALSE(engine->SaveLevel("second.kgl", 1).IsError()) << "the second level is kept at position 1";
  // Lookup by the shared id gives the first level, so the second is reached by saving position 1
  // and loading that file under id 9.
  ASSERT_FALSE(engine->LoadLevel("second.kgl", 9).IsError());
  EXPECT_EQ(engine->GetLevel(9)->GetNumLayers(), 1);
}

}  // namespace
}  // namespace ddraw_engine_test
