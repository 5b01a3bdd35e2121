// Tests of the tile-set document: ".KGT" round trips and refusals, the
// predefined solidity masks, palette merging, editing and the tile ripper.
#include "engine/files/TSClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/files/KHuffman.h"
#include "stream_test_files.h"

namespace {

using stream_test::Bytes;
using stream_test::File;

// The defaults describe a valid 8-bit set, so a test changes just the field it is about. Solidity
// holds one number per tile, and each animation frame is a pair of tile index and delay.
struct RawTileSet {
  std::uint32_t signature = TSHeaderClass::Signature;
  std::int32_t version = 3;
  std::int32_t id = 12;
  std::vector<std::int32_t> levels = {4, 9};
  std::int32_t depth = 8;
  std::int32_t paletteSize = 16;
  std::int32_t transparent = 15;
  std::int32_t width = 4;
  std::int32_t height = 5;
  std::int32_t tiles = 2;
  std::vector<std::uint8_t> solidity = {1, 0};
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> animations = {{{0, 3}, {1, 5}}};
};

// Writes the four bytes in the machine's own order, as the tests expect to find them at fixed
// offsets.
bool PutInt(FILE* file, std::int32_t value) { return std::fwrite(&value, 4, 1, file) == 1; }

// A ".KGT" file field by field, the body through our own coder.
bool WriteRawTileSet(FILE* file, const RawTileSet& raw) {
  // The order of these calls is the file layout: signature, version, ID, level count, levels,
  // depth, palette size, transparent value, width, height, tile count. Each write depends on the
  // ones before, so nothing follows a failed one.
  bool ok = PutInt(file, static_cast<std::int32_t>(raw.signature)) && PutInt(file, raw.version) &&
            PutInt(file, raw.id) && PutInt(file, static_cast<std::int32_t>(raw.levels.size()));
  for (std::int32_t level : raw.levels) ok = ok && PutInt(file, level);
  ok = ok && PutInt(file, raw.depth);
  // A 24-bit file has no palette size field, so every later field moves forward by four bytes.
  if (raw.depth == 8) ok = ok && PutInt(file, raw.paletteSize);
  ok = ok && PutInt(file, raw.transparent) && PutInt(file, raw.width) && PutInt(file, raw.height) &&
       PutInt(file, raw.tiles);
  if (!ok) return false;
  std::vector<Bytes> items;
  // The body starts with the palette, three bytes per entry, followed by graphic and alpha for
  // each tile in turn and one block with all solidity numbers.
  if (raw.depth == 8) items.emplace_back(static_cast<std::size_t>(raw.paletteSize) * 3, 7);
  // A negative tile count counts as zero here, so the header can carry it while the body stays
  // empty.
  for (int t = 0; t < std::max(raw.tiles, 0); ++t) {
    Bytes graphic(static_cast<std::size_t>(raw.depth / 8 * raw.width * raw.height));
    // The pattern tells both position and tile apart: byte 4 of tile 1 is 4 * 3 + 1 = 13.
    for (std::size_t i = 0; i < graphic.size(); ++i) graphic[i] = static_cast<std::uint8_t>(i * 3 + t);
    items.push_back(graphic);
    items.emplace_back(static_cast<std::size_t>(raw.width * raw.height), static_cast<std::uint8_t>(t * 40));
  }
  items.emplace_back(raw.solidity.begin(), raw.solidity.end());
  KHuffman coder(KHuffmanBlockSize1);
  coder.UseFile(file);
  for (Bytes& item : items) {
    // The coder is handed pointers into items. The list is complete before the first of these
    // calls and is left alone until EncodeData has run, so the buffers stay where they are.
    coder.UseData(reinterpret_cast<char*>(item.data()), static_cast<int>(item.size()), static_cast<int>(item.size()));
  }
  // The animation list follows the coded body as plain integers: the number of animations, then
  // for each one its frame count and its frames.
  if (!coder.EncodeData() || !PutInt(file, static_cast<std::int32_t>(raw.animations.size()))) return false;
  for (const auto& animation : raw.animations) {
    ok = ok && PutInt(file, static_cast<std::int32_t>(animation.size()));
    for (const auto& [tile, delay] : animation) ok = ok && PutInt(file, tile) && PutInt(file, delay);
  }
  return ok;
}

class TileSetTest : public stream_test::TempFolderTest {
 protected:
  // Meant for records the writer can complete; a failed write is reported as a test failure. The
  // refusal test calls WriteFile directly because some of its records can't be written in full.
  Bytes RawBytes(const RawTileSet& raw) {
    Bytes bytes;
    EXPECT_TRUE(WriteFile([&](FILE* file) { return WriteRawTileSet(file, raw); }, bytes));
    return bytes;
  }

