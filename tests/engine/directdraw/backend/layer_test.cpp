// The DirectDraw layer pass drawn through DrawFrame: every sampled pixel of
// the frame is worked out independently from the layers' cells (front-most
// drawn, unkeyed pixel wins), and the counters, the hook's records, the page
// locks and the culling are checked against what the pass is to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/KGViewPort.h"
#include "tests/engine/directdraw/backend/tile_fixture.h"
#include "tests/support/case_names.h"

namespace ddraw_engine_test {
namespace {

using platform::ddraw::CountsOf;
using platform::ddraw::FailNext;
using platform::ddraw::Fault;

constexpr int kTiles = 8;
constexpr int kSize = 32;
// Tile 3 is keyed in its left half, tile 5 at one pixel; tile 6 animates
// into tile 7.
constexpr int kHalfKeyed = 3;
constexpr int kOnePixelKeyed = 5;
constexpr int kAnimated = 6;
constexpr int kAnimatedShows = 7;
// A view of 640 x 480 pixels walks 21 columns and 16 rows: the column and
// the row that start at its right and bottom edges count as visible.
constexpr int kVisibleCells = 21 * 16;

std::vector<TileLook> Looks() {
  std::vector<TileLook> looks;
  for (int n = 0; n < kTiles; ++n) looks.push_back(TileLook{TileColour(n), {}});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize / 2; ++x) looks[kHalfKeyed].keyed.emplace_back(x, y);
  looks[kOnePixelKeyed].keyed.emplace_back(10, 10);
  return looks;
}

int FloorMod(int value, int count) { return ((value % count) + count) % count; }

// One layer as the reference sees it.
struct LayerPicture {
  int width;
  int height;
  std::vector<unsigned int> cells;
  unsigned int settings;
  int cameraX = 0;
  int cameraY = 0;
  int tileSize = kSize;
  bool visible = true;
};

bool IsKeyed(const std::vector<TileLook>& looks, int tile, int x, int y) {
  const auto& keyed = looks[static_cast<std::size_t>(tile)].keyed;
  return std::find(keyed.begin(), keyed.end(), std::make_pair(x, y)) != keyed.end();
}

// The front layer comes first.
std::uint32_t ExpectedPixel(const std::vector<LayerPicture>& layers, const std::vector<TileLook>& looks, int sx,
                            int sy) {
  for (const LayerPicture& layer : layers) {
    if ((layer.settings & kDraw) == 0 || !layer.visible) continue;
    const int size = layer.tileSize;
    const int wx = sx + layer.cameraX;
    const int wy = sy + layer.cameraY;
    const int column = FloorMod(wx / size - (wx < 0 && wx % size != 0 ? 1 : 0), layer.width);
    const int row = FloorMod(wy / size - (wy < 0 && wy % size != 0 ? 1 : 0), layer.height);
    const unsigned int cell = layer.cells[static_cast<std::size_t>(row * layer.width + column)];
    int tile = static_cast<int>(cell >> 16);
    if (tile >= kTiles) continue;
    if (tile == kAnimated) tile = kAnimatedShows;
    int tx = FloorMod(wx, size);
    int ty = FloorMod(wy, size);
    if ((cell & 2) != 0) tx = size - 1 - tx;
    if ((cell & 4) != 0) ty = size - 1 - ty;
    if (IsKeyed(looks, tile, tx, ty)) {
      if ((layer.settings & kOpaque) != 0) return 0;
      continue;
    }
    return 0xFF000000u | TileColour(tile);
  }
  return kBackground;
}

class LayerTest : public TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    StartEngine();
    ASSERT_FALSE(LoadTiles(kTiles, kSize, Looks()).IsError());
    KGTileAnimSequence* sequence = TileSet()->AddAnimSequence();
    sequence->Add(KGTileAnimTile(kAnimated, 100));
    sequence->Add(KGTileAnimTile(kAnimatedShows, 100));
    engine->SetTime(150);
  }

  // Layers of another tile size take the second tile set, loaded here.
  void LoadPictures(const std::vector<LayerPicture>& layers) {
    std::vector<scene_files::LayerFile> files;
    for (const LayerPicture& layer : layers) {
      const bool second = layer.tileSize != kSize;
      if (second && engine->GetTileSet(2) == nullptr) {
        const std::vector<TileLook> looks = Looks();
        ASSERT_FALSE(LoadTiles(kTiles, layer.tileSize, looks, 2, kTileSetInternal + 1).IsError());
      }
      files.push_back(scene_files::LayerFile{static_cast<unsigned int>(layer.width),
                                             static_cast<unsigned int>(layer.height),
                                             second ? kTileSetInternal + 1 : kTileSetInternal, layer.cells,
                                             layer.settings});
    }
    const KGError error = LoadLevel(files);
    ASSERT_FALSE(error.IsError()) << Message(error);
    Show();
    ASSERT_TRUE(engine->SetCameraPos(kView, layers[0].cameraX, layers[0].cameraY));
    // Layers behind the primary one stand still; their camera is their
    // offset.
    for (std::size_t i = 1; i < layers.size(); ++i)
      Level()->GetLayer(static_cast<int>(i))->SetRelativeOffset(
          KPoint(static_cast<float>(layers[i].cameraX), static_cast<float>(layers[i].cameraY)));
    for (std::size_t i = 0; i < layers.size(); ++i) Level()->GetLayer(static_cast<int>(i))->SetVisibility(layers[i].visible);
  }

  // Compares a grid of pixels and reports the first few that differ.
  void ExpectFrame(const std::vector<LayerPicture>& layers, int step = 3) {
    const platform::ddraw::Pixels frame = Frame();
    ASSERT_EQ(frame.width, 640);
    const std::vector<TileLook> looks = Looks();
    int wrong = 0;
    for (int y = 0; y < 480; y += step)
      for (int x = 0; x < 640; x += step) {
        const std::uint32_t expected = ExpectedPixel(layers, looks, x, y);
        if (frame.At(x, y) == expected) continue;
        if (++wrong <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << frame.At(x, y) << " not " << expected;
      }
    EXPECT_EQ(wrong, 0);
  }
};

