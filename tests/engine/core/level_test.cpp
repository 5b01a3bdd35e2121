// Levels, layers, view states and viewports through the headless back end:
// binding counts, draw order, loading, layer edits, the cell and coordinate
// rules, the layer camera, view states and the viewport's rectangle,
// confinement and screen queries.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGTileSets.h"
#include "tests/engine/core/HeadlessEngine.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace headless;

// The fixture gives each test a small viewport showing a level of three layers, and the tests
// change layers, wrapping or camera and then look at what the engine computed. Setting the camera
// stores the wanted position, and Interpolate carries it into the layers' view data that the cell
// and coordinate queries use. The later fixtures load levels from files written on the spot and
// check viewport rectangles, clipping and screen lookups. Most expected numbers come from a map of
// 20 x 15 tiles of 32 pixels that wraps in both directions unless a test turns that off. A tile id
// of 0xFFFF means there is no tile at that place.
std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

// Packs a map cell with the tile id in the upper 16 bits and the settings in the lower 16, so
// Cell(7, 2) is 0x00070002. Settings above 0xFFFF would run into the tile id.
unsigned int Cell(unsigned int tile, unsigned int settings = 0) { return tile << 16 | settings; }

class LevelTest : public ::testing::Test {
 protected:
  // Rectangle edges are inclusive, so this viewport is 64 x 48 pixels. Assigning the level also
  // binds it once, which the binding test counts on.
  void SetUp() override {
    ASSERT_FALSE(engine.Start().IsError());
    view = engine.AddViewPort(3, RECT{0, 0, 63, 47});
    level = engine.AddLevel(1, 3);
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(engine.SetViewPortLevel(3, 1).IsError());
  }

  // Draws one frame and returns the layer ids in drawing order. Old records are cleared first, so
  // the result covers this frame alone.
  std::vector<int> DrawnLayers() {
    engine.layerDraws.clear();
    // ASSERT macros return without a value and cannot be used in a function with a result, hence
    // EXPECT.
    EXPECT_FALSE(engine.DrawFrame().IsError());
    std::vector<int> drawn;
    for (const DrawRecord& r : engine.layerDraws) drawn.push_back(r.id);
    return drawn;
  }

  HeadlessEngine engine;
  HeadlessViewPort* view = nullptr;
  HeadlessLevel* level = nullptr;
};

// SetUp already holds one binding and the test adds a second. The first unbind leaves the layer's
// state in place, the second removes it, and a third is an error.
TEST_F(LevelTest, BindsAreCountedPerViewPort) {
  KGLayer* layer = level->GetLayer(2);
  ASSERT_NE(layer->GetViewPortState(view), nullptr);
  EXPECT_FALSE(level->BindToViewPort(3).IsError());
  EXPECT_FALSE(level->UnbindFromViewPort(3).IsError());
  EXPECT_NE(layer->GetViewPortState(view), nullptr);
  EXPECT_FALSE(level->UnbindFromViewPort(3).IsError());
  EXPECT_EQ(layer->GetViewPortState(view), nullptr);
  EXPECT_EQ(MessageOf(level->UnbindFromViewPort(3)), "Level Not Bound to Target Viewport");
}

TEST_F(LevelTest, LayersAreDrawnLastIndexFirstAndHiddenOnesSkipped) {
  // Layer 0 comes last and so ends up on top of the others.
  EXPECT_EQ(DrawnLayers(), (std::vector<int>{2, 1, 0}));
  level->GetLayer(1)->SetVisibility(false);
  EXPECT_EQ(DrawnLayers(), (std::vector<int>{2, 0}));
  // Layer 2 is drawn first, so its error ends the frame with a single record. The current layer
  // must be cleared on this path too.
  static_cast<HeadlessLayer*>(level->GetLayer(2))->drawError = KGError("Layer Failed");
  engine.layerDraws.clear();
  EXPECT_EQ(MessageOf(engine.DrawFrame()), "Layer Failed");
  EXPECT_EQ(engine.layerDraws.size(), 1u);
  EXPECT_EQ(engine.GetCurrentLayer(), nullptr);
}