  bool Read(const Bytes& bytes, TSClass& set) {
    File file = OpenBytes(bytes);
    return set.ReadTileSet(file.get());
  }

  bool Save(TSClass& set, Bytes& bytes) {
    return WriteFile([&](FILE* file) { return set.SaveTileSet(file); }, bytes);
  }
};

TEST_F(TileSetTest, ReadsARawFile) {
  TSClass set;
  ASSERT_TRUE(Read(RawBytes(RawTileSet()), set));
  const TSHeaderClass* header = set.GetHeader();
  EXPECT_EQ(header->GetID(), 12);
  EXPECT_EQ(header->GetBoundLevelID(1), 9);
  EXPECT_EQ(header->GetPaletteSize(), 16);
  ASSERT_EQ(set.GetTiles()->GetNumTiles(), 2);
  const TSTileClass* tile = set.GetTiles()->GetTile(1);
  EXPECT_EQ(tile->GetGraphicData()[4], 13);
  EXPECT_EQ(tile->GetAlphaMask()[0], 40);
  EXPECT_EQ(set.GetTiles()->GetTile(0)->GetSolidity(), 1);
  // A tile 4 pixels wide has one mask byte per row, so byte 4 is the fifth and last row. It is
  // 0xFF, not 0xF0, because the full mask sets the unused bits too.
  EXPECT_EQ(set.GetTiles()->GetTile(0)->GetSolidityMask()[4], 0xFF);
  ASSERT_EQ(set.GetAnimSets()->GetNumSets(), 1);
  EXPECT_EQ(set.GetAnimSets()->GetSet(0)->GetAnimTile(1)->GetDelay(), 5);
  EXPECT_TRUE(set.IsInitialized());
}

TEST_F(TileSetTest, RefusesBadFiles) {
  const struct {
    const char* name;
    std::function<void(RawTileSet&)> change;
  } cases[] = {
      {"wrong signature", [](RawTileSet& r) { r.signature = 0xFEDCBA01u; }},
      {"negative version", [](RawTileSet& r) { r.version = -1; }},
      {"negative ID", [](RawTileSet& r) { r.id = -2; }},
      {"negative level ID", [](RawTileSet& r) { r.levels[1] = -1; }},
      {"depth 16", [](RawTileSet& r) { r.depth = 16; }},
      {"palette size 0",
       [](RawTileSet& r) {
         r.paletteSize = 0;
         r.transparent = 0;
       }},
      {"palette size 257", [](RawTileSet& r) { r.paletteSize = 257; }},
      {"transparent index equal to the palette size", [](RawTileSet& r) { r.transparent = 16; }},
      {"24-bit transparent colour above 0xFFFFFF",
       [](RawTileSet& r) {
         // A 24-bit set takes a colour as its transparent value, and 0x1000000 is the first number
         // above the largest colour.
         r.depth = 24;
         r.transparent = 0x1000000;
       }},
      {"tile width 3", [](RawTileSet& r) { r.width = 3; }},
      {"tile height beyond the limit", [](RawTileSet& r) { r.height = TSHeaderClass::MaxTileSide + 1; }},
      {"no tiles",
       [](RawTileSet& r) {
         r.tiles = 0;
         // Keeps the solidity list in step with the tile count, so the missing tiles are the only
         // thing out of order.
         r.solidity.clear();
       }},
      {"solidity number 10", [](RawTileSet& r) { r.solidity[1] = 10; }},
      {"animation of one frame", [](RawTileSet& r) { r.animations[0].resize(1); }},
      {"frame beyond the tiles", [](RawTileSet& r) { r.animations[0][1].first = 2; }},
      {"frame delay 0", [](RawTileSet& r) { r.animations[0][0].second = 0; }},
  };
  // Each case starts from the valid defaults, so the refusal can be traced to its own change.
  for (const auto& c : cases) {
    RawTileSet raw;
    c.change(raw);
    // Some of these have no body worth a stream: the file then ends early.
    Bytes bytes;
    // The result is ignored on purpose: the writer may give up part of the way, and the bytes
    // written so far are what the reader gets.
    WriteFile([&](FILE* file) { return WriteRawTileSet(file, raw); }, bytes);
    TSClass set;
    EXPECT_FALSE(Read(bytes, set)) << c.name;
    EXPECT_FALSE(set.IsInitialized()) << c.name;
  }
}

// The header is twelve words; the tile count follows at byte 44.
TEST_F(TileSetTest, RefusesTileCountsThatWouldSizeAbsurdBuffers) {
  // The first two cases exceed the tile limit with small tiles. The third has a modest count of 17
  // but tiles of the largest side, so the limit has to apply to the total size as well.
  const struct {
    std::int32_t side;
    std::int32_t tiles;
  } cases[] = {{4, TSTilesClass::MaxTiles + 1}, {4, 0x7FFFFFFF}, {TSHeaderClass::MaxTileSide, 17}};
  for (const auto& c : cases) {
    Bytes bytes = RawBytes(RawTileSet());
    // Cuts the file right after the header, which with two levels is 12 * 4 = 48 bytes long. Width
    // and height then lie at bytes 36 and 40.
    bytes.resize(48);
    stream_test::PutWordAt(bytes, 36, static_cast<std::uint32_t>(c.side));
    stream_test::PutWordAt(bytes, 40, static_cast<std::uint32_t>(c.side));
    stream_test::PutWordAt(bytes, 44, static_cast<std::uint32_t>(c.tiles));
    TSClass set;
    EXPECT_FALSE(Read(bytes, set)) << c.side << " " << c.tiles;
  }
}

// A body that ends early leaves no tiles behind: they are built only once
// the file has delivered all the header claims.
// The animation list of the default set (one of two frames) takes the last
// 24 bytes.
TEST_F(TileSetTest, RefusesTruncatedFilesAndKeepsNoTiles) {
  const Bytes whole = RawBytes(RawTileSet());
  // The 24 bytes are the animation count, the frame count and two frames of two integers: 4 + 4 +
  // 2 * 8.
  const std::size_t bodyEnd = whole.size() - 24;
  // Steps of 3 also cut inside integers, not just between them.
  for (std::size_t length = 0; length < whole.size(); length += 3) {
    TSClass set;
    EXPECT_FALSE(Read(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)), set)) << length;
    // Past this point the body is complete and the tiles may already exist, so only the failed
    // result is required there.
    if (length < bodyEnd) {
      EXPECT_EQ(set.GetTiles()->GetNumTiles(), 0) << length;
    }
  }
}

