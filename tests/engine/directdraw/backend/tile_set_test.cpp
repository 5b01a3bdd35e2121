// DirectDraw tile sets: how tiles fall onto their pages, what the pages hold,
// the screen palette they feed in 8-bit modes, the page numbers that follow
// the tile-page list, the two copies into memory, and the loads refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/directdraw/backend/tile_fixture.h"
#include "tests/support/case_names.h"

namespace ddraw_engine_test {
namespace {

using platform::ddraw::CountsOf;
using platform::ddraw::FailNext;
using platform::ddraw::Fault;

// Page pixels are 0xAARRGGBB. TileColour and the looks below carry no alpha, so tests OR this in
// for the stored value of a pixel that is not keyed, while a keyed pixel is 0 in all four bytes.
constexpr std::uint32_t kOpaqueAlpha = 0xFF000000u;

// One tile set and the page layout expected of it. A page holds as many whole tiles per row as fit
// in 640 pixels and as many rows as fit in 480, and is then cut to what it uses. Tiles of 32 give
// 20 columns by 15 rows, 300 to a page, so 700 tiles make two full pages and one of 100 tiles, 5
// rows or 160 pixels high.
struct GeometryCase {
  std::string name;
  int tiles;
  int size;
  // 0 means that no native resolution is set, so tiles keep the size they have in the file.
  int nativeWidth;
  int nativeHeight;
  // One size per page pair.
  std::vector<SIZE> pages;
  // The tile looked up after the load. Of 700 tiles, number 320 is the 21st on the second pair:
  // column 0 of row 1, hence (0, 32) on pair 1.
  int probe;
  int probePair;
  int probeX;
  int probeY;
  // Tile edge on the page after scaling from the native resolution: a 16 pixel tile at native
  // width 320 becomes 16 x 640 / 320 = 32.
  int scaledSize;