TEST_F(LevelTest, AnIsometricViewBracketsEachLayer) {
  ASSERT_FALSE(engine.CreateViewPort(4, RECT{0, 0, 63, 47}, 640, 480, true).IsError());
  // Assigning -1 takes the level off the flat viewport, whose draws would otherwise add records of
  // their own.
  ASSERT_FALSE(engine.SetViewPortLevel(3, -1).IsError());
  ASSERT_FALSE(engine.SetViewPortLevel(4, 1).IsError());
  // Only layer 2 stays visible, which leaves one start, one layer and one end to compare.
  level->GetLayer(0)->SetVisibility(false);
  level->GetLayer(1)->SetVisibility(false);
  engine.layerDraws.clear();
  ASSERT_FALSE(engine.DrawFrame().IsError());
  std::vector<std::string> kinds;
  for (const DrawRecord& r : engine.layerDraws) kinds.push_back(r.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"iso start", "layer", "iso end"}));
}

TEST_F(LevelTest, MovingAndDeletingLayersKeepIndicesAndThePrimary) {
  KGLayer* first = level->GetLayer(0);
  KGLayer* second = level->GetLayer(1);
  // Moving a layer onto its own position is refused.
  EXPECT_FALSE(level->MoveLayer(1, 1));
  // The target is an insertion point counted before the layer is taken out: 3 means behind the
  // last of three layers, and the moved layer ends at index 2.
  ASSERT_TRUE(level->MoveLayer(0, 3));
  EXPECT_EQ(level->GetLayer(2), first);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(level->GetLayer(i)->GetIndex(), i);
  // The cached primary follows the index, not the moved layer.
  EXPECT_EQ(level->GetLayerPrimary(), second);
  // The order is now second, third, first. Two deletions at index 0 leave the layer that was
  // moved, and it becomes the primary.
  ASSERT_TRUE(level->DeleteLayer(0));
  ASSERT_TRUE(level->DeleteLayer(0));
  EXPECT_EQ(level->GetLayerPrimary(), first);
  ASSERT_TRUE(level->DeleteLayer(0));
  EXPECT_EQ(level->GetLayerPrimary(), nullptr);
  EXPECT_FALSE(level->GetHorzWrapping());
  // Camera code copes with a level that lost its primary layer.
  EXPECT_TRUE(engine.SetCameraPos(3, 5.0, 5.0));
  engine.UpdateFrame();
  engine.Interpolate(1.0f);
  EXPECT_FALSE(engine.DrawFrame().IsError());
}

TEST_F(LevelTest, InsertedLayersAreBoundToTheShowingViewPorts) {
  // With three layers, positions up to 3 can be inserted at, so 4 is refused.
  EXPECT_FALSE(level->InsertLayer(4, 900, 4, 4));
  // Differs from the accepted call below only in the tile set id, so that alone is what gets
  // refused.
  EXPECT_FALSE(level->InsertLayer(1, 12345, 4, 4));
  ASSERT_TRUE(level->InsertLayer(1, 900, 4, 4));
  ASSERT_EQ(level->GetNumLayers(), 4);
  EXPECT_EQ(level->GetLayer(1)->GetWidth(), 4u);
  // The old last layer moves from index 2 to 3 and has to be renumbered.
  EXPECT_EQ(level->GetLayer(3)->GetIndex(), 3);
  EXPECT_NE(level->GetLayer(1)->GetViewPortState(view), nullptr);
  // The copy goes in at index 0; its width of 4 tells it apart from the original 20 column layers.
  ASSERT_TRUE(level->CopyLayer(1, 0));
  EXPECT_EQ(level->GetLayer(0)->GetWidth(), 4u);
  // There is no layer 9, so the lookup reports no tile instead of failing.
  EXPECT_EQ(level->GetTileIDByTile(0, 0, 9), 0xFFFF);
  EXPECT_EQ(level->GetLayer(-1), nullptr);
}

// The level was bound when its viewport went away: a new viewport of the
// same id would otherwise meet the old layer states.
TEST_F(LevelTest, DeletingAViewPortUnbindsItsLevel) {
  // The viewport is deleted while still showing the level, so the deletion itself has to release
  // the binding.
  EXPECT_TRUE(engine.DeleteViewPort(3));
  EXPECT_EQ(level->GetNumBoundViewPorts(), 0);
  EXPECT_EQ(level->GetLayer(0)->GetViewPortState(nullptr), nullptr);
  view = engine.AddViewPort(3, RECT{0, 0, 63, 47});
  ASSERT_FALSE(engine.SetViewPortLevel(3, 1).IsError());
  engine.UpdateFrame();
  engine.Interpolate(1.0f);
  EXPECT_FALSE(engine.DrawFrame().IsError());
}