TEST_F(TileSetTest, PeeksAtTheID) {
  File good = OpenBytes(RawBytes(RawTileSet()));
  EXPECT_EQ(TSClass::PeekAtTileSetID(good.get()), 12);
  RawTileSet negative;
  negative.version = -4;
  File bad = OpenBytes(RawBytes(negative));
  EXPECT_EQ(TSClass::PeekAtTileSetID(bad.get()), -1);
  // Six bytes hold the signature 0xFEDCBA00, low byte first, and half of the version, so the ID
  // can't be reached.
  File shortFile = OpenBytes({0x00, 0xBA, 0xDC, 0xFE, 0, 0});
  EXPECT_EQ(TSClass::PeekAtTileSetID(shortFile.get()), -1);
}

// A set of every solidity mask, hand-set graphics and alpha, and animations.
void Fill(TSClass& set) {
  TSTilesClass* tiles = set.GetTiles();
  set.GetHeader()->AddBoundLevel(3);
  // The repeated level is dropped on purpose: the round trip expects two levels, 3 and 8.
  set.GetHeader()->AddBoundLevel(3);
  set.GetHeader()->AddBoundLevel(8);
  while (tiles->GetNumTiles() < TSClass::NumSolidityMasks) tiles->Add(nullptr, nullptr, nullptr, -1);
  for (int t = 0; t < tiles->GetNumTiles(); ++t) {
    TSTileClass* tile = tiles->GetTile(t);
    // The product is cut to a byte, so each tile has a pattern of its own and tile 0 is all zero.
    for (int i = 0; i < tiles->GetGraphicSize(); ++i) tile->GetGraphicData()[i] = static_cast<unsigned char>(i * t);
    // Marks a different pixel in each tile. The tile index doubles as the pixel index, so a tile
    // needs at least as many pixels as there are masks.
    tile->GetAlphaMask()[t] = 255;
    tile->SetSolidityInfo(static_cast<unsigned char>(t));
  }
  TSAnimSetClass* animation = set.GetAnimSets()->Add();
  // A new animation already has two frames, so this makes a third. It points at tile 9, the last
  // one of the set.
  ASSERT_NE(animation->Add(9, 4), nullptr);
  ASSERT_NE(set.GetAnimSets()->Add()->GetAnimTile(1), nullptr);
}

