// Tests of the level document: ".KGL" round trips and refusals, peeking at
// the tile sets a file needs, cell access and the row summary, resizing.
#include "engine/files/KLevel.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/files/KHuffman.h"
#include "stream_test_files.h"

namespace {

using stream_test::Bytes;
using stream_test::File;

// The upper 16 bits of a cell are the tile ID and the lower 16 its settings, so this is ID 0xFFFF,
// meaning no tile, with settings 0.
constexpr unsigned int kNoTile = 0xFFFF0000u;

// Defaults form a valid 2 x 2 layer. Cells run row by row: 0x00030000 is index 2, so column 0 of
// row 1, and holds tile 3, the last one of the 4-tile set 1.
struct RawLayer {
  std::uint32_t width = 2;
  std::uint32_t height = 2;
  std::uint32_t tileSet = 1;
  // The low bits of the first word count the words that follow it, so {0} is a complete block and
  // {3, 1, 2, 3} carries three more.
  std::vector<std::uint32_t> settings = {0};
  std::vector<std::uint32_t> cells = {0x00000001, kNoTile, 0x00030000, kNoTile};
};

// The defaults make a level that Read accepts, so a case that changes one field is refused for
// that field alone.
struct RawLevel {
  std::uint32_t signature = KLevel::Signature;
  std::uint32_t version = 0;
  std::int32_t primary = 0;
  std::uint32_t viewColumn = 0;
  std::uint32_t viewRow = 0;
  std::vector<RawLayer> layers = {RawLayer()};
};

// Writes a ".KGL" file field by field, the body through our own coder.
bool WriteRawLevel(FILE* file, RawLevel level) {
  // Eight words make a 32-byte header. The fixed 42 is the level ID and 3 the initial view type,
  // which ReadsARawFile checks; the layer count comes last.
  for (std::uint32_t word : {level.signature, level.version, 42u, static_cast<std::uint32_t>(level.primary), 3u,
                             level.viewColumn, level.viewRow, static_cast<std::uint32_t>(level.layers.size())}) {
    if (std::fwrite(&word, 4, 1, file) != 1) return false;
  }
  for (const RawLayer& layer : level.layers) {
    // Nine fixed words precede the settings: size, tile set, scroll types 1 and 2, relative offset
    // (5, -3), constant scroll (7, 9). PeekRefusesBadHeadersAndLayers relies on this count.
    std::vector<std::uint32_t> record = {layer.width, layer.height, layer.tileSet, 1, 2, 5, static_cast<std::uint32_t>(-3),
                                         7, 9};
    record.insert(record.end(), layer.settings.begin(), layer.settings.end());
    if (std::fwrite(record.data(), 4, record.size(), file) != record.size()) return false;
  }
  // Without layers there is nothing to encode, so the file ends after its header and the "no
  // layers" case still gets written.
  if (level.layers.empty()) return true;
  KHuffman coder(KHuffmanBlockSize1);
  coder.UseFile(file);
  // All layer records come first, then one body shared by the layers: each map is queued in layer
  // order and a single EncodeData call writes them.
  for (RawLayer& layer : level.layers) {
    coder.UseData(reinterpret_cast<char*>(layer.cells.data()), static_cast<int>(layer.cells.size() * 4),
                  static_cast<int>(layer.cells.size() * 4));
  }
  return coder.EncodeData();
}

class LevelTest : public stream_test::TempFolderTest {
 protected:
  // A level knowing tile sets 1 (4 tiles), 2 (10 tiles) and 7 (1 tile).
  static void RegisterTileSets(KLevel& level) {
    level.AddTileSet(KTileSetInfo(1, 4));
    level.AddTileSet(KTileSetInfo(2, 10));
    level.AddTileSet(KTileSetInfo(7, 1));
  }

  // The tile sets have to be registered before Read, because it refuses layers whose tile set the
  // level does not know.
  bool ReadLevel(const Bytes& bytes, KLevel& level) {
    RegisterTileSets(level);
    File file = OpenBytes(bytes);
    return level.Read(file.get());
  }

