// Tile sets through the headless back end: the id checks of loading and of
// virtual sets, what a loaded set takes from its file, mask expansion and
// tile-animation timing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/KGTileSets.h"
#include "tests/engine/core/HeadlessEngine.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace headless;

// A std::string cannot be built from a null pointer, so an error without text becomes "<null>" and
// shows up as a plain mismatch in the comparison.
std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

// The engine starts with no set loaded and two set files in the temporary folder. The base SetUp
// runs first because the files are written and loaded by relative name.
class TileSetTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_FALSE(engine.Start().IsError());
    // Internal id 40, tiles of 16 x 8 pixels, 12 tiles, then the solidity of the first ones: tile
    // 0 gets 0 and tile 1 gets 9.
    ASSERT_TRUE(scene_files::WriteTileSet("a.KGT", 40, 16, 8, 12, {0, 9, 5}));
    // Shares internal id 40 with a.KGT, so the two files cannot be loaded at the same time,
    // whatever ids the caller picks.
    ASSERT_TRUE(scene_files::WriteTileSet("b.KGT", 40, 16, 8, 2));
  }

  HeadlessEngine engine;
};

TEST_F(TileSetTest, LoadTakesSizesAndTilesFromTheFile) {
  ASSERT_FALSE(engine.LoadTileSet("a.KGT", 3).IsError());
  KGTileSet* set = engine.GetTileSet(3);
  ASSERT_NE(set, nullptr);
  // A set has two ids: 3 is the caller's choice and 40 comes from the file. Both lookups must lead
  // to the same object.
  EXPECT_EQ(engine.GetTileSetInternal(40), set);
  EXPECT_EQ(set->GetNumTiles(), 12);
  EXPECT_EQ(set->GetTileWidth(), 16);
  EXPECT_EQ(set->GetNativeTileHeight(), 8);
  EXPECT_DOUBLE_EQ(set->GetHorzTileRatio(), 1.0);
  // One byte per pixel: 16 x 8 = 128.
  EXPECT_EQ(set->GetSolidityMaskSize(), 128);
  EXPECT_EQ(set->GetTile(-1), nullptr);
  EXPECT_EQ(set->GetTile(12), nullptr);
  // 0xFFFF is what an animation sequence without steps answers as its tile id, so looking it up
  // has to give null.
  EXPECT_EQ(set->GetTile(0xFFFF), nullptr);
  EXPECT_FALSE(set->GetTile(0)->IsSolid());
  EXPECT_EQ(set->GetTile(1)->GetSolidity(), 9);
  EXPECT_TRUE(set->GetTile(1)->IsSolid());
  // Loaded sets cannot be resized as virtual ones.
  set->ResizeVirtual(3);
  EXPECT_EQ(set->GetNumTiles(), 12);
  // 4 bytes x 16 = 64 per row, padded to 96 with an alignment of 48.
  EXPECT_EQ(set->GetNeededMemorySize(1), 64u * 8);
  // Each row is padded, not the total: 64 rounds up to 96, giving 768 bytes. Padding the whole 512
  // would give only 528.
  EXPECT_EQ(set->GetNeededMemorySize(48), 96u * 8);
}