TEST_F(LevelTest, CellRulesWrapAndFlag) {
  KGLayer* layer = level->GetLayer(0);
  // Column 19 is the last one, so column -1 wraps around to it.
  ASSERT_TRUE(layer->SetTile(19, 0, Cell(7, 2)));
  EXPECT_EQ(layer->GetTileIDByTile(-1, 0), 7);
  EXPECT_EQ(layer->GetTileSettings(-1, 0), 2);
  // Turns off horizontal wrapping only; rows still wrap, as the lookup at row -15 shows.
  layer->SetWrapping(false, true);
  EXPECT_EQ(layer->GetTileIDByTile(-1, 0), 0xFFFF);
  EXPECT_EQ(layer->GetTileIDByTile(20, 0), 0xFFFF);
  EXPECT_FALSE(layer->SetTileIDByTile(3, 20, 0));
  // Whole cells wrap whatever the flags say.
  ASSERT_TRUE(layer->SetTile(0, 0, Cell(5)));
  EXPECT_EQ(layer->GetTile(20, 0), Cell(5));
  EXPECT_EQ(layer->GetTileIDByTile(0, -15), 5);
  // The last argument forces wrapping. Without it, a column outside an axis that does not wrap
  // gives a null pointer.
  EXPECT_EQ(layer->GetTilePtr(20, 0, false), nullptr);
  EXPECT_EQ(layer->GetTilePtr(20, 0, true), layer->GetTileMap());
  // Without force, a pixel left of the map gives -1 and one to the right gives -2. With force, -5
  // becomes 635 and lands in column 635 / 32 = 19.
  const struct {
    int pixel;
    bool force;
    int tile;
  } cases[] = {{-5, false, -1}, {640, false, -2}, {-5, true, 19}, {640, true, 0}, {639, false, 19}, {31, false, 0}};
  for (const auto& c : cases) EXPECT_EQ(layer->GetTileX(c.pixel, c.force), c.tile) << c.pixel << c.force;
  // An axis that does not wrap returns the value unchanged. The vertical axis does wrap: -21 + 2 *
  // 15 = 9 for tiles and 480 - 0.5 = 479.5 for pixels.
  EXPECT_EQ(layer->ValidateCoord(-1, KGCoordinateHorizontal, false), -1);
  EXPECT_EQ(layer->ValidateCoord(-21, KGCoordinateVertical, false), 9);
  EXPECT_DOUBLE_EQ(layer->ValidatePCoord(-0.5, KGCoordinateVertical, false), 479.5);
}

TEST_F(LevelTest, DistancesTakeTheShortWayAcrossTheSeam) {
  KGLayer* layer = level->GetLayer(0);
  const int w = 640;
  // Straight across the distance is 620, but over the seam it is only 20 to the left.
  EXPECT_EQ(layer->ComputeXDistance(10, w - 10), -20);
  EXPECT_EQ(layer->ComputeXDistance(w - 10, 10), 20);
  // Exactly half the map is a tie, and the positive direction wins.
  EXPECT_EQ(layer->ComputeXDistance(0, w / 2), w / 2);
  EXPECT_EQ(layer->ComputeXDistance(5, 5 + w), 0);
  // Without wrapping the result is the plain difference, even for points outside the map.
  layer->SetWrapping(false, false);
  EXPECT_EQ(layer->ComputeXDistance(10, w - 10), w - 20);
  EXPECT_EQ(layer->ComputeYDistance(30, -5), -35);
}