  Bytes RawBytes(const RawLevel& raw) {
    Bytes bytes;
    EXPECT_TRUE(WriteFile([&](FILE* file) { return WriteRawLevel(file, raw); }, bytes));
    return bytes;
  }

  Bytes Written(KLevel& level) {
    Bytes bytes;
    EXPECT_TRUE(WriteFile([&](FILE* file) { return level.Write(file); }, bytes));
    return bytes;
  }
};

TEST_F(LevelTest, ReadsARawFile) {
  KLevel level;
  ASSERT_TRUE(ReadLevel(RawBytes(RawLevel()), level));
  EXPECT_EQ(level.GetHeader()->GetID(), 42);
  EXPECT_EQ(level.GetHeader()->GetInitialViewType(), 3);
  KLayer* layer = level.GetLayers()->GetLayer(0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetTile(0, 0), 0x00000001u);
  EXPECT_EQ(layer->GetTileID(0, 1), 3);
  EXPECT_EQ(layer->GetScrollTypeY(), 2);
  EXPECT_EQ(layer->GetRelativeOffset(), KPoint(5.0f, -3.0f));
  EXPECT_TRUE(level.IsInitialized());
  EXPECT_TRUE(layer->IsInitialized());
}

// Each case breaks one field of the default level, whose only layer is 2 x 2 with tile set 1. A
// refused level must also stay uninitialized.
TEST_F(LevelTest, RefusesBadFiles) {
  const struct {
    const char* name;
    std::function<void(RawLevel&)> change;
  } cases[] = {
      {"wrong signature", [](RawLevel& l) { l.signature = 0xFEDCBA00u; }},
      {"version 1", [](RawLevel& l) { l.version = 1; }},
      {"no layers", [](RawLevel& l) { l.layers.clear(); }},
      {"primary layer equal to the count", [](RawLevel& l) { l.primary = 1; }},
      {"negative primary layer", [](RawLevel& l) { l.primary = -1; }},
      {"view column outside the primary layer", [](RawLevel& l) { l.viewColumn = 2; }},
      {"view row outside the primary layer", [](RawLevel& l) { l.viewRow = 2; }},
      {"unregistered tile set", [](RawLevel& l) { l.layers[0].tileSet = 3; }},
      {"tile ID equal to the tile count", [](RawLevel& l) { l.layers[0].cells[1] = 0x00040000; }},
      {"zero width", [](RawLevel& l) { l.layers[0].width = 0; }},
      {"map size overflowing", [](RawLevel& l) { l.layers[0].width = l.layers[0].height = 0x10000; }},
      {"map larger than the body", [](RawLevel& l) { l.layers[0].height = 3; }},
  };
  for (const auto& c : cases) {
    RawLevel raw;
    c.change(raw);
    KLevel level;
    EXPECT_FALSE(ReadLevel(RawBytes(raw), level)) << c.name;
    EXPECT_FALSE(level.IsInitialized()) << c.name;
  }
}

TEST_F(LevelTest, RefusesTruncatedFiles) {
  const Bytes whole = RawBytes(RawLevel());
  // The header takes 32 bytes and the record 40, so steps of 5 cut inside header, record and body,
  // often in the middle of a word. The bound keeps the whole file out.
  for (std::size_t length = 0; length < whole.size(); length += 5) {
    KLevel level;
    EXPECT_FALSE(ReadLevel(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)), level)) << length;
  }
}