// Compares the buffers by content. A failed ASSERT leaves only this function and not the calling
// test, which then goes on with its own checks.
void ExpectSameTiles(const TSClass& a, const TSClass& b) {
  const TSTilesClass* left = a.GetTiles();
  const TSTilesClass* right = b.GetTiles();
  ASSERT_EQ(left->GetNumTiles(), right->GetNumTiles());
  ASSERT_EQ(left->GetGraphicSize(), right->GetGraphicSize());
  for (int t = 0; t < left->GetNumTiles(); ++t) {
    const TSTileClass* x = left->GetTile(t);
    const TSTileClass* y = right->GetTile(t);
    EXPECT_EQ(Bytes(x->GetGraphicData(), x->GetGraphicData() + left->GetGraphicSize()),
              Bytes(y->GetGraphicData(), y->GetGraphicData() + right->GetGraphicSize()))
        << t;
    EXPECT_EQ(Bytes(x->GetAlphaMask(), x->GetAlphaMask() + left->GetAlphaMaskSize()),
              Bytes(y->GetAlphaMask(), y->GetAlphaMask() + right->GetAlphaMaskSize()))
        << t;
    EXPECT_EQ(Bytes(x->GetSolidityMask(), x->GetSolidityMask() + left->GetSolidityMaskSize()),
              Bytes(y->GetSolidityMask(), y->GetSolidityMask() + right->GetSolidityMaskSize()))
        << t;
    // Masks that coincide at this size read back as the highest number.
    EXPECT_EQ(x->GetSolidityInfo(), y->GetSolidity()) << t;
  }
}

TEST_F(TileSetTest, SetsSurviveARoundTrip) {
  // The widths 13 and 4 don't fill whole mask bytes, and the sizes 13 x 6 and 4 x 9 aren't square,
  // so swapped sides or a wrong row size would show.
  const struct {
    int depth;
    int width;
    int height;
  } cases[] = {{8, 16, 16}, {24, 16, 16}, {8, 13, 6}, {24, 4, 9}};
  for (const auto& c : cases) {
    TSClass set;
    ASSERT_TRUE(set.New(77, c.width, c.height, c.depth));
    set.GetHeader()->ChangeTransparentValue(c.depth == 8 ? 200 : 0x123456);
    Fill(set);
    if (c.depth == 8) {
      for (int i = 0; i < 256 * 3; ++i) set.GetTiles()->GetPalette()[i] = static_cast<unsigned char>(i % 251);
    }
    Bytes bytes;
    ASSERT_TRUE(Save(set, bytes)) << c.depth << " " << c.width;
    // A known word after the set shows that reading stops exactly at its end. A decoder that read
    // ahead in the file and did not step back would miss it.
    stream_test::AppendWord(bytes, 0xFEEDBEEF);
    TSClass copy;
    File file = OpenBytes(bytes);
    ASSERT_TRUE(copy.ReadTileSet(file.get())) << c.depth << " " << c.width;
    std::uint32_t trailer = 0;
    ASSERT_EQ(std::fread(&trailer, 4, 1, file.get()), 1u);
    EXPECT_EQ(trailer, 0xFEEDBEEFu);
    ExpectSameTiles(set, copy);
    EXPECT_EQ(copy.GetHeader()->GetTransparentValue(), set.GetHeader()->GetTransparentValue());
    EXPECT_EQ(copy.GetHeader()->GetNumBoundLevels(), 2);
    ASSERT_EQ(copy.GetAnimSets()->GetNumSets(), 2);
    EXPECT_EQ(copy.GetAnimSets()->GetSet(0)->GetNumAnimTiles(), 3);
    EXPECT_EQ(copy.GetAnimSets()->GetSet(0)->GetAnimTile(2)->GetTileIndex(), 9);
    if (c.depth == 8) {
      EXPECT_EQ(Bytes(copy.GetTiles()->GetPalette(), copy.GetTiles()->GetPalette() + 768),
                Bytes(set.GetTiles()->GetPalette(), set.GetTiles()->GetPalette() + 768));
    }
  }
}

TEST_F(TileSetTest, HandDrawnSolidityIsStoredAsEmpty) {
  TSClass set;
  ASSERT_TRUE(set.New(1, 8, 8, 24));
  set.GetTiles()->Add(nullptr, nullptr, nullptr, -1);
  set.GetTiles()->GetTile(0)->GetGraphicData()[0] = 9;
  TSTileClass* drawn = set.GetTiles()->GetTile(1);
  // Two solid pixels in the middle of one row match none of the predefined masks, so the solidity
  // number is 0. The file stores only that number, and the drawn row comes back empty.
  drawn->GetSolidityMask()[3] = 0x18;
  EXPECT_EQ(drawn->GetSolidityInfo(), 0);
  Bytes bytes;
  ASSERT_TRUE(Save(set, bytes));
  TSClass copy;
  ASSERT_TRUE(Read(bytes, copy));
  EXPECT_EQ(copy.GetTiles()->GetTile(1)->GetSolidityMask()[3], 0);
}