// Scattered tiles with every mirror, keyed tiles and an animated one over a
// full layer; the camera puts the view across the front layer's right and
// bottom edges.
TEST_F(LayerTest, TheFrontMostUnkeyedPixelShowsEverywhereAcrossTheWrap) {
  LayerPicture front{24, 18, Filled(24 * 18, kEmptyCell), kDraw, 500, 300};
  for (int r = 0; r < 18; ++r)
    for (int k = 0; k < 24; ++k)
      if ((r * 7 + k * 3) % 4 == 0) front.cells[static_cast<std::size_t>(r * 24 + k)] = Cell((r + k) % kTiles, ((r + k) % 4) * 2);
  LayerPicture back{24, 18, {}, kDraw};
  for (int r = 0; r < 18; ++r)
    for (int k = 0; k < 24; ++k) back.cells.push_back(Cell((r * 3 + k) % kTiles, k % 3 == 0 ? 2 : 0));
  LoadPictures({front, back});
  ExpectFrame({front, back});
}

// Eight columns are fewer than the view shows: the columns repeat, and a
// row holding only column 0 is drawn wherever column 0 comes round, though
// the view's first column (1) lies right of it and its last (21, wrapped 5)
// does not cross the seam.
TEST_F(LayerTest, ALayerNarrowerThanTheViewRepeatsItsColumns) {
  LayerPicture only{8, 20, Filled(8 * 20, kEmptyCell), kDraw, 32, 0};
  for (int r = 0; r < 20; ++r) only.cells[static_cast<std::size_t>(r * 8)] = Cell(static_cast<unsigned int>(r % 3));
  LoadPictures({only});
  ExpectFrame({only});
}