TEST_F(LevelTest, MultiLayerLevelSurvivesARoundTrip) {
  KLevel level;
  RegisterTileSets(level);
  ASSERT_TRUE(level.New(5, 2, 9, 4, 1));
  KLayers* layers = level.GetLayers();
  // Layer 1 gets another size, tile set and scroll setup than layer 0, so data that ends up in the
  // wrong layer shows. The fractions are there for the truncation checks below.
  ASSERT_TRUE(layers->Add(1, 3, 6, 1, KLayerScrollType{3}, KLayerScrollType{4}, KPoint(2.75f, -1.5f),
                          KPoint(-7.9f, 1000.2f)));
  KLayer* first = layers->GetLayer(0);
  KLayer* second = layers->GetLayer(1);
  // Every fifth cell gets tile 0 or 5, both inside the 10-tile set 2, with its own index as
  // settings. For i = 35 that is column 8, row 3, value 0x00050023.
  for (unsigned int i = 0; i < 9 * 4; i += 5) first->SetTile(i % 9, i / 9, (i % 10) << 16 | i);
  second->SetTileID(2, 5, 3);
  // The low bits count the two words after the first, and the 0xAC00 bits must survive beside that
  // count. The array is handed to the layer; the test does not delete it.
  second->SetSettings(new unsigned int[3]{2 | 0xAC00, 11, 12});
  ASSERT_TRUE(level.GetHeader()->ChangeInitialView(8, 3));

  Bytes bytes = Written(level);
  // A word after the level shows where Read stops: the next fread must return exactly this word,
  // so Read may not consume bytes beyond its own body.
  stream_test::AppendWord(bytes, 0xCAFEF00D);
  KLevel copy;
  RegisterTileSets(copy);
  File file = OpenBytes(bytes);
  ASSERT_TRUE(copy.Read(file.get()));
  std::uint32_t trailer = 0;
  ASSERT_EQ(std::fread(&trailer, 4, 1, file.get()), 1u);
  EXPECT_EQ(trailer, 0xCAFEF00Du);

  ASSERT_EQ(copy.GetLayers()->GetNumLayers(), 2);
  EXPECT_EQ(copy.GetHeader()->GetInitialViewX(), 8u);
  for (int l = 0; l < 2; ++l) {
    const KLayer* a = layers->GetLayer(l);
    const KLayer* b = copy.GetLayers()->GetLayer(l);
    ASSERT_EQ(b->GetWidth(), a->GetWidth());
    ASSERT_EQ(b->GetHeight(), a->GetHeight());
    EXPECT_EQ(Bytes(reinterpret_cast<const std::uint8_t*>(b->GetTileMap()),
                    reinterpret_cast<const std::uint8_t*>(b->GetTileMap() + b->GetWidth() * b->GetHeight())),
              Bytes(reinterpret_cast<const std::uint8_t*>(a->GetTileMap()),
                    reinterpret_cast<const std::uint8_t*>(a->GetTileMap() + a->GetWidth() * a->GetHeight())));
    // Row summaries are compared as well, since the copy has to rebuild them from the cells it
    // read.
    for (unsigned int row = 0; row < a->GetHeight(); ++row) {
      EXPECT_EQ(b->GetRowInfo(row)->empty, a->GetRowInfo(row)->empty);
      EXPECT_EQ(b->GetRowInfo(row)->lastColumn, a->GetRowInfo(row)->lastColumn);
    }
  }
  const KLayer* read = copy.GetLayers()->GetLayer(1);
  // Offsets are stored as whole numbers, cut toward zero: -1.5 becomes -1 and -7.9 becomes -7,
  // where rounding down would give -2 and -8.
  EXPECT_EQ(read->GetRelativeOffset(), KPoint(2.0f, -1.0f));
  EXPECT_EQ(read->GetConstantScroll(), KPoint(-7.0f, 1000.0f));
  EXPECT_EQ(read->GetScrollTypeX(), 3);
  EXPECT_EQ(read->GetSettings()[0], 2u | 0xAC00u);
  EXPECT_EQ(read->GetSettings()[2], 12u);
  // Writing the copy must give the same bytes again, less the four of the trailer.
  EXPECT_EQ(Written(copy), Bytes(bytes.begin(), bytes.end() - 4));
}