  friend void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }
};

class TileGeometry : public TileTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(TileGeometry, TilesFillPagesRowByRowAndPagesComeInPairs) {
  const GeometryCase& c = GetParam();
  StartEngine();
  // The native resolution has to be in place before the load, which is where the tiles are scaled.
  if (c.nativeWidth != 0) {
    ASSERT_FALSE(engine->SetNativeResolution(c.nativeWidth, c.nativeHeight).IsError());
  }
  const KGError error = LoadTiles(c.tiles, c.size);
  ASSERT_FALSE(error.IsError()) << Message(error);
  EXPECT_EQ(TileSet()->GetTileWidth(), c.scaledSize);
  EXPECT_EQ(TileSet()->GetNativeTileWidth(), c.size);
  // Asserted rather than expected, because the loop below indexes c.pages by half the page number.
  ASSERT_EQ(Pages().NumItems(), 2 * static_cast<int>(c.pages.size()));
  for (int i = 0; i < Pages().NumItems(); ++i) {
    const KGDirectDrawSurface* page = Pages().Get(i);
    EXPECT_EQ(page->width, c.pages[static_cast<std::size_t>(i / 2)].cx) << "page " << i;
    EXPECT_EQ(page->height, c.pages[static_cast<std::size_t>(i / 2)].cy) << "page " << i;
    // Within a pair the video memory page comes first and its system memory copy second, so pair p
    // occupies positions 2p and 2p + 1.
    EXPECT_EQ(page->requestedKind, i % 2 == 0 ? KGDirectDrawVideoMemory : KGDirectDrawSystemMemory) << "page " << i;
    EXPECT_EQ(page->slot, i);
    EXPECT_EQ(page->id, kTileSet);
  }
  const KGTileDirectDraw* tile = Tile(c.probe);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->GetSurfaceX(), c.probeX);
  EXPECT_EQ(tile->GetSurfaceY(), c.probeY);
  EXPECT_EQ(tile->GetVideoSurface(), Pages().Get(2 * c.probePair));
  EXPECT_EQ(tile->GetSystemSurface(), Pages().Get(2 * c.probePair + 1));
  const std::uint32_t expected = kOpaqueAlpha | TileColour(c.probe);
  EXPECT_EQ(PagePixel(tile->GetSystemSurface(), c.probeX, c.probeY), expected);
  // The system copy is read at the tile's top-left pixel and the video copy at its bottom-right
  // one, so between them both copies and the full scaled extent of the tile are covered.
  EXPECT_EQ(PagePixel(tile->GetVideoSurface(), c.probeX + c.scaledSize - 1, c.probeY + c.scaledSize - 1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, TileGeometry,
    ::testing::Values(
        GeometryCase{"700 tiles of 32 on three page pairs", 700, 32, 0, 0, {{640, 480}, {640, 480}, {640, 160}}, 320,
                     1, 0, 32, 32},
        GeometryCase{"7 tiles on one short page", 7, 32, 0, 0, {{224, 32}}, 6, 0, 192, 0, 32},
        GeometryCase{"25 pixel tiles start a second row", 30, 25, 0, 0, {{625, 50}}, 25, 0, 0, 25, 25},
        GeometryCase{"native 320 x 240 doubles the tiles", 7, 16, 320, 240, {{224, 32}}, 6, 0, 192, 0, 32},
        GeometryCase{"no native resolution keeps the file size", 7, 16, 0, 0, {{112, 16}}, 6, 0, 96, 0, 16}),
    test_support::ByPrintedCase());

TEST_F(TileTest, AKeyedPixelMakesTheTileTransparentAndIsStoredAsZero) {
  StartEngine();
  // Tile 1 starts at x = 32 on the shared page, so its keyed pixel (3, 4) is found at (35, 4)
  // below. The neighbour at (36, 4) shows that only the keyed pixel is cleared.
  ASSERT_FALSE(LoadTiles(2, 32, {{0x00102030, {}}, {0x00405060, {{3, 4}}}}).IsError());
  EXPECT_FALSE(Tile(0)->GetTransparent());
  EXPECT_TRUE(Tile(1)->GetTransparent());
  const KGDirectDrawSurface* page = Tile(1)->GetSystemSurface();
  EXPECT_EQ(PagePixel(page, 32 + 3, 4), 0u);
  EXPECT_EQ(PagePixel(page, 32 + 4, 4), kOpaqueAlpha | 0x405060u);
  EXPECT_EQ(PagePixel(page, 0, 0), kOpaqueAlpha | 0x102030u);
}

TEST_F(TileTest, ASetLoadedAfterAnotherNumbersItsPagesOnAndKeepsThemEqualToPositionsWhenTheFirstGoes) {
  StartEngine();
  ASSERT_FALSE(LoadTiles(7).IsError());
  // The second set needs its own internal id as well as its own id. Each set is small enough for
  // one pair, so the first takes slots 0 and 1 and the second 2 and 3.
  ASSERT_FALSE(LoadTiles(3, 32, {}, 2, kTileSetInternal + 1).IsError());
  ASSERT_EQ(Pages().NumItems(), 4);
  EXPECT_EQ(Tile(0, 2)->GetVideoSurface()->slot, 2);
  EXPECT_EQ(Tile(0, 2)->GetSystemSurface()->slot, 3);
  // Freeing the first set removes the first two list entries. The remaining pages move down to
  // positions 0 and 1 and their slots must be renumbered to match, while the surviving tiles go on
  // pointing at the same page objects.
  ASSERT_FALSE(engine->FreeTileSet(kTileSet).IsError());
  ASSERT_EQ(Pages().NumItems(), 2);
  EXPECT_EQ(Tile(0, 2)->GetVideoSurface(), Pages().Get(0));
  EXPECT_EQ(Tile(0, 2)->GetSystemSurface()->slot, 1);
  EXPECT_EQ(Tile(0, 2)->GetSystemSurface(), Pages().Get(1));
}

TEST_F(TileTest, InAnEightBitModeA24BitSetAddsItsColoursButNotItsKey) {
  StartEngine();
  // The depth is changed first so that the load itself runs in the 8-bit mode.
  ASSERT_FALSE(engine->ChangeColorDepth(8).IsError());
  ASSERT_FALSE(LoadTiles(2, 32, {{0x00102030, {{0, 0}}}, {0x00405060, {}}}).IsError());
  const std::vector<PALETTEENTRY> entries = *platform::ddraw::PaletteEntries(Device().GetPrimaryPalette());
  // The set's colours are expected from entry 1 on, in tile order: 0x102030 is 16, 32, 48 and
  // 0x405060 is 64, 80, 96.
  EXPECT_EQ((std::vector<int>{entries[1].peRed, entries[1].peGreen, entries[1].peBlue}), (std::vector<int>{16, 32, 48}));
  EXPECT_EQ((std::vector<int>{entries[2].peRed, entries[2].peGreen, entries[2].peBlue}), (std::vector<int>{64, 80, 96}));
  // Had the key 0xFF00FF been added as a third colour, this sum would be 510.
  EXPECT_EQ(entries[3].peRed + entries[3].peGreen + entries[3].peBlue, 0) << "the key is left out";
}

TEST_F(TileTest, InAnEightBitModeASetOfNothingButItsKeyHasNoPalette) {
  StartEngine();
  ASSERT_FALSE(engine->ChangeColorDepth(8).IsError());
  // The only tile is filled with the key colour, so once the key is left out no colour remains to
  // build a palette from. The load fails as a whole and leaves neither set nor pages.
  const KGError error = LoadTiles(1, 32, {{kKey, {}}});
  EXPECT_EQ(Message(error), "Tileset Palette Retrieval Failure");
  EXPECT_EQ(error.GetErrorType(), KGErrorEngine);
  EXPECT_EQ(engine->GetTileSet(kTileSet), nullptr);
  EXPECT_EQ(Pages().NumItems(), 0);
}

// Native resolutions that push the scaled tile out of range. On a 640 pixel wide screen, 32 pixels
// at native width 20 become 32 x 32 = 1024, wider than the screen; 4 pixels at native width 6400
// become 0.4, which is cut to 0.
struct SizeRefusalCase {
  std::string name;
  int size;
  int nativeWidth;
  int nativeHeight;

  friend void PrintTo(const SizeRefusalCase& c, std::ostream* out) { *out << c.name; }
};

class TileSizeRefusal : public TileTest, public ::testing::WithParamInterface<SizeRefusalCase> {};

TEST_P(TileSizeRefusal, LeavesNoTileSetAndNoPage) {
  StartEngine();
  ASSERT_FALSE(engine->SetNativeResolution(GetParam().nativeWidth, GetParam().nativeHeight).IsError());
  // Counted once the engine is running, so that its own surfaces are part of the baseline and only
  // those left by the failed load would show.
  const int surfaces = platform::ddraw::CountLive().surfaces;
  const KGError error = LoadTiles(3, GetParam().size);
  EXPECT_EQ(Message(error), "Tile Size Does Not Fit The Screen\nFile: tiles1.kgt");
  EXPECT_EQ(error.GetErrorType(), KGErrorFormatted);
  EXPECT_EQ(engine->GetTileSet(kTileSet), nullptr);
  EXPECT_EQ(Pages().NumItems(), 0);
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, surfaces);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TileSizeRefusal,
                         ::testing::Values(SizeRefusalCase{"scaled wider than the screen", 32, 20, 15},
                                           SizeRefusalCase{"scaled to nothing", 4, 6400, 4800}),
                         test_support::ByPrintedCase());

// A fault struck while tile pixels are being written to a page that already exists, with the
// message the load must answer.
struct FillFailureCase {
  std::string name;
  Fault fault;
  std::string message;