TEST_F(TileSetTest, SaveRefusesWhatReadRefuses) {
  const std::function<void(TSClass&)> breaks[] = {
      [](TSClass& s) { s.GetAnimSets()->Add()->Delete(1); },
      [](TSClass& s) {
        // The animation gets a frame on tile 2, the last of three, and that tile is then deleted,
        // so the frame points past the end of the set.
        s.GetAnimSets()->Add()->Add(2, 1);
        s.GetTiles()->Delete(2, 1);
      },
      [](TSClass& s) { s.GetTiles()->Delete(0, 3); },
      [](TSClass& s) { s.GetHeader()->ChangeTransparentValue(300); },
  };
  for (const auto& breakIt : breaks) {
    // A new set has one tile; the two added below bring it to three, which is the count the
    // deletions above rely on.
    TSClass set;
    ASSERT_TRUE(set.New(2, 4, 4, 8));
    set.GetTiles()->Add(nullptr, nullptr, nullptr, -1);
    set.GetTiles()->Add(nullptr, nullptr, nullptr, 0);
    set.GetTiles()->GetPalette()[5] = 1;
    breakIt(set);
    Bytes bytes;
    EXPECT_FALSE(Save(set, bytes));
    // The set must be checked before the first byte is written, or a refused save would leave a
    // partial file behind.
    EXPECT_TRUE(bytes.empty());
  }
}

// Rows of a 16 x 16 mask as counts of solid pixels.
std::vector<int> SolidCounts(const unsigned char* mask) {
  std::vector<int> counts;
  // A row of 16 pixels takes two bytes, so row y occupies bytes 2 * y and 2 * y + 1.
  for (int y = 0; y < 16; ++y) counts.push_back(__builtin_popcount(mask[2 * y]) + __builtin_popcount(mask[2 * y + 1]));
  return counts;
}

TEST(SolidityMasks, FollowTheirShapes) {
  TSClass set;
  ASSERT_TRUE(set.New(1, 16, 16, 24));
  const auto rows = [&](int n) { return SolidCounts(set.GetSolidityMask(n)); };
  EXPECT_EQ(rows(0), std::vector<int>(16, 0));
  EXPECT_EQ(rows(1), std::vector<int>(16, 16));
  EXPECT_EQ(rows(2).front(), 16);
  EXPECT_EQ(rows(2).back(), 1);
  EXPECT_EQ(rows(3).front(), 16);
  // The highest bit is the leftmost pixel. Masks 2 and 3 have the same counts in their first and
  // last rows, and only the position of the last pixel tells them apart.
  EXPECT_EQ(set.GetSolidityMask(3)[31], 0x01) << "the rightmost pixel of row 15";
  EXPECT_EQ(rows(4).front(), 1);
  EXPECT_EQ(set.GetSolidityMask(4)[0], 0x80);
  EXPECT_EQ(rows(5).front(), 1);
  for (int y = 0; y < 16; ++y) {
    // The solid part starts at row 8 with 2 pixels and grows by 2 per row, reaching 2 * (15 - 7) =
    // 16 in the last row.
    EXPECT_EQ(rows(6)[y], y < 8 ? 0 : 2 * (y - 7)) << y;
    // Starts with 2 pixels in row 0, reaches 14 in row 6 and is full from row 7 on. Mask 8 has the
    // same counts, so the bytes checked after the loop decide which side is solid.
    EXPECT_EQ(rows(7)[y], y >= 7 ? 16 : 2 * (y + 1)) << y;
    EXPECT_EQ(rows(8)[y], y >= 7 ? 16 : 2 * (y + 1)) << y;
    EXPECT_EQ(rows(9)[y], y < 8 ? 0 : 2 * (y - 7)) << y;
  }
  EXPECT_EQ(set.GetSolidityMask(7)[0], 0x00);
  EXPECT_EQ(set.GetSolidityMask(7)[1], 0x03) << "mask 7 is solid on the right";
  EXPECT_EQ(set.GetSolidityMask(8)[0], 0xC0) << "mask 8 is solid on the left";
}