TEST_F(LevelTest, ViewportizeChoosesTheCopyNearTheView) {
  KGLayer* layer = level->GetLayer(0);
  engine.SetSmoothScrolling(false);
  // The rectangle and the stored width are changed together so that both describe a view of 100
  // pixels.
  view->screen.right = 99;
  view->viewWidth = 100;
  ASSERT_TRUE(engine.SetCameraPos(3, 600.0, 0.0));
  engine.Interpolate(1.0f);
  // The map repeats every 640 pixels, so x = 20 also appears at 660, which is 660 - 600 = 60 in
  // the view. Pixel 590 is nearer as it stands and gives -10.
  EXPECT_EQ(layer->ViewportizeX(20, 0), 60);
  EXPECT_EQ(layer->ViewportizeX(590, 0), -10);
  EXPECT_EQ(layer->ViewportizeX(600, 0), 0);
  EXPECT_DOUBLE_EQ(layer->ViewportizeX(20.0, 0.0), 60.0);
  layer->SetWrapping(false, false);
  // With wrapping off there is no second copy, so the result is 20 - 600 = -580.
  EXPECT_EQ(layer->ViewportizeX(20, 0), -580);
}

// The scroll type with its two parameters, the camera x to set and the layer's resulting x.
struct ScrollCase {
  const char* name;
  int type;
  float constant;
  float offset;
  double camera;
  double expected;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollTypeTest : public LevelTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTypeTest, NonPrimaryLayersFollowTheCameraByType) {
  const ScrollCase& c = GetParam();
  // Layer 0 is the primary and follows the camera directly, so the scroll types are tried on layer
  // 1.
  KGLayer* layer = level->GetLayer(1);
  // 40 tiles: 1280 pixels against the primary's 640 and a 64-pixel view.
  ASSERT_TRUE(layer->ChangeDimensions(40, 15));
  layer->SetScrollTypeX(KLayerScrollType{c.type});
  layer->SetConstantScroll(KPoint(c.constant, 0.0f));
  layer->SetRelativeOffset(KPoint(c.offset, 0.0f));
  ASSERT_TRUE(engine.SetCameraPos(3, c.camera, 0.0));
  engine.Interpolate(1.0f);
  EXPECT_DOUBLE_EQ(layer->GetCameraPos().x, c.expected);
  // The position is kept in the layer and in its state for the viewport, and the two must agree.
  EXPECT_DOUBLE_EQ(layer->GetViewPortState(view)->current.cameraX, c.expected);
}

// Proportional scrolling maps the primary's travel onto the layer's: camera 288 is half of 640 -
// 64 = 576, so the layer stands at half of 1280 - 64 = 1216, which is 608. For type 3, a constant
// of 500 turns 100 into 50.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollTypeTest,
                         ::testing::Values(ScrollCase{"StaysPut", 0, 0, 0, 100, 0},
                                           ScrollCase{"StaysPutWithOffset", 4, 0, 7, 100, 7},
                                           ScrollCase{"Proportional", 2, 0, 0, 288, (1280 - 64) * 288.0 / (640 - 64)},
                                           ScrollCase{"HalfSpeed", 3, 500, 0, 100, 50},
                                           ScrollCase{"WithTheCamera", 9, 0, 0.5f, 100, 100.5}),
                         test_support::ByPrintedCase());

struct ViewCase {
  const char* name;
  double camera;
  bool smooth;
  // The left pixel is wrapped into the map but the columns are not, so they can be negative. The
  // offset is how many pixels of the first column are already scrolled out.
  int left, firstColumn, lastColumn, offset;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class ViewStateTest : public LevelTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewStateTest, WorkedCameraPositions) {
  const ViewCase& c = GetParam();
  engine.SetSmoothScrolling(c.smooth);
  // No confinement on a wrapping layer; the view is 64 pixels wide.
  ASSERT_TRUE(engine.SetCameraPos(3, c.camera, 0.0));
  engine.Interpolate(1.0f);
  KGLayer* layer = level->GetLayer(0);
  EXPECT_EQ(layer->firstColumn, c.firstColumn);
  EXPECT_EQ(layer->lastColumn, c.lastColumn);
  EXPECT_EQ(layer->offsetX, c.offset);
  EXPECT_EQ(layer->GetPixelView().left, c.left);
}