  friend void PrintTo(const FillFailureCase& c, std::ostream* out) { *out << c.name; }
};

class PageFillFailure : public TileTest, public ::testing::WithParamInterface<FillFailureCase> {};

TEST_P(PageFillFailure, LeavesNoTileSetAndReleasesItsPages) {
  StartEngine();
  const int surfaces = platform::ddraw::CountLive().surfaces;
  // Armed after the engine has started, so that the fault meets the load and not a call made
  // during start-up.
  FailNext(GetParam().fault, DDERR_GENERIC);
  const KGError error = LoadTiles(7);
  EXPECT_EQ(Message(error), GetParam().message);
  EXPECT_EQ(error.GetErrorType(), KGErrorEngine);
  EXPECT_EQ(engine->GetTileSet(kTileSet), nullptr);
  EXPECT_EQ(Pages().NumItems(), 0);
  // An empty page list alone would not show that the surfaces were released, so the live count is
  // compared too.
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, surfaces);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PageFillFailure,
    ::testing::Values(FillFailureCase{"page lock", Fault::kLock, "Couldn't Lock Tile Surface"},
                      FillFailureCase{"page unlock", Fault::kUnlock, "Couldn't Unlock Tile Surface"}),
    test_support::ByPrintedCase());

TEST_F(TileTest, APairMissingItsVideoCopyKeepsTheSystemCopy) {
  StartEngine();
  // Both faults are used up by the video page: its video memory request fails, and so does the
  // system memory request that follows in its place. Only then is the system copy requested, and
  // that one succeeds.
  FailNext(Fault::kCreateOffscreenVideo, DDERR_OUTOFVIDEOMEMORY);
  FailNext(Fault::kCreateOffscreenSystem, DDERR_OUTOFMEMORY);
  ASSERT_FALSE(LoadTiles(3).IsError());
  ASSERT_EQ(Pages().NumItems(), 1);
  EXPECT_EQ(Tile(2)->GetVideoSurface(), nullptr);
  EXPECT_EQ(Tile(2)->GetSystemSurface(), Pages().Get(0));
  // With its partner absent the system copy takes slot 0, so the even and odd numbering of pairs
  // cannot be relied on here.
  EXPECT_EQ(Pages().Get(0)->slot, 0);
  EXPECT_EQ(PagePixel(Pages().Get(0), 64, 0), kOpaqueAlpha | TileColour(2));
}