TEST_F(LevelTest, WriteRefusesTileIDsBeyondTheTileSet) {
  KLevel level;
  RegisterTileSets(level);
  ASSERT_TRUE(level.New(5, 2, 3, 3, 1));
  ASSERT_TRUE(level.GetLayers()->GetLayer(0)->SetTileID(1, 1, 9));
  // Tile 9 was valid while set 2 had 10 tiles. Shrinking the set to 5 leaves the cell in place, so
  // Write has to check IDs against the current count.
  ASSERT_TRUE(level.UpdateTileSet(KTileSetInfo(2, 5)));
  Bytes bytes;
  EXPECT_FALSE(WriteFile([&](FILE* file) { return level.Write(file); }, bytes));
}

TEST_F(LevelTest, PeekListsEachNeededTileSetOnce) {
  RawLevel raw;
  raw.layers = {RawLayer(), RawLayer(), RawLayer()};
  raw.layers[0].tileSet = 7;
  raw.layers[1].tileSet = 2;
  // Three extra settings words make this record longer than its neighbours; the peek must step
  // over them to find the third layer's record.
  raw.layers[1].settings = {3, 1, 2, 3};
  raw.layers[2].tileSet = 7;
  for (RawLayer& layer : raw.layers) {
    // Set 7 has only tile 0, so the default tile 3 would make the full Read at the end refuse the
    // level.
    layer.cells.assign(4, kNoTile);
    layer.cells[0] = 0;
  }
  File file = OpenBytes(RawBytes(raw));
  // The caller owns the returned list. Sets 7, 2, 7 give 7, 2: order of first use, without
  // repeats.
  std::unique_ptr<KTVector<int>> ids(KLevel::PeekAtNeededTileSetIDs(file.get()));
  ASSERT_NE(ids, nullptr);
  ASSERT_EQ(ids->NumItems(), 2);
  EXPECT_EQ(ids->Get(0), 7);
  EXPECT_EQ(ids->Get(1), 2);
  KLevel level;
  RegisterTileSets(level);
  // The peek moves the file position, and Read starts from wherever the file stands.
  std::rewind(file.get());
  EXPECT_TRUE(level.Read(file.get())) << "the peek knows the record layout";
}

TEST_F(LevelTest, PeekRefusesBadHeadersAndLayers) {
  const std::function<void(RawLevel&)> changes[] = {
      [](RawLevel& l) { l.version = 1; },
      [](RawLevel& l) { l.layers.clear(); },
      [](RawLevel& l) { l.layers[0].height = 0; },
      [](RawLevel& l) { l.layers[0].tileSet = 0x80000000u; },
      [](RawLevel& l) { l.layers[0].settings = {5, 1}; },
  };
  for (const auto& change : changes) {
    RawLevel raw;
    change(raw);
    const Bytes bytes = RawBytes(raw);
    // The file is cut right after the first record. Otherwise, for settings {5, 1}, body bytes
    // could pass for the four missing words. That record ends at 32 + 4 x 11 = 76.
    const std::size_t recordEnd = raw.layers.empty() ? 32 : 32 + 4 * (9 + raw.layers[0].settings.size());
    File file = OpenBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(std::min(recordEnd, bytes.size()))));
    EXPECT_EQ(KLevel::PeekAtNeededTileSetIDs(file.get()), nullptr);
  }
}

class LayerTest : public ::testing::Test {
 protected:
  // The layer is 8 columns by 4 rows and uses set 1 with 20 tiles. The level owns it; layer_ only
  // points into the level.
  void SetUp() override {
    level_.AddTileSet(KTileSetInfo(1, 20));
    level_.AddTileSet(KTileSetInfo(2, 3));
    ASSERT_TRUE(level_.New(1, 1, 8, 4, 1));
    layer_ = level_.GetLayers()->GetLayer(0);
  }

  // Fills the layer with the tile ID column + 10 x row.
  void Number() {
    for (unsigned int row = 0; row < layer_->GetHeight(); ++row) {
      for (unsigned int column = 0; column < layer_->GetWidth(); ++column) {
        // IDs wrap at 20 to stay inside the set: column 7 of row 3 gives 37 % 20 = 17. Rows 2 and
        // 3 therefore repeat the IDs of rows 0 and 1.
        ASSERT_TRUE(layer_->SetTileID(column, row, static_cast<unsigned short>(column + 10 * row) % 20));
      }
    }
  }