// A camera at -0.5 rounds down to pixel -1, which wraps to 639. It lies in column -1 with 31
// pixels scrolled out, and the last pixel, -1 + 63 = 62, is in column 1. At 100 the first column
// is 3 with offset 4, and pixel 163 is in column 5.
INSTANTIATE_TEST_SUITE_P(Cases, ViewStateTest,
                         ::testing::Values(ViewCase{"LeftOfTheMap", -0.5, false, 639, -1, 1, 31},
                                           ViewCase{"Inside", 100.0, false, 100, 3, 5, 4},
                                           ViewCase{"InsideSmooth", 100.0, true, 100, 3, 5, 4}),
                         test_support::ByPrintedCase());

TEST_F(LevelTest, WrappedBoundsCrossTheSeam) {
  engine.SetSmoothScrolling(false);
  ASSERT_TRUE(engine.SetCameraPos(3, 620.0, 0.0));
  engine.Interpolate(1.0f);
  KGLayer* layer = level->GetLayer(0);
  // 620 / 32 gives column 19. The last pixel, 683, is in column 21, which wraps to 1, so the first
  // column is greater than the last and code walking a row has to go around the seam.
  EXPECT_EQ(layer->wrappedFirstColumn, 19);
  EXPECT_EQ(layer->wrappedLastColumn, 1);
  EXPECT_EQ(layer->noSeam, 0u);
  EXPECT_EQ(layer->firstCell, layer->GetTileMap() + 19);
  // The end pointer is one past the last cell of the row, where reading has to jump back to column
  // 0.
  EXPECT_EQ(layer->firstRowEnd, layer->GetTileMap() + 20);
}

TEST_F(LevelTest, StatesInterpolateScrollsButNotJumps) {
  KGLayer* layer = level->GetLayer(0);
  engine.UpdateFrame();
  KGLayerViewPortState* state = layer->GetViewPortState(view);
  ASSERT_TRUE(state->valid);
  // The first step has nothing earlier to start from, so both snapshots are equal and
  // interpolation stands still.
  EXPECT_DOUBLE_EQ(state->previous.cameraX, state->current.cameraX);
  ASSERT_TRUE(engine.ScrollLevel(3, 10.0, 0.0));
  engine.UpdateFrame();
  engine.Interpolate(0.5f);
  // A scroll from 0 to 10 is halfway at 5.
  EXPECT_DOUBLE_EQ(layer->GetCameraPos().x, 5.0);
  ASSERT_TRUE(engine.SetCameraPos(3, 200.0, 0.0));
  // A set position is a jump: it invalidates the states, so the next interpolation shows 200 at
  // once instead of gliding there from the old position.
  EXPECT_FALSE(layer->AreStatesValid(view));
  engine.Interpolate(0.5f);
  EXPECT_DOUBLE_EQ(layer->GetCameraPos().x, 200.0);
}

class LevelFileTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    // The base class prepares the temporary folder, so it has to run before the tile set is
    // written.
    TempFolderTest::SetUp();
    ASSERT_FALSE(engine.Start().IsError());
    // The tile set carries id 40 in its file and has 16-pixel tiles, but the engine registers it
    // as number 1. Level files refer to it by 40.
    ASSERT_TRUE(scene_files::WriteTileSet("a.KGT", 40, 16, 16, 8));
    ASSERT_FALSE(engine.LoadTileSet("a.KGT", 1).IsError());
  }
  HeadlessEngine engine;
};

TEST_F(LevelFileTest, LoadBuildsOneLayerPerDocumentLayer) {
  // Two layers, the first 4 x 3 with its first two cells given and the second 2 x 2 without any.
  // The number 77 is stored in the file, while 5 is the id the engine uses for the loaded level.
  ASSERT_TRUE(scene_files::WriteLevel("a.KGL", 77, {{4, 3, 40, {Cell(1), Cell(2, 4)}}, {2, 2, 40, {}}}, 8));
  const KGError error = engine.LoadLevel("a.KGL", 5);
  ASSERT_FALSE(error.IsError()) << MessageOf(error);
  KGLevel* loaded = engine.GetLevel(5);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetInternalID(), 77);
  ASSERT_EQ(loaded->GetNumLayers(), 2);
  EXPECT_EQ(loaded->GetLayerPrimary(), loaded->GetLayer(0));
  EXPECT_EQ(loaded->GetTileIDByTile(1, 0, 0), 2);
  EXPECT_EQ(loaded->GetLayer(0)->GetTileSettings(1, 0), 4);
  // 2 columns of 16 pixels.
  EXPECT_EQ(loaded->GetLayer(1)->GetPixelWidth(), 32u);
  EXPECT_EQ(loaded->GetLayer(1)->GetTileSet(), engine.GetTileSet(1));
  // The 0 is not the engine id 5 under which the level was loaded. Loading the saved copy as level
  // 6 shows that the cells survive the round trip.
  ASSERT_FALSE(engine.SaveLevel("b.KGL", 0).IsError());
  ASSERT_FALSE(engine.LoadLevel("b.KGL", 6).IsError());
  EXPECT_EQ(engine.GetLevel(6)->GetTileIDByTile(0, 0, 0), 1);
  EXPECT_EQ(MessageOf(engine.SaveLevel("c.KGL", 2)), "Couldn't Find Level To Save");
}