TEST_F(TileTest, AFileThatDoesNotOpenIsRefusedByTheCollection) {
  StartEngine();
  EXPECT_EQ(Message(engine->LoadTileSet("missing.kgt", kTileSet)), "Could Not Open Tilset File For Peeking");
  EXPECT_EQ(Pages().NumItems(), 0);
}

TEST_F(TileTest, VirtualSetsAreCheckedButNotMade) {
  StartEngine();
  // Success from this call does not mean that a set now exists under the id: looking it up still
  // gives null.
  EXPECT_FALSE(engine->NewVirtualTileSet(3, 40, 32, 32, 10).IsError());
  EXPECT_EQ(engine->GetTileSet(3), nullptr);
}

// The bytes of one page row as the page holds them (blue, green, red, alpha),
// pixel 0 keyed.
std::vector<std::uint8_t> KeyedRowBytes(std::uint32_t colour, int pixels) {
  std::vector<std::uint8_t> bytes;
  for (int x = 0; x < pixels; ++x) {
    const std::uint32_t value = x == 0 ? 0 : kOpaqueAlpha | colour;
    // Lowest byte first, as the page lies in memory: 0xFF406080 becomes 80 60 40 FF.
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
  }
  return bytes;
}

// rowBytes is the 5 pixels times the bytes per pixel, and step is that rounded up to the
// alignment: 5 x 3 = 15 rounds to 16 for alignment 4, while 5 x 4 = 20 stays 20 for alignment 1.
struct SingleCopyCase {
  std::string name;
  int depth;
  int alignment;
  bool mirror;
  int rowBytes;
  int step;

  friend void PrintTo(const SingleCopyCase& c, std::ostream* out) { *out << c.name; }
};

class SingleTileCopy : public TileTest, public ::testing::WithParamInterface<SingleCopyCase> {};