TEST_F(TileSetTest, LoadFailuresNameTheirCause) {
  // This set takes both id 3 and internal id 40, which the first and the last case run into.
  ASSERT_FALSE(engine.LoadTileSet("a.KGT", 3).IsError());
  ASSERT_TRUE(test_support::WriteBytes("junk.KGT", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  const struct {
    const char* path;
    int id;
    const char* message;
  } cases[] = {
      // The id is checked before the file is looked at.
      {"missing.KGT", 3, "Tileset ID Already In Use"},
      {"missing.KGT", 4, "Could Not Open Tilset File For Peeking"},
      {"junk.KGT", 4, "Peek at Tileset Failed"},
      {"b.KGT", 4, "Tileset Already Loaded"},
  };
  for (const auto& c : cases) {
    const KGError error = engine.LoadTileSet(c.path, c.id);
    EXPECT_EQ(error.GetErrorType(), KGErrorFormatted) << c.path;
    EXPECT_EQ(MessageOf(error), c.message) << c.path;
  }
  // A failed load must not leave its id taken. Otherwise the second and third cases with id 4
  // would also have stopped at the id check.
  EXPECT_EQ(engine.GetTileSet(4), nullptr);
}

TEST_F(TileSetTest, VirtualSetsCheckIdsAndSizes) {
  ASSERT_FALSE(engine.NewVirtualTileSet(5, 60, 32, 16, 10).IsError());
  KGTileSet* set = engine.GetTileSet(5);
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->IsVirtual());
  EXPECT_EQ(set->GetNumTiles(), 10);
  // A virtual set counts its tiles but holds no tile objects, so even an index within the count
  // gives null.
  EXPECT_EQ(set->GetTile(0), nullptr);
  set->ResizeVirtual(4);
  EXPECT_EQ(set->GetNumTiles(), 4);
  // A negative count is ignored and the earlier size of 4 stays.
  set->ResizeVirtual(-1);
  EXPECT_EQ(set->GetNumTiles(), 4);
  // Each call breaks one rule: id 5 is taken, then internal id 60 is taken, then both ids are free
  // but one size is zero.
  EXPECT_EQ(MessageOf(engine.NewVirtualTileSet(5, 61, 8, 8, 1)), "Tileset ID Already In Use");
  EXPECT_EQ(MessageOf(engine.NewVirtualTileSet(6, 60, 8, 8, 1)), "Tileset Already Loaded");
  EXPECT_EQ(MessageOf(engine.NewVirtualTileSet(6, 61, 0, 8, 1)), "Failed to Create Virtual TileSet");
  EXPECT_EQ(engine.GetTileSet(6), nullptr);
}

// A collection whose back end makes no sets must not answer success.
TEST_F(TileSetTest, ABackEndWithoutSetsFailsToMakeThem) {
  // The ids, sizes and file below are all valid, so the refused allocation is the only thing that
  // can fail on either path.
  engine.failNewObjects = true;
  EXPECT_EQ(MessageOf(engine.NewVirtualTileSet(5, 60, 32, 16, 10)), "Tileset Allocation Failure");
  EXPECT_EQ(MessageOf(engine.LoadTileSet("a.KGT", 3)), "Tileset Allocation Failure");
  EXPECT_EQ(engine.GetTileSet(5), nullptr);
}

TEST_F(TileSetTest, FreeRemovesBySetId) {
  ASSERT_FALSE(engine.LoadTileSet("a.KGT", 3).IsError());
  // Freeing goes by the caller's id. 40 is the internal one, so the call fails and set 3 stays
  // loaded.
  EXPECT_EQ(MessageOf(engine.FreeTileSet(40)), "Couldn't Free Tileset");
  EXPECT_FALSE(engine.FreeTileSet(3).IsError());
  EXPECT_EQ(engine.GetTileSet(3), nullptr);
  // This load needs both id 3 and internal id 40, so it proves that freeing released the two of
  // them.
  EXPECT_FALSE(engine.LoadTileSet("b.KGT", 3).IsError());
}

TEST(TileMask, ExpandsMostSignificantBitFirst) {
  // 10 x 4 pixels, 2 bytes a row: pixels 8 and 9 come from the second byte.
  const std::uint8_t bits[] = {0x80, 0x40, 0x01, 0x80, 0x00, 0x00, 0xFF, 0xC0};
  KGTile tile(4, bits, 2, 10, 4);
  const std::uint8_t* mask = tile.GetSolidityMask();
  ASSERT_NE(mask, nullptr);
  // Row 0 is 0x80, 0x40: the top bit of the first byte is pixel 0, and the second bit of the next
  // byte is pixel 8 + 1 = 9. The low six bits of each second byte lie beyond the width of 10. The
  // expanded mask has one byte per pixel and no row padding, hence y * 10 + x.
  const int expected[4][10] = {{1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                               {0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
                               {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                               {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 10; ++x) EXPECT_EQ(mask[y * 10 + x], expected[y][x]) << x << "," << y;
  }
  EXPECT_TRUE(tile.IsSolid());
  EXPECT_EQ(tile.GetSolidity(), 4);
  tile.SetSolidity(2);
  EXPECT_TRUE(tile.IsSolid());
  const std::uint8_t clear[] = {0, 0};
  // A mask without a single set bit makes the tile not solid, although the first argument is
  // nonzero.
  tile.SetSolidityMask(1, clear, 1, 8, 2);
  EXPECT_FALSE(tile.IsSolid());
  tile.SetSolidityMask(1, nullptr, 1, 8, 2);
  EXPECT_EQ(tile.GetSolidityMask(), nullptr);
}

class TileAnimationTest : public TileSetTest {
 protected:
  void SetUp() override {
    TileSetTest::SetUp();
    ASSERT_FALSE(engine.LoadTileSet("a.KGT", 3).IsError());
    set = engine.GetTileSet(3);
  }
  // Borrowed from the engine and not deleted here.
  KGTileSet* set = nullptr;
};

TEST_F(TileAnimationTest, StepsCoverTheirDurationAndTheBoundary) {
  KGTileAnimSequence* sequence = set->AddAnimSequence();
  sequence->Add(KGTileAnimTile(5, 100));
  sequence->Add(KGTileAnimTile(6, 50));
  EXPECT_EQ(sequence->GetTotalDuration(), 150u);
  const struct {
    std::uint32_t time;
    // The time wraps at the total of 150 and a step includes its end: 100 is still tile 5 and 101
    // is tile 6. 150 wraps to 0, 250 to 100 and 251 to 101.
    int tile;
  } cases[] = {{0, 5}, {100, 5}, {101, 6}, {149, 6}, {150, 5}, {250, 5}, {251, 6}};
  for (const auto& c : cases) EXPECT_EQ(sequence->GetTileID(c.time), c.tile) << c.time;
  EXPECT_EQ(set->GetTile(5)->GetAnimSequence(), sequence);
  // Only the tile of the first step is linked to the sequence. Tile 6 appears in it but does not
  // animate by itself.
  EXPECT_EQ(set->GetTile(6)->GetAnimSequence(), nullptr);
  EXPECT_EQ(sequence->GetTile(120), set->GetTile(6));
}

TEST_F(TileAnimationTest, UnusableStepsAreIgnored) {
  KGTileAnimSequence* first = set->AddAnimSequence();
  first->Add(KGTileAnimTile(2, 10));
  KGTileAnimSequence* second = set->AddAnimSequence();
  // Without steps there is no duration to wrap the time by, so the answer is the "no tile" id.
  EXPECT_EQ(second->GetTileID(7), 0xFFFF);
  second->Add(KGTileAnimTile(3, 0));
  // The set has tiles 0 to 11, so 12 is out of range; the step before it is dropped for its zero
  // duration.
  second->Add(KGTileAnimTile(12, 10));
  // Tile 2 already starts the first sequence, so tile 4 becomes the first.
  second->Add(KGTileAnimTile(2, 10));
  EXPECT_EQ(second->GetNumSteps(), 0);
  second->Add(KGTileAnimTile(4, 10));
  // Tile 2 is accepted now because it is a later step, which makes no link. Its own link to the
  // first sequence stays as it was.
  second->Add(KGTileAnimTile(2, 10));
  EXPECT_EQ(second->GetNumSteps(), 2);
  EXPECT_EQ(set->GetTile(4)->GetAnimSequence(), second);
  EXPECT_EQ(set->GetTile(2)->GetAnimSequence(), first);
}

}  // namespace