TEST(SolidityMasks, SpareBitsStayClearExceptInTheFullMask) {
  TSClass set;
  ASSERT_TRUE(set.New(1, 13, 5, 8));
  ASSERT_EQ(set.GetTiles()->GetSolidityMaskRowSize(), 2);
  for (int n = 0; n < TSClass::NumSolidityMasks; ++n) {
    // Thirteen pixels leave 16 - 13 = 3 unused bits in the second byte of a row, the lowest ones,
    // hence 0x07. Only mask 1 sets them, so code that compares or counts whole mask bytes has to
    // allow for that.
    for (int y = 0; y < 5; ++y) EXPECT_EQ(set.GetSolidityMask(n)[2 * y + 1] & 0x07, n == 1 ? 0x07 : 0) << n;
  }
  TSTileClass* tile = set.GetTiles()->GetTile(0);
  for (unsigned char n = 0; n < TSClass::NumSolidityMasks; ++n) {
    tile->SetSolidityInfo(n);
    // The number is found again from the mask itself, which works here because no two masks
    // coincide at 13 x 5.
    EXPECT_EQ(tile->GetSolidityInfo(), n);
  }
}

TEST(TileSetTiles, CopyKeepsTheSolidityNumber) {
  TSClass set;
  ASSERT_TRUE(set.New(1, 8, 8, 8));
  set.GetTiles()->GetTile(0)->SetSolidityInfo(5);
  ASSERT_TRUE(set.GetTiles()->Copy(0, 1, 1));
  ASSERT_EQ(set.GetTiles()->GetNumTiles(), 2);
  TSTileClass* copy = set.GetTiles()->GetTile(1);
  EXPECT_EQ(copy->GetSolidity(), 5);
  // The copy needs its own mask buffer; with a shared one, editing one tile would change the
  // other.
  EXPECT_NE(copy->GetSolidityMask(), set.GetTiles()->GetTile(0)->GetSolidityMask());
  EXPECT_EQ(copy->GetSolidityInfo(), 5);
}

TEST(TileSetTiles, NewTilesAreTransparent) {
  TSClass set;
  ASSERT_TRUE(set.New(1, 4, 4, 24));
  set.GetHeader()->ChangeTransparentValue(0xA1B2C3);
  set.GetTiles()->Add(nullptr, nullptr, nullptr, -1);
  const unsigned char* graphic = set.GetTiles()->GetTile(1)->GetGraphicData();
  // The last of the 16 pixels starts at byte 15 * 3 = 45. The transparent colour is stored red
  // first.
  EXPECT_EQ(Bytes(graphic + 45, graphic + 48), (Bytes{0xA1, 0xB2, 0xC3}));
  // Position -1 appends, but 3 lies beyond the end of a set of two tiles and is refused. In the
  // same way, the frame below asks for tile 2 when only 0 and 1 exist, and gets null.
  EXPECT_FALSE(set.GetTiles()->Add(nullptr, nullptr, nullptr, 3));
  EXPECT_EQ(set.GetAnimSets()->Add()->Add(2, 1), nullptr);
}

// The using declaration makes the inherited function public, so the tests can call it without
// building a tile set.
struct TilesProbe : TSTilesClass {
  using TSTilesClass::MergePalettes;
};

// Only red varies within a palette. Giving two palettes different greens makes all their colours
// distinct even where the reds overlap.
Bytes Palette(int count, int first, std::uint8_t green = 1) {
  Bytes palette;
  for (int i = 0; i < count; ++i) palette.insert(palette.end(), {static_cast<std::uint8_t>(first + i), green, 2});
  return palette;
}

TEST(PaletteMerge, AddsOnlyNewColoursOnce) {
  const Bytes a = Palette(4, 0);
  // The second palette has reds 2, 3, 4 and then 3 again. Only 4 is new, so 4 + 1 = 5 colours
  // result, and the new one sits at entry 4, byte 12.
  Bytes b = Palette(3, 2);
  b.insert(b.end(), {3, 1, 2});
  int count = 0;
  std::unique_ptr<unsigned char[]> merged(TilesProbe::MergePalettes(a.data(), 4, b.data(), 4, &count));
  ASSERT_NE(merged, nullptr);
  ASSERT_EQ(count, 5);
  EXPECT_EQ(merged[12], 4);
  // A second palette with nothing new leaves the count as it was. Each non-null result is an array
  // of its own that the caller has to delete.
  std::unique_ptr<unsigned char[]> same(TilesProbe::MergePalettes(a.data(), 4, a.data(), 2, &count));
  EXPECT_EQ(count, 4);
  const Bytes full = Palette(250, 0);
  const Bytes seven = Palette(7, 0, 9);
  // 250 + 7 = 257 colours are one more than a palette holds, so the merge returns null; with six,
  // the 256 fit exactly.
  EXPECT_EQ(TilesProbe::MergePalettes(full.data(), 250, seven.data(), 7, &count), nullptr);
  std::unique_ptr<unsigned char[]> six(TilesProbe::MergePalettes(full.data(), 250, seven.data(), 6, &count));
  EXPECT_EQ(count, 256);
}