  KLevel level_;
  KLayer* layer_ = nullptr;
};

TEST_F(LayerTest, NewLayersHoldNoTiles) {
  EXPECT_EQ(layer_->GetTile(7, 3), kNoTile);
  EXPECT_EQ(layer_->GetSettings()[0], 0u);
  const KLayerRowInfo* info = layer_->GetRowInfo(2);
  ASSERT_NE(info, nullptr);
  // An empty row still reports the full span, columns 0 to 7, so callers must look at the empty
  // flag first.
  EXPECT_TRUE(info->empty);
  EXPECT_EQ(info->firstColumn, 0u);
  EXPECT_EQ(info->lastColumn, 7u);
  EXPECT_EQ(layer_->GetRowInfo(4), nullptr);
}

TEST_F(LayerTest, RowInfoSpansTheTilesOfARow) {
  ASSERT_TRUE(layer_->SetTileID(0, 1, 4));
  ASSERT_TRUE(layer_->SetTile(7, 1, 0x00020006));
  ASSERT_TRUE(layer_->SetTileID(3, 2, 1));
  EXPECT_FALSE(layer_->GetRowInfo(1)->empty);
  EXPECT_EQ(layer_->GetRowInfo(1)->firstColumn, 0u);
  EXPECT_EQ(layer_->GetRowInfo(1)->lastColumn, 7u);
  EXPECT_EQ(layer_->GetRowInfo(2)->firstColumn, 3u);
  EXPECT_EQ(layer_->GetRowInfo(2)->lastColumn, 3u);
  // 0xFFFF passes the range check because it erases the tile; with its only tile gone, the row
  // counts as empty again.
  ASSERT_TRUE(layer_->SetTileID(3, 2, 0xFFFF));
  EXPECT_TRUE(layer_->GetRowInfo(2)->empty);
}

TEST_F(LayerTest, TileIDsMustFitTheTileSet) {
  EXPECT_FALSE(layer_->SetTileID(0, 0, 20));
  EXPECT_FALSE(layer_->SetTile(0, 0, 20u << 16));
  EXPECT_TRUE(layer_->SetTileID(0, 0, 19));
  EXPECT_FALSE(layer_->SetTileID(8, 0, 1));
  // Reads outside the map return all ones, which for a tile ID is the same as no tile.
  EXPECT_EQ(layer_->GetTileID(8, 0), 0xFFFF);
  EXPECT_EQ(layer_->GetTileSettings(0, 4), 0xFFFF);
}

TEST_F(LayerTest, SettingsFlagsAreTheLowBits) {
  ASSERT_TRUE(layer_->SetTileID(2, 2, 5));
  ASSERT_TRUE(layer_->SetTileSettingsFlag(2, 2, KTileSettingsFlagType{3}, true));
  ASSERT_TRUE(layer_->FlipTileSettingsFlag(2, 2, KTileSettingsFlagType{15}));
  // Tile 5 in the upper half, flag 3 as 0x0008 and flag 15 as 0x8000 add up to 0x00058008.
  EXPECT_EQ(layer_->GetTile(2, 2), 0x00058008u);
  EXPECT_TRUE(layer_->GetTileSettingsFlag(2, 2, KTileSettingsFlagType{3}));
  EXPECT_FALSE(layer_->GetTileSettingsFlag(2, 2, KTileSettingsFlagType{4}));
  EXPECT_TRUE(layer_->GetTileSettingsFlag(9, 9, KTileSettingsFlagType{3})) << "outside reads as all ones";
  EXPECT_FALSE(layer_->SetTileSettingsFlag(2, 2, KTileSettingsFlagType{16}, true)) << "bit 16 is the tile ID";
  ASSERT_TRUE(layer_->SetTileSettings(2, 2, 0x1234));
  EXPECT_EQ(layer_->GetTile(2, 2), 0x00051234u);
}