// The view shows columns 20 to 39, wrapped 20 to 29 and 0 to 9: a row with a
// tile only in its last column and one only in column 5 are drawn, one only
// in column 15 shows nothing.
TEST_F(LayerTest, RowsAreDrawnByTheirUsedColumnsOnBothSidesOfTheSeam) {
  LayerPicture wide{30, 15, Filled(30 * 15, kEmptyCell), kDraw, 640, 0};
  wide.cells[0 * 30 + 29] = Cell(1);
  wide.cells[1 * 30 + 5] = Cell(2);
  wide.cells[2 * 30 + 15] = Cell(4);
  wide.cells[3 * 30 + 0] = Cell(1);
  LoadPictures({wide});
  ExpectFrame({wide}, 2);
  EXPECT_EQ(Level()->GetTilesDrawn(), 4) << "row 0 shows again below row 14";
}

TEST_F(LayerTest, AnOpaqueLayerCopiesKeyedPixelsAsZero) {
  LayerPicture opaque{20, 15, Filled(20 * 15, Cell(kHalfKeyed)), kDraw | kOpaque};
  LayerPicture back{20, 15, Filled(20 * 15, Cell(1)), kDraw};
  LoadPictures({opaque, back});
  ExpectFrame({opaque, back});
}

TEST_F(LayerTest, ALayerWithoutTheDrawBitIsCountedButNeitherDrawnNorOffered) {
  LayerPicture hidden{24, 18, Filled(24 * 18, kEmptyCell), 0};
  for (int i = 0; i < 24 * 5; ++i) hidden.cells[static_cast<std::size_t>(i)] = Cell(1);
  LayerPicture back{24, 18, Filled(24 * 18, Cell(2)), kDraw};
  LoadPictures({hidden, back});
  LoggingHook hook;
  UseHook(hook);
  ExpectFrame({hidden, back});
  EXPECT_EQ(Level()->GetTilesDrawn(), 5 * 21 + kVisibleCells);
  EXPECT_EQ(Level()->GetTilesCulled(), 0);
  for (const DDHookCall& call : hook.calls) EXPECT_EQ(call.tile, 2) << "only the drawn layer is offered";
  EXPECT_EQ(hook.calls.size(), static_cast<std::size_t>(kVisibleCells));
}

TEST_F(LayerTest, EmptyCellsAndIdsOutsideTheSetAreNeitherCountedNorDrawnNorOffered) {
  LayerPicture only{24, 18, Filled(24 * 18, kEmptyCell), kDraw};
  only.cells[0] = Cell(1);
  LoadPictures({only});
  LayerAt(0)->GetTileMap()[1] = Cell(40);
  LoggingHook hook;
  UseHook(hook);
  ExpectFrame({only});
  EXPECT_EQ(Level()->GetTilesDrawn(), 1);
  ASSERT_EQ(hook.calls.size(), 1u);
}

// The hook sees the shown tile (an animation's frame), the cell's settings,
// its column and row in the layer, its screen position, the key flag and the
// locked page at the tile's place. The camera left of and above the layer's
// origin puts its last column and row first.
TEST_F(LayerTest, TheHookRecordDescribesTheShownTileOnItsLockedPage) {
  LayerPicture only{24, 18, Filled(24 * 18, kEmptyCell), kDraw, -16, -8};
  only.cells[17 * 24 + 23] = Cell(kOnePixelKeyed);
  only.cells[1 * 24 + 5] = Cell(1);
  only.cells[2 * 24 + 3] = Cell(kAnimated, 2 | 0x100);
  LoadPictures({only});
  LoggingHook hook;
  UseHook(hook);
  ExpectFrame({only});
  ASSERT_EQ(hook.calls.size(), 3u);
  const DDHookCall& wrapped = hook.calls[0];
  EXPECT_EQ(wrapped.tile, kOnePixelKeyed);
  EXPECT_EQ(wrapped.column, 23);
  EXPECT_EQ(wrapped.row, 17);
  EXPECT_EQ(wrapped.x, -32 + 16.0f);
  EXPECT_EQ(wrapped.y, -32 + 8.0f);
  EXPECT_TRUE(wrapped.colourKey);
  const DDHookCall& plain = hook.calls[1];
  EXPECT_EQ(plain.column, 5);
  EXPECT_EQ(plain.x, 5 * 32 + 16.0f);
  EXPECT_EQ(plain.y, 32 + 8.0f);
  EXPECT_FALSE(plain.colourKey);
  const DDHookCall& animated = hook.calls[2];
  EXPECT_EQ(animated.tile, kAnimatedShows);
  EXPECT_EQ(animated.settings, 2 | 0x100);
  EXPECT_EQ(animated.column, 3);
  EXPECT_EQ(animated.row, 2);
  EXPECT_EQ(animated.sourceX, Tile(kAnimatedShows)->GetSurfaceX());
  EXPECT_EQ(animated.sourceY, Tile(kAnimatedShows)->GetSurfaceY());
  EXPECT_EQ(animated.sourcePitch, Pages().Get(1)->width * 4);
  EXPECT_EQ(animated.sourcePixel, 0xFF000000u | TileColour(kAnimatedShows)) << "the page is locked during the call";
}