// A 24 x 12 picture of background 0 with two blobs.
struct Picture {
  int width = 24;
  int height = 12;
  int bytesPerPixel = 3;
  Bytes pixels;

  Picture(int bpp, int w = 24, int h = 12) : width(w), height(h), bytesPerPixel(bpp) {
    pixels.assign(static_cast<std::size_t>(width * height * bytesPerPixel), 0);
  }
  std::uint8_t* At(int x, int y) { return &pixels[static_cast<std::size_t>((y * width + x) * bytesPerPixel)]; }
  // Writes value, value + 1 and value + 2, so the order of the channels can be checked. A fourth
  // byte stays as it is, and an 8-bit picture gets just the index.
  void Paint(int x, int y, std::uint8_t value) {
    for (int i = 0; i < std::min(bytesPerPixel, 3); ++i) At(x, y)[i] = static_cast<std::uint8_t>(value + i);
  }

  // The record points into this picture's pixels, so the picture has to outlive every use of it.
  TSRipImageStruct Rip(int tileDepth, int tileSize) {
    TSRipImageStruct rip;
    rip.imageWidth = width;
    rip.imageHeight = height;
    rip.imageBitsPerPixel = bytesPerPixel * 8;
    rip.pixels = pixels.data();
    rip.tileSetID = 5;
    rip.tileSetColorDepth = tileDepth;
    rip.tileWidth = rip.tileHeight = tileSize;
    return rip;
  }
};

// Filled by a plain callback that can't capture a test's locals. The list is shared, so a test
// clears it before ripping.
std::vector<TSRipStatusStruct> statuses;
void Record(TSRipStatusStruct* status) { statuses.push_back(*status); }

TEST(TileRipper, CutsOnlyWhereColoursAppearAndNeverTwice) {
  Picture picture(3);
  // The 4 x 4 tile cut here covers x 5 to 8 and y 2 to 5, which includes the next point and ends
  // above the one in row 6.
  picture.Paint(5, 2, 50);
  picture.Paint(7, 3, 60);   // inside the tile cut at (5, 2)
  picture.Paint(4, 6, 70);   // below it: a second tile
  // In a 24 x 12 picture a 4 x 4 tile can start at (20, 8) at the latest, so no tile is cut at
  // this pixel.
  picture.Paint(23, 11, 90);  // beyond every tile position
  TSRipImageStruct rip = picture.Rip(24, 4);
  TSClass set;
  statuses.clear();
  ASSERT_TRUE(set.RipTileSet(&rip, Record));
  ASSERT_EQ(set.GetTiles()->GetNumTiles(), 2);
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0].x, 5);
  EXPECT_EQ(statuses[0].y, 2);
  EXPECT_EQ(statuses[1].x, 4);
  EXPECT_EQ(statuses[1].y, 6);
  // Just one of the column's four pixels, the one at (5, 2), is painted, and the flag needs all of
  // them to differ from the background.
  EXPECT_EQ(statuses[0].left, 0) << "the left column holds background";
  const unsigned char* graphic = set.GetTiles()->GetTile(0)->GetGraphicData();
  EXPECT_EQ(Bytes(graphic, graphic + 3), (Bytes{50, 51, 52}));
  // The pixel at (7, 3) lies 2 to the right of the tile's corner and 1 below it, at byte (1 * 4 +
  // 2) * 3 = 18.
  EXPECT_EQ(graphic[(1 * 4 + 2) * 3], 60);
  EXPECT_EQ(set.GetHeader()->GetID(), 5);
  EXPECT_TRUE(set.IsInitialized());
}

TEST(TileRipper, EdgeFlagsTellWhichEdgesHoldNoBackground) {
  Picture picture(3, 8, 8);
  for (int y = 1; y < 5; ++y) {
    // Fills the 4 x 4 block at (1, 1) completely, so the single tile holds no background at all
    // and every edge flag is set.
    for (int x = 1; x < 5; ++x) picture.Paint(x, y, 9);
  }
  TSRipImageStruct rip = picture.Rip(24, 4);
  TSClass set;
  statuses.clear();
  ASSERT_TRUE(set.RipTileSet(&rip, Record));
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].left, 1);
  EXPECT_EQ(statuses[0].top, 1);
  EXPECT_EQ(statuses[0].right, 1);
  EXPECT_EQ(statuses[0].bottom, 1);
}