TEST_F(LevelFileTest, LoadFailuresLeaveNoLevel) {
  // No tile set with id 41 is loaded, so the level cannot be built and the file is reported as
  // corrupt.
  ASSERT_TRUE(scene_files::WriteLevel("other.KGL", 1, {{4, 3, 41, {}}}));
  EXPECT_EQ(MessageOf(engine.LoadLevel("other.KGL", 5)),
            "Failure while loading level 'other.KGL'.\nCause: File appears corrupt.");
  EXPECT_EQ(MessageOf(engine.LoadLevel("none.KGL", 5)),
            "Failure while loading level 'none.KGL'.\nCause: Could not open file.");
  EXPECT_EQ(engine.GetLevel(5), nullptr);
  // The failed load closed its file: it can be replaced at once.
  EXPECT_TRUE(platform::RemoveFile("other.KGL"));
}

TEST_F(LevelFileTest, NewChecksItsArguments) {
  // Each case spoils a single argument of an otherwise valid call, so the message shows which
  // check refused it.
  const struct {
    int levelId, tileSet, width, height, layers;
    const char* message;
  } cases[] = {{-1, 40, 4, 4, 1, "Invalid Level ID"},
               {1, 40, 0, 4, 1, "Invalid Level Dimensions"},
               {1, 41, 4, 4, 1, "Invalid Tile Set ID"},
               {1, 40, 4, 4, 0, "Standard Level Class Initialization Failure"}};
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf(engine.NewLevel(c.levelId, c.tileSet, c.width, c.height, c.layers, 9)), c.message);
  }
  EXPECT_EQ(engine.GetLevel(9), nullptr);
  ASSERT_FALSE(engine.NewLevel(1, 40, 4, 4, 2, 9).IsError());
  EXPECT_EQ(engine.GetLevel(9)->GetNumLayers(), 2);
}

class ViewPortTest : public LevelTest {};

TEST_F(ViewPortTest, SetValidatesAndSizes) {
  auto* full = engine.AddViewPort(5, RECT{0, 0, 639, 479});
  EXPECT_EQ(full->viewWidth, 640);
  EXPECT_FLOAT_EQ(full->halfViewHeight, 240.0f);
  // The rectangle lies beyond the right edge of the 640 pixel screen, so it shrinks to a single
  // pixel at 0 instead of getting an empty or negative size.
  auto* outside = engine.AddViewPort(6, RECT{700, 0, 800, 10});
  EXPECT_EQ(outside->screen.right, 0);
  EXPECT_EQ(outside->viewWidth, 1);
}

TEST_F(ViewPortTest, ResolutionChangesFollowTheEdgeTypes) {
  auto* keep = engine.AddViewPort(5, RECT{0, 0, 639, 479});
  auto* scale = engine.AddViewPort(6, RECT{0, 0, 639, 479});
  scale->SetEdgeType(KGEdgeRight, KGEdgeScale);
  scale->SetEdgeType(KGEdgeBottom, KGEdgeScale);
  // Setting the resolution already in use changes nothing and returns false.
  EXPECT_FALSE(keep->SetCurrentResolution(640, 480));
  ASSERT_FALSE(engine.ChangeResolution(800, 600).IsError());
  // An edge of the default type keeps its distance to the screen border: 639 becomes 799. A scaled
  // edge is multiplied and cut down: 639 * 800 / 640 = 798.75 gives 798, so the view is 799 wide.
  EXPECT_EQ(keep->screen.right, 799);
  EXPECT_EQ(keep->screen.bottom, 599);
  EXPECT_EQ(scale->screen.right, 798);
  EXPECT_EQ(scale->screen.bottom, 598);
  EXPECT_EQ(scale->viewWidth, 799);
}