TEST_F(LayerTest, ATileTheHookClaimsIsNotCopied) {
  LayerPicture only{24, 18, Filled(24 * 18, Cell(1)), kDraw};
  only.cells[5] = Cell(2);
  LoadPictures({only});
  LoggingHook hook;
  hook.answer = [](const KGDrawTileInfoDD& info) { return info.tileId == 2 ? 1 : 0; };
  UseHook(hook);
  LayerPicture seen = only;
  seen.cells[5] = kEmptyCell;
  ExpectFrame({seen});
  EXPECT_EQ(hook.calls.size(), static_cast<std::size_t>(kVisibleCells));
}

TEST_F(LayerTest, EachSystemPageIsLockedOncePerLayerPassAndVideoPagesNever) {
  LayerPicture front{20, 15, Filled(20 * 15, Cell(kHalfKeyed)), kDraw};
  LayerPicture back{20, 15, Filled(20 * 15, Cell(2)), kDraw};
  LoadPictures({front, back});
  IDirectDrawSurface7* system = Pages().Get(1)->surface;
  IDirectDrawSurface7* video = Pages().Get(0)->surface;
  const platform::ddraw::SurfaceCounts systemBefore = *CountsOf(system);
  const platform::ddraw::SurfaceCounts videoBefore = *CountsOf(video);
  ExpectFrame({front, back});
  EXPECT_EQ(CountsOf(system)->locks, systemBefore.locks + 2);
  EXPECT_EQ(CountsOf(system)->unlocks, systemBefore.unlocks + 2);
  EXPECT_EQ(CountsOf(video)->locks, videoBefore.locks);
}

// The back layer's first offered tile arms a lock failure: the front
// layer's first tile cannot lock the page and is skipped, its second tries
// again and is drawn. The back tile under the skipped one was culled.
TEST_F(LayerTest, APageThatWillNotLockSkipsOnlyTheTileThatTriedIt) {
  LayerPicture front{24, 18, Filled(24 * 18, kEmptyCell), kDraw};
  front.cells[0] = front.cells[1] = Cell(1);
  LayerPicture back{24, 18, Filled(24 * 18, Cell(2)), kDraw};
  LoadPictures({front, back});
  LoggingHook hook;
  hook.answer = [&hook](const KGDrawTileInfoDD&) {
    if (hook.calls.size() == 1) FailNext(Fault::kLock, DDERR_GENERIC);
    return 0;
  };
  UseHook(hook);
  LayerPicture frontSeen = front;
  frontSeen.cells[0] = kEmptyCell;
  LayerPicture backSeen = back;
  backSeen.cells[0] = kEmptyCell;
  ExpectFrame({frontSeen, backSeen});
}

TEST_F(LayerTest, OutsideAFrameALayerDrawsNothingAndAnswersSuccess) {
  LayerPicture only{20, 15, Filled(20 * 15, Cell(1)), kDraw};
  LoadPictures({only});
  const int locks = CountsOf(Pages().Get(1)->surface)->locks;
  EXPECT_FALSE(LayerAt(0)->Draw(kView).IsError());
  EXPECT_EQ(CountsOf(Pages().Get(1)->surface)->locks, locks);
}