TEST(TileRipper, TrueColourToEightBitsBuildsAPaletteWithTheTransparentColourFirst) {
  Picture picture(4);
  picture.Paint(2, 1, 100);
  picture.At(2, 1)[3] = 55;
  TSRipImageStruct rip = picture.Rip(8, 4);
  // The transparent colour differs from the picture's background, which stays 0. The tile is still
  // cut at (2, 1), so the two values play separate parts.
  rip.transparentValue = 0x000102;
  TSClass set;
  ASSERT_TRUE(set.RipTileSet(&rip, nullptr));
  const unsigned char* palette = set.GetTiles()->GetPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(Bytes(palette, palette + 3), (Bytes{0, 1, 2}));
  EXPECT_EQ(set.GetHeader()->GetTransparentValue(), 0);
  const TSTileClass* tile = set.GetTiles()->GetTile(0);
  // The palette builder decides where the colour goes, so the test follows the index instead of
  // expecting a fixed one.
  const int index = tile->GetGraphicData()[0];
  EXPECT_EQ(Bytes(palette + 3 * index, palette + 3 * index + 3), (Bytes{100, 101, 102}));
  // The alpha is stored inverted: 255 - 55 = 200, and the untouched neighbour with alpha 0 becomes
  // 255.
  EXPECT_EQ(tile->GetAlphaMask()[0], 200);
  EXPECT_EQ(tile->GetAlphaMask()[1], 255);
}

TEST(TileRipper, AppendingAnEightBitPictureMergesPalettes) {
  Picture first(1, 8, 4);
  Bytes firstPalette = {0, 0, 0, 10, 10, 10};
  first.At(1, 0)[0] = 1;
  TSRipImageStruct rip = first.Rip(8, 4);
  rip.palette = firstPalette.data();
  rip.paletteSize = 2;
  TSClass set;
  ASSERT_TRUE(set.RipTileSet(&rip, nullptr));
  ASSERT_EQ(set.GetHeader()->GetPaletteSize(), 2);

  Picture second(1, 8, 4);
  // Shares two colours with the first palette, but (10, 10, 10) is at index 2 here and at 1 there,
  // so the new tile's pixels have to be renumbered and not merely copied.
  Bytes secondPalette = {0, 0, 0, 30, 30, 30, 10, 10, 10};
  second.At(1, 0)[0] = 1;
  second.At(2, 0)[0] = 2;
  TSRipImageStruct more = second.Rip(8, 4);
  more.palette = secondPalette.data();
  more.paletteSize = 3;
  // An ID of -1 is accepted when appending, though a record for a fresh set is refused with it.
  more.tileSetID = -1;
  more.append = 1;
  ASSERT_TRUE(set.RipTileSet(&more, nullptr));
  ASSERT_EQ(set.GetTiles()->GetNumTiles(), 2);
  ASSERT_EQ(set.GetHeader()->GetPaletteSize(), 3);
  const unsigned char* added = set.GetTiles()->GetTile(1)->GetGraphicData();
  EXPECT_EQ(added[0], 2) << "(30, 30, 30) went to the end of the palette";
  EXPECT_EQ(added[1], 1) << "(10, 10, 10) was there already";
}

TEST(TileRipper, RefusesBadRecords) {
  // Each change alone makes the record unacceptable. Appending fails because the set is still
  // empty, and a tile 32 wide doesn't fit into a picture of 24.
  const std::function<void(TSRipImageStruct&)> changes[] = {
      [](TSRipImageStruct& r) { r.tileWidth = 3; },
      [](TSRipImageStruct& r) { r.imageBitsPerPixel = 16; },
      [](TSRipImageStruct& r) { r.tileSetColorDepth = 32; },
      [](TSRipImageStruct& r) { r.pixels = nullptr; },
      [](TSRipImageStruct& r) { r.tileSetID = -1; },
      [](TSRipImageStruct& r) { r.transparentValue = 0x1000000; },
      [](TSRipImageStruct& r) { r.append = 1; },
      [](TSRipImageStruct& r) { r.tileWidth = 32; },
  };
  for (const auto& change : changes) {
    Picture picture(3);
    // One painted pixel gives the ripper something to cut, so a refusal can't come from a blank
    // picture, which is tried separately below.
    picture.Paint(1, 1, 5);
    TSRipImageStruct rip = picture.Rip(24, 4);
    change(rip);
    TSClass set;
    EXPECT_FALSE(set.RipTileSet(&rip, nullptr));
  }
  Picture blank(3);
  TSRipImageStruct rip = blank.Rip(24, 4);
  TSClass set;
  EXPECT_FALSE(set.RipTileSet(&rip, nullptr)) << "nothing but background";
  EXPECT_FALSE(set.RipTileSet(nullptr, nullptr));
}

}  // namespace