TEST_F(ViewPortTest, TheCameraStaysInsideALevelThatDoesNotWrap) {
  auto* tall = engine.AddViewPort(5, RECT{0, 0, 99, 479});
  // The primary layer: 20 x 15 tiles of 32, so 640 x 480 pixels.
  KGLayer* primary = level->GetLayerPrimary();
  // 31 rows of 32 make the level 992 pixels high, more than the 480 of the view, which leaves room
  // to scroll.
  ASSERT_TRUE(primary->ChangeDimensions(20, 31));
  ASSERT_FALSE(engine.SetViewPortLevel(5, 1).IsError());
  ASSERT_TRUE(engine.SetCameraPos(5, 0.0, 900.0));
  // A level that wraps has no edge to stop at, so the camera may go past 992 - 480 = 512.
  EXPECT_DOUBLE_EQ(tall->cameraY, 900.0);
  level->SetWrapping(false, false);
  // The position is set again after wrapping is turned off, and this time it is held at 512.
  ASSERT_TRUE(engine.SetCameraPos(5, 0.0, 900.0));
  EXPECT_DOUBLE_EQ(tall->cameraY, 992.0 - 480.0);
  ASSERT_TRUE(engine.SetCameraPos(5, -20.0, -20.0));
  EXPECT_DOUBLE_EQ(tall->cameraY, 0.0);
  EXPECT_DOUBLE_EQ(tall->cameraX, 0.0);
  // A left border of -10 lets the camera leave the level by 10 pixels, so scrolling 20 to the left
  // stops at -10.
  tall->SetConfinementBorder(KTRect<int>(-10, 0, 0, 0));
  ASSERT_TRUE(engine.ScrollLevel(5, -20.0, 0.0));
  EXPECT_DOUBLE_EQ(tall->cameraX, -10.0);
  ASSERT_TRUE(engine.SetCameraPos(5, 1000.0, 0.0));
  // On the right the limit is 640 - 100 = 540.
  EXPECT_DOUBLE_EQ(tall->cameraX, 540.0);
}

TEST_F(ViewPortTest, ClipKeepsWhatIsInsideTheView) {
  // The view is 64 pixels wide. At x = -10 the first 10 columns are cut off, so 22 remain and
  // reading starts at source column 10. At x = 50 only 64 - 50 = 14 fit. An image that merely
  // touches an edge, at -32 or 64, is not visible.
  const struct {
    int x, width;
    bool visible;
    int clippedX, clippedWidth, sourceX;
  } cases[] = {{-10, 32, true, 0, 22, 10}, {-32, 32, false, -32, 32, 0}, {50, 32, true, 50, 14, 0},
               {64, 32, false, 64, 32, 0}};
  for (const auto& c : cases) {
    // The call changes these through pointers, so they are set up anew for each case.
    int x = c.x, y = 0, width = c.width, height = 8, sourceX = 0, sourceY = 0;
    EXPECT_EQ(view->ClipViewPortCoords(&x, &y, &width, &height, &sourceX, &sourceY), c.visible) << c.x;
    if (!c.visible) continue;
    EXPECT_EQ(x, c.clippedX);
    EXPECT_EQ(width, c.clippedWidth);
    EXPECT_EQ(sourceX, c.sourceX);
  }
}