enum class FrontCells { kFull, kOneKeyed, kOneEmpty, kLastColumnKeyedInRow0 };

struct CullingCase {
  std::string name;
  int frontSize;
  FrontCells cells;
  unsigned int frontSettings;
  bool frontVisible;
  bool frontIgnored;
  bool backCulls;
  bool engineCulls;
  int backOffset;
  int culled;

  friend void PrintTo(const CullingCase& c, std::ostream* out) { *out << c.name; }
};

class Culling : public LayerTest, public ::testing::WithParamInterface<CullingCase> {};

// A back layer of opaque tiles under one front layer: what the front layer
// hides completely is culled, and the picture is the same as without
// culling.
TEST_P(Culling, CullsOnlyTilesOneDrawnFrontLayerHidesWithOpaqueTiles) {
  const CullingCase& c = GetParam();
  const int columns = 1024 / c.frontSize;
  const int rows = 640 / c.frontSize;
  LayerPicture front{columns, rows, Filled(static_cast<unsigned int>(columns * rows), Cell(1)), c.frontSettings};
  front.tileSize = c.frontSize;
  front.visible = c.frontVisible;
  if (c.cells == FrontCells::kOneKeyed) front.cells[static_cast<std::size_t>(2 * columns + 3)] = Cell(kOnePixelKeyed);
  if (c.cells == FrontCells::kOneEmpty) front.cells[static_cast<std::size_t>(2 * columns + 3)] = kEmptyCell;
  if (c.cells == FrontCells::kLastColumnKeyedInRow0)
    front.cells[static_cast<std::size_t>(columns - 1)] = Cell(kOnePixelKeyed);
  LayerPicture back{24, 18, Filled(24 * 18, Cell(2)), kDraw, c.backOffset, 0};
  LoadPictures({front, back});
  LayerAt(0)->SetIgnoreWhileCulling(c.frontIgnored);
  LayerAt(1)->SetCullLayer(c.backCulls);
  engine->AllowTileCullingOptimization(c.engineCulls);
  ExpectFrame({front, back});
  EXPECT_EQ(Level()->GetTilesCulled(), c.culled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Culling,
    ::testing::Values(
        CullingCase{"opaque front", 32, FrontCells::kFull, kDraw, true, false, true, true, 0, kVisibleCells},
        CullingCase{"one keyed front cell", 32, FrontCells::kOneKeyed, kDraw, true, false, true, true, 0,
                    kVisibleCells - 1},
        CullingCase{"one empty front cell", 32, FrontCells::kOneEmpty, kDraw, true, false, true, true, 0,
                    kVisibleCells - 1},
        CullingCase{"invisible front", 32, FrontCells::kFull, kDraw, false, false, true, true, 0, 0},
        CullingCase{"front ignored while culling", 32, FrontCells::kFull, kDraw, true, true, true, true, 0, 0},
        CullingCase{"front without the draw bit", 32, FrontCells::kFull, 0, true, false, true, true, 0, 0},
        CullingCase{"back layer not culled", 32, FrontCells::kFull, kDraw, true, false, false, true, 0, 0},
        CullingCase{"culling off in the engine", 32, FrontCells::kFull, kDraw, true, false, true, false, 0, 0},
        CullingCase{"four opaque 16 pixel cells", 16, FrontCells::kFull, kDraw, true, false, true, true, 0,
                    kVisibleCells},
        CullingCase{"one of four 16 pixel cells keyed", 16, FrontCells::kOneKeyed, kDraw, true, false, true, true, 0,
                    kVisibleCells - 1},
        CullingCase{"left of column 0 with 16 pixel cells", 16, FrontCells::kLastColumnKeyedInRow0, kDraw, true,
                    false, true, true, 16, kVisibleCells - 1},
        CullingCase{"left of column 0 with 24 pixel cells", 24, FrontCells::kLastColumnKeyedInRow0, kDraw, true,
                    false, true, true, 16, kVisibleCells - 1},
        CullingCase{"straddling 24 pixel cells all opaque", 24, FrontCells::kFull, kDraw, true, false, true, true,
                    16, kVisibleCells}),
    test_support::ByPrintedCase());

class OpenLayer : public KGLayerDirectDraw {
 public:
  OpenLayer(KGraphicsEngine* engine, KGLevel* level)
      : KGBoundObjectBase(engine), KGLayerDirectDraw(engine, level) {}
  using KGLayerDirectDraw::GrabFromKLayer;
};

TEST_F(LayerTest, ALayerWithoutDocumentOrTileMapIsRefused) {
  LayerPicture only{20, 15, Filled(20 * 15, Cell(1)), kDraw};
  LoadPictures({only});
  OpenLayer unbound(engine.get(), Level());
  EXPECT_EQ(Message(unbound.Draw(kView)), "No KLayer Attached");
  KLayer empty(nullptr);
  ASSERT_TRUE(unbound.GrabFromKLayer(&empty));
  EXPECT_EQ(Message(unbound.Draw(kView)), "Can't Draw Layer - Tile Map Doesn't Exist");
}

TEST_F(LayerTest, TilesOfASetLoadedAfterAFreedOneStillDraw) {
  ASSERT_FALSE(LoadTiles(3, kSize, {}, 2, kTileSetInternal + 1).IsError());
  const std::string path = "other.kgl";
  ASSERT_TRUE(scene_files::WriteLevel(
      path, 78, {scene_files::LayerFile{20, 15, kTileSetInternal + 1, Filled(20 * 15, Cell(2)), kDraw}}, 3));
  ASSERT_FALSE(engine->LoadLevel(path.c_str(), kLevel).IsError());
  Show();
  ASSERT_FALSE(engine->FreeTileSet(kTileSet).IsError());
  const platform::ddraw::Pixels frame = Frame();
  EXPECT_EQ(frame.At(100, 100), 0xFF000000u | TileColour(2));
}

TEST_F(LayerTest, ATileWithoutASystemMemoryPageIsSkipped) {
  FailNext(Fault::kCreateOffscreenSystem, DDERR_OUTOFMEMORY);
  ASSERT_FALSE(LoadTiles(3, kSize, {}, 2, kTileSetInternal + 1).IsError());
  ASSERT_EQ(Tile(1, 2)->GetSystemSurface(), nullptr);
  ASSERT_TRUE(scene_files::WriteLevel(
      "other.kgl", 78, {scene_files::LayerFile{20, 15, kTileSetInternal + 1, Filled(20 * 15, Cell(1)), kDraw}}, 3));
  ASSERT_FALSE(engine->LoadLevel("other.kgl", kLevel).IsError());
  Show();
  EXPECT_EQ(Frame().At(100, 100), kBackground);
}

// After a resolution change the viewport reaches past the buffers made for
// the first one; nothing is written outside them (the fixture's guard bands)
// and what they hold is drawn.
TEST_F(LayerTest, AViewportLargerThanTheFrameBufferDrawsOnlyInsideIt) {
  LayerPicture only{30, 20, Filled(30 * 20, Cell(1)), kDraw};
  LoadPictures({only});
  ASSERT_FALSE(engine->ChangeResolution(800, 600).IsError());
  EXPECT_EQ(engine->GetViewPort(kView)->screen.right, 799);
  ExpectFrame({only});
}

TEST_F(LayerTest, AViewportOfColumnZeroAloneStaysClipped) {
  LayerPicture only{20, 15, Filled(20 * 15, Cell(1)), kDraw};
  ASSERT_FALSE(LoadLevel({Layer(20, 15, only.cells)}).IsError());
  ASSERT_FALSE(engine->CreateViewPort(kView, RECT{0, 0, 0, 479}, 640, 480, false).IsError());
  ASSERT_FALSE(engine->SetViewPortLevel(kView, kLevel).IsError());
  const platform::ddraw::Pixels frame = Frame();
  EXPECT_EQ(frame.At(0, 100), 0xFF000000u | TileColour(1));
  EXPECT_EQ(frame.At(1, 100), kBackground);
}

}  // namespace
}  // namespace ddraw_engine_test