// Pixels of the screen's depth are taken from the page as they lie there,
// rows padded to the alignment; a mirrored row starts with its last pixel.
TEST_P(SingleTileCopy, CopiesTheRowsOfThePageAtTheScreensDepth) {
  const SingleCopyCase& c = GetParam();
  constexpr int kSize = 5;
  constexpr std::uint32_t kColour = 0x00406080;
  StartEngine();
  // Column 0 is keyed on all five rows, so one expected row serves for the whole tile, and its two
  // ends differ, which makes a mirrored copy tell apart from a plain one.
  ASSERT_FALSE(LoadTiles(1, kSize, {{kColour, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}}}).IsError());
  ASSERT_FALSE(engine->ChangeColorDepth(c.depth).IsError());
  // The 0xAA fill marks bytes the copy has not touched; the padding check below depends on it.
  std::vector<std::uint8_t> destination(static_cast<std::size_t>(c.step) * kSize, 0xAA);
  ASSERT_TRUE(TileSet()->CopyTileToMemory(0, destination.data(), c.alignment, false, c.mirror));
  const std::vector<std::uint8_t> page = KeyedRowBytes(kColour, kSize);
  const int bytesPerPixel = c.depth / 8;
  for (int row = 0; row < kSize; ++row) {
    for (int x = 0; x < kSize; ++x) {
      const int from = c.mirror ? kSize - 1 - x : x;
      // The source offset also counts in the screen's bytes per pixel, although the page row has
      // four. At 24 bits, pixel 1 is therefore page bytes 3 to 5, 00 80 60: the keyed pixel's last
      // byte and the next pixel's blue and green. Mirrored, pixel 0 comes from bytes 12 to 14.
      for (int b = 0; b < bytesPerPixel; ++b)
        EXPECT_EQ(destination[static_cast<std::size_t>(row * c.step + x * bytesPerPixel + b)],
                  page[static_cast<std::size_t>(from * bytesPerPixel + b)])
            << "row " << row << " pixel " << x << " byte " << b;
    }
    for (int padding = c.rowBytes; padding < c.step; ++padding)
      EXPECT_EQ(destination[static_cast<std::size_t>(row * c.step + padding)], 0xAA) << "padding of row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, SingleTileCopy,
                         ::testing::Values(SingleCopyCase{"3 bytes aligned to 4", 24, 4, false, 15, 16},
                                           SingleCopyCase{"3 bytes aligned to 4 mirrored", 24, 4, true, 15, 16},
                                           SingleCopyCase{"4 bytes unaligned mirrored", 32, 1, true, 20, 20}),
                         test_support::ByPrintedCase());

TEST_F(TileTest, TheCopyWithItsFourthFlagOnlyLocksAndUnlocksThePage) {
  StartEngine();
  ASSERT_FALSE(LoadTiles(2).IsError());
  std::vector<std::uint8_t> destination(32 * 32 * 4, 0xAA);
  IDirectDrawSurface7* page = Tile(1)->GetSystemSurface()->surface;
  // Dereferenced to keep a copy of the counts, since they are compared with the later ones after
  // the call.
  const platform::ddraw::SurfaceCounts before = *CountsOf(page);
  EXPECT_TRUE(TileSet()->CopyTileToMemory(1, destination.data(), 4, true, false));
  EXPECT_EQ(destination, std::vector<std::uint8_t>(32 * 32 * 4, 0xAA));
  EXPECT_EQ(CountsOf(page)->locks, before.locks + 1);
  EXPECT_EQ(CountsOf(page)->unlocks, before.unlocks + 1);
}

struct CopyRefusalCase {
  std::string name;
  int first;
  int count;
  bool destination;
  bool callback;
  int alignment;

  friend void PrintTo(const CopyRefusalCase& c, std::ostream* out) { *out << c.name; }
};

// Declared ahead because the refusal test needs a callback to pass; the definition follows with
// the globals it reads.
void Delivered();

class CopyRefusal : public TileTest, public ::testing::WithParamInterface<CopyRefusalCase> {};

TEST_P(CopyRefusal, AnswersFalseWithoutLockingAPage) {
  const CopyRefusalCase& c = GetParam();
  StartEngine();
  ASSERT_FALSE(LoadTiles(4).IsError());
  std::vector<std::uint8_t> buffer(32 * 32 * 4);
  std::uint8_t* destination = c.destination ? buffer.data() : nullptr;
  // Position 1 is the system memory copy of the only pair, the page the copies read from.
  IDirectDrawSurface7* page = Pages().Get(1)->surface;
  const int locks = CountsOf(page)->locks;
  EXPECT_FALSE(TileSet()->CopyTilesToMemory(c.first, c.count, destination, c.alignment, false,
                                            c.callback ? Delivered : nullptr));
  // The single copy takes neither a count nor a callback, so only the cases asking for one tile
  // can be put to it as well.
  if (c.count == 1) {
    EXPECT_FALSE(TileSet()->CopyTileToMemory(c.first, destination, c.alignment, false, false));
  }
  EXPECT_EQ(CountsOf(page)->locks, locks);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CopyRefusal,
    ::testing::Values(CopyRefusalCase{"count 0", 0, 0, true, true, 4},
                      CopyRefusalCase{"last tile past the set", 1, 4, true, true, 4},
                      CopyRefusalCase{"negative first", -1, 1, true, true, 4},
                      CopyRefusalCase{"first past the set", 4, 1, true, true, 4},
                      CopyRefusalCase{"no callback", 0, 2, true, false, 4},
                      CopyRefusalCase{"no destination", 0, 1, false, true, 4},
                      CopyRefusalCase{"alignment 0", 0, 1, true, true, 0}),
    test_support::ByPrintedCase());