TEST_F(ViewPortTest, ScreenQueriesUseTheRectangleInclusively) {
  auto* inset = engine.AddViewPort(5, RECT{100, 50, 163, 97});
  ASSERT_FALSE(engine.SetViewPortLevel(5, 1).IsError());
  KGLayer* layer = level->GetLayer(0);
  ASSERT_TRUE(layer->SetTile(1, 1, Cell(9)));
  ASSERT_TRUE(engine.SetCameraPos(5, 16.0, 16.0));
  int column = -5, row = -5;
  // Screen positions are made relative to the viewport and then moved by the camera: 20 + 16 = 36,
  // which is column 1 and row 1.
  EXPECT_EQ(inset->GetTileIDByScreen(100 + 20, 50 + 20, 0, &column, &row), 9);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 1);
  ASSERT_TRUE(layer->SetTile(2, 1, Cell(6)));
  // The last pixel still counts as inside: 63 + 16 = 79 is column 2 and 47 + 16 = 63 is row 1. One
  // pixel further right there is no tile. Null is accepted for results the caller does not need.
  EXPECT_EQ(inset->GetTileIDByScreen(163, 97, 0, nullptr, nullptr), 6);
  EXPECT_EQ(inset->GetTileIDByScreen(164, 97, 0, nullptr, nullptr), 0xFFFF);
  EXPECT_EQ(inset->GetTileCoordsByScreen(99, 60, 0).x, -1);
  EXPECT_TRUE(inset->SetTileIDByScreen(4, 120, 70, 0));
  EXPECT_EQ(layer->GetTileIDByTile(1, 1), 4);
  // A layer index that does not exist gives the same answer as a point outside the viewport.
  EXPECT_EQ(inset->GetTileIDByScreen(120, 70, -1, nullptr, nullptr), 0xFFFF);
  EXPECT_TRUE(inset->GetTileXY(163, 97, 0, &column, &row));
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 1);
}

TEST_F(ViewPortTest, IsometricTileLookupOfAOnePixelView) {
  // This rectangle is off the screen and shrinks to one pixel, the smallest view the isometric
  // lookup has to handle.
  ASSERT_FALSE(engine.CreateViewPort(7, RECT{700, 0, 800, 10}, 640, 480, true).IsError());
  ASSERT_FALSE(engine.SetViewPortLevel(7, 1).IsError());
  // The view is 1 x 1: its one pixel maps to the quad's first corner.
  const KTPoint<int> tile = level->GetTileCoordsByView(engine.GetViewPort(7), 0, 0, 0);
  EXPECT_GE(tile.x, 0);
  EXPECT_GE(tile.y, 0);
}

TEST_F(ViewPortTest, IsometricTraceVisitsEveryRunAcrossTheSeam) {
  ASSERT_FALSE(engine.CreateViewPort(8, RECT{0, 0, 63, 47}, 640, 480, true).IsError());
  KGViewPort* iso = engine.GetViewPort(8);
  ASSERT_FALSE(engine.SetViewPortLevel(8, 1).IsError());
  ASSERT_TRUE(engine.SetCameraPos(8, 0.0, 100.0));
  auto* layer = static_cast<HeadlessLayer*>(level->GetLayer(0));
  // Computes the isometric rows for this viewport; the trace below relies on them and on their
  // tile total.
  layer->RecomputeView(iso);
  ASSERT_GT(layer->isoRows->NumItems(), 0);
  EXPECT_GT(layer->GetTotalIsoTiles(), 0);
  // The callback is a lambda without captures, so it can only reach a static variable. It is
  // cleared because its contents outlive a single run of the test.
  static std::vector<KGIsoViewTraceData> seen;
  seen.clear();
  layer->InitIsoViewTrace(KGIsoViewTraceFunc([](KGIsoViewTraceData* data) { seen.push_back(*data); }), iso);
  // The work happens in the callback, so the body stays empty; the loop ends when the trace
  // reports that nothing is left.
  while (layer->ContinueIsoViewTrace()) {
  }
  EXPECT_EQ(static_cast<int>(seen.size()), layer->GetTotalIsoTiles());
  bool crossed = false;
  for (const KGIsoViewTraceData& d : seen) {
    EXPECT_GE(d.column, 0);
    EXPECT_LT(d.column, 20);
    // The cell pointer must match row * 20 + column in the map, so wrapped columns may not run on
    // into the next row.
    EXPECT_EQ(d.cell, layer->GetTileMap() + d.mapRow * 20 + d.column);
    // A tile in column 0 that is not the first of its run was reached by stepping over from column
    // 19.
    if (d.tileNumber > 0 && d.column == 0) crossed = true;
  }
  // The camera sits on the left edge, so runs continue from the right.
  EXPECT_TRUE(crossed);
  // Layer 1 was not recomputed for this view, so its total is still 0.
  EXPECT_EQ(level->GetLayer(1)->GetTotalIsoTiles(), 0);
}

}  // namespace