TEST_F(LayerTest, ChangingTheTileSetClearsTilesBeyondItAndTheirRows) {
  ASSERT_TRUE(layer_->SetTile(5, 0, 0x000A0002));
  ASSERT_TRUE(layer_->SetTileID(1, 1, 2));
  ASSERT_TRUE(layer_->ChangeTileSetID(2));
  // Set 2 has 3 tiles, so tile 10 is replaced by 0xFFFF while its settings, 2, stay. Tile 2 still
  // fits and is kept.
  EXPECT_EQ(layer_->GetTile(5, 0), 0xFFFF0002u);
  EXPECT_EQ(layer_->GetTileID(1, 1), 2);
  EXPECT_TRUE(layer_->GetRowInfo(0)->empty);
  // Set 5 is not registered.
  EXPECT_FALSE(layer_->ChangeTileSetID(5));
}

TEST_F(LayerTest, GrowingAddsEmptyCells) {
  level_.AddTileSet(KTileSetInfo(9, 100));
  ASSERT_TRUE(level_.GetLayers()->Add(1, 4, 3, 9, {}, {}, {}, {}));
  layer_ = level_.GetLayers()->GetLayer(1);
  Number();
  ASSERT_TRUE(layer_->ChangeDimensions(4, 5));
  EXPECT_EQ(layer_->GetTileID(3, 2), 3);
  EXPECT_EQ(layer_->GetTileID(2, 1), 12);
  // Cells added by growing have all bits set, settings included, unlike the cells of a new layer,
  // which are 0xFFFF0000.
  for (unsigned int column = 0; column < 4; ++column) EXPECT_EQ(layer_->GetTile(column, 4), 0xFFFFFFFFu);
  EXPECT_TRUE(layer_->GetRowInfo(3)->empty);
  EXPECT_FALSE(layer_->GetRowInfo(2)->empty);
  ASSERT_TRUE(layer_->ChangeDimensions(2, 2));
  EXPECT_EQ(layer_->GetTileID(1, 1), 11);
  EXPECT_EQ(layer_->GetRowInfo(1)->lastColumn, 1u);
  // Asking for the size the layer already has counts as a failure.
  EXPECT_FALSE(layer_->ChangeDimensions(2, 2));
}

TEST_F(LayerTest, InsertingCopiesTheRowOrColumnAtThePlace) {
  Number();
  // Row 4 is one past the end of a 4-row layer. It is allowed as the place to append, and the last
  // row is copied: column 5 of row 3 holds 35 % 20 = 15.
  ASSERT_TRUE(layer_->InsertRow(4, 2));
  ASSERT_EQ(layer_->GetHeight(), 6u);
  EXPECT_EQ(layer_->GetTileID(5, 4), 15);
  EXPECT_EQ(layer_->GetTileID(5, 5), 15);
  ASSERT_TRUE(layer_->InsertRow(1, 1));
  EXPECT_EQ(layer_->GetTileID(2, 1), 12);
  EXPECT_EQ(layer_->GetTileID(2, 2), 12);
  // Old row 2 has moved down to row 3, where column 2 holds 22 % 20 = 2.
  EXPECT_EQ(layer_->GetTileID(2, 3), 2);
  ASSERT_TRUE(layer_->InsertCol(0, 1));
  ASSERT_EQ(layer_->GetWidth(), 9u);
  EXPECT_EQ(layer_->GetTileID(0, 0), 0);
  EXPECT_EQ(layer_->GetTileID(1, 0), 0);
  EXPECT_EQ(layer_->GetTileID(8, 0), 7);
  EXPECT_EQ(layer_->GetRowInfo(6)->lastColumn, 8u);
  // The layer now has 7 rows, so 7 is the last valid place and 8 is refused; so is a count of 0.
  EXPECT_FALSE(layer_->InsertRow(8, 1));
  EXPECT_FALSE(layer_->InsertCol(0, 0));
}