// What the destination's first two pixels held at each delivery.
std::vector<std::vector<std::uint8_t>> g_delivered;
// The callback is a plain function without arguments, so the buffer reaches it through this
// global. It borrows the running test's vector and must be set before the copy starts.
const std::uint8_t* g_destination = nullptr;

// Takes a snapshot of 8 bytes, two pixels of 4, because the next tile is written over the same
// buffer.
void Delivered() { g_delivered.emplace_back(g_destination, g_destination + 8); }

struct RunCopyCase {
  std::string name;
  bool rgbOrder;

  friend void PrintTo(const RunCopyCase& c, std::ostream* out) { *out << c.name; }
};

class RunCopy : public TileTest, public ::testing::WithParamInterface<RunCopyCase> {};

// Black page pixels (the keyed one among them) arrive as transparent.
TEST_P(RunCopy, DeliversEachTileInTurnWithOneLockOfTheirPage) {
  StartEngine();
  // Tiles 1 to 3 are copied, with 0 and 4 as neighbours outside the run. Tiles 1 and 3 are keyed
  // at their first pixel and tile 2 is not, so tile 3 must actively write zeros over the colour
  // tile 2 left there.
  ASSERT_FALSE(LoadTiles(5, 32, {{0x00010203, {}}, {0x00102030, {{0, 0}}}, {0x00405060, {}}, {0x00708090, {{0, 0}}}}).IsError());
  std::vector<std::uint8_t> destination(32 * 32 * 4, 0xAA);
  g_destination = destination.data();
  g_delivered.clear();
  IDirectDrawSurface7* page = Pages().Get(1)->surface;
  const platform::ddraw::SurfaceCounts before = *CountsOf(page);
  ASSERT_TRUE(TileSet()->CopyTilesToMemory(1, 3, destination.data(), 4, GetParam().rgbOrder, Delivered));
  EXPECT_EQ(CountsOf(page)->locks, before.locks + 1);
  EXPECT_EQ(CountsOf(page)->unlocks, before.unlocks + 1);
  // Three colour bytes in the order asked for: 0x405060 is 40 50 60 in red, green, blue order and
  // 60 50 40 otherwise.
  const auto colour = [this](std::uint32_t rgb) {
    const auto r = static_cast<std::uint8_t>(rgb >> 16);
    const auto g = static_cast<std::uint8_t>(rgb >> 8);
    const auto b = static_cast<std::uint8_t>(rgb);
    return GetParam().rgbOrder ? std::vector<std::uint8_t>{r, g, b} : std::vector<std::uint8_t>{b, g, r};
  };
  const std::vector<std::uint32_t> firstPixels = {0, 0x405060, 0};
  const std::vector<std::uint32_t> secondPixels = {0x102030, 0x405060, 0x708090};
  ASSERT_EQ(g_delivered.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::vector<std::uint8_t>& at = g_delivered[i];
    EXPECT_EQ(std::vector<std::uint8_t>(at.begin(), at.begin() + 3), colour(firstPixels[i])) << "tile " << i + 1;
    // The fourth byte is checked only for transparent pixels; for the others the test leaves it
    // open.
    if (firstPixels[i] == 0) {
      EXPECT_EQ(at[3], 0) << "a transparent pixel is all zero";
    }
    EXPECT_EQ(std::vector<std::uint8_t>(at.begin() + 4, at.begin() + 7), colour(secondPixels[i])) << "tile " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, RunCopy,
                         ::testing::Values(RunCopyCase{"blue green red", false}, RunCopyCase{"red green blue", true}),
                         test_support::ByPrintedCase());

}  // namespace
}  // namespace ddraw_engine_test