TEST_F(LayerTest, DeletingCutsTheRangeButNeverEveryCell) {
  Number();
  // The arguments are a start and a count: rows 1 and 2 go, and old row 3 becomes row 1.
  ASSERT_TRUE(layer_->DeleteRow(1, 2));
  ASSERT_EQ(layer_->GetHeight(), 2u);
  EXPECT_EQ(layer_->GetTileID(4, 1), 14);
  // Seven of eight columns go and old column 7 remains, so column 0 of row 1 reads 17.
  ASSERT_TRUE(layer_->DeleteCol(0, 7));
  ASSERT_EQ(layer_->GetWidth(), 1u);
  EXPECT_EQ(layer_->GetTileID(0, 1), 17);
  EXPECT_EQ(layer_->GetRowInfo(1)->lastColumn, 0u);
  EXPECT_FALSE(layer_->DeleteCol(0, 1));
  EXPECT_FALSE(layer_->DeleteRow(0, 2));
  // Two rows from row 1 would run past the end of the 2-row layer.
  EXPECT_FALSE(layer_->DeleteRow(1, 2));
}

TEST_F(LayerTest, CopiedLayersOwnTheirCells) {
  Number();
  layer_->SetSettings(new unsigned int[2]{1, 77});
  KLayers* layers = level_.GetLayers();
  ASSERT_TRUE(layers->Copy(0, 1));
  KLayer* copy = layers->GetLayer(1);
  ASSERT_NE(copy, layer_);
  ASSERT_TRUE(copy->SetTileID(0, 0, 5));
  EXPECT_EQ(layer_->GetTileID(0, 0), 0);
  EXPECT_EQ(copy->GetTileID(7, 3), 17);
  EXPECT_EQ(copy->GetSettings()[1], 77u);
  EXPECT_NE(copy->GetSettings(), layer_->GetSettings());
  ASSERT_TRUE(layers->Move(1, 0));
  // Move changes the order of the layer objects without replacing them, so pointers to them stay
  // usable.
  EXPECT_EQ(layers->GetLayer(0), copy);
}

// The view position must be a cell of the primary layer, so (7, 3) is the last one accepted on 8 x
// 4. With a single layer, index 1 cannot be primary.
TEST_F(LayerTest, HeaderChecksAgainstThePrimaryLayer) {
  KLevelHeader* header = level_.GetHeader();
  EXPECT_FALSE(header->ChangePrimaryLayer(1));
  EXPECT_FALSE(header->ChangeInitialView(8, 0));
  EXPECT_TRUE(header->ChangeInitialView(7, 3));
  EXPECT_FALSE(header->ChangeID(-1));
}

TEST(Level, NewNeedsARegisteredTileSetAndASize) {
  KLevel unregistered;
  EXPECT_FALSE(unregistered.New(1, 4, 2, 2, 1));
  KLevel level;
  level.AddTileSet(KTileSetInfo(4, 2));
  EXPECT_FALSE(level.New(1, 4, 0, 2, 1));
  // An ID can be registered once; a second entry is refused even with another tile count.
  EXPECT_FALSE(level.AddTileSet(KTileSetInfo(4, 9)));
  EXPECT_TRUE(level.RemoveTileSet(4));
  EXPECT_FALSE(level.RemoveTileSet(4));
  EXPECT_EQ(level.GetTileSet(4), nullptr);
}

// The constructor cannot report failure, so bad values become ID -1 and 0 tiles, whereas a refused
// setter keeps the old value.
TEST(TileSetInfo, KeepsOnlyValidValues) {
  const KTileSetInfo bad(-5, 0);
  EXPECT_EQ(bad.GetID(), -1);
  EXPECT_EQ(bad.GetNumTiles(), 0);
  KTileSetInfo info(3, 8);
  EXPECT_FALSE(info.SetNumTiles(0));
  EXPECT_EQ(info.GetNumTiles(), 8);
}

}  // namespace
