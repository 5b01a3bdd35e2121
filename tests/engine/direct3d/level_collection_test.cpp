// Direct3D levels and layers beside the tile drawing: the failure messages,
// saving by position, layers added to a bound level, the device state
// around a level, and isometric viewports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "engine/core/KGViewPort.h"
#include "tests/engine/direct3d/level_fixture.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/support/case_names.h"

namespace d3d_engine_test {
namespace {

// Checks levels and layers through return values, layer state, recorded device calls and pixels.
// Most tests follow one order: start the engine with static or dynamic buffers, load tiles, load a
// level, then show it in the viewport, because each step uses what the one before it made. The
// failure table instead stops before the level is shown, so that each entry can bind or withhold
// what it needs to provoke its message.
struct FailureCase {
  const char* name;
  bool dynamic;
  // The function names the base fixture because LevelFailures is declared further down; entries
  // that need FirstLayer cast back to it, which holds since TEST_P runs them on that class.
  std::function<KGError(LevelTest&, KGraphicsEngineDirect3D&)> provoke;
  const char* message;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class LevelFailures : public LevelTest, public ::testing::WithParamInterface<FailureCase> {
 public:
  // Public because the lambdas in the table are not members of the fixture.
  KGLayerDirect3D* FirstLayer() { return LayerAt(0); }
};

TEST_P(LevelFailures, GiveTheirMessage) {
  StartDrawing(GetParam().dynamic, 1);
  LoadTiles(4);
  // A layer of 24 x 18 tiles of 32 pixels is 768 x 576, larger than the 640 x 480 view.
  ASSERT_FALSE(LoadLevel({Layer(24, 18, Filled(24 * 18, Cell(1)))}).IsError());
  ASSERT_FALSE(engine->CreateViewPort(kView, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
  // Viewport 2 exists but gets no level, which makes it the viewport a static layer has no buffer
  // for.
  ASSERT_FALSE(engine->CreateViewPort(2, RECT{0, 0, 99, 99}, 640, 480, false).IsError());
  const KGError error = GetParam().provoke(*this, *engine);
  EXPECT_EQ(Message(error), GetParam().message);
  EXPECT_EQ(error.GetErrorType(), KGErrorFormatted);
}

// The flag after the name selects dynamic buffers. Entries about missing or refused vertex buffers
// use false, since a static layer keeps one buffer per viewport it is bound to. Saving at position
// 1 fails because the single loaded level sits at position 0.
const FailureCase kFailures[] = {
    {"DrawUnbound", true,
     [](LevelTest& t, KGraphicsEngineDirect3D&) {
       return static_cast<LevelFailures&>(t).FirstLayer()->GetOwnerLevel()->Draw(kView);
     },
     "Not Bound To Target Viewport"},
    {"StaticDrawWithoutBuffer", false,
     [](LevelTest& t, KGraphicsEngineDirect3D& e) {
       // Binding to kView gives the layer one buffer, so the failing Draw(2) shows that buffers
       // are looked up by viewport and not merely checked for existence.
       EXPECT_FALSE(e.SetViewPortLevel(kView, kLevel).IsError());
       return static_cast<LevelFailures&>(t).FirstLayer()->Draw(2);
     },
     "Could Not Find Proper Vertex Buffer For Rendering"},
    {"StaticUnbindNeverBound", false,
     [](LevelTest& t, KGraphicsEngineDirect3D&) {
       return static_cast<LevelFailures&>(t).FirstLayer()->UnbindFromViewPort(2);
     },
     "Could Find Proper Vertex Buffer For Removal"},
    {"StaticBufferRefused", false,
     [](LevelTest& t, KGraphicsEngineDirect3D&) {
       // Armed right before the bind, so that no earlier buffer creation uses up the fault.
       platform::d3d::FailNext(platform::d3d::Fault::kCreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
       return static_cast<LevelFailures&>(t).FirstLayer()->BindToViewPort(kView);
     },
     "Failed To Create Vertex Buffer"},
    {"SavePastTheLevels", true, [](LevelTest&, KGraphicsEngineDirect3D& e) { return e.SaveLevel("never.kgl", 1); },
     "Desired Level Not Found"},
};

INSTANTIATE_TEST_SUITE_P(All, LevelFailures, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LevelTest, SaveTakesThePositionInTheCollection) {
  StartDrawing(true, 1);
  LoadTiles(4);
  // The last two numbers are the level's id and its internal id. Keeping both apart from the
  // positions 0 and 1 shows which of the three SaveLevel goes by.
  ASSERT_FALSE(LoadLevel({Layer(4, 4, {})}, 5, 55).IsError());
  ASSERT_FALSE(LoadLevel({Layer(4, 4, {})}, 7, 77).IsError());
  const std::string path = (folder / "saved.kgl").string();
  ASSERT_FALSE(engine->SaveLevel(path.c_str(), 1).IsError());
  // Loading the saved file under a new id reveals which level was written: internal id 77 belongs
  // to the second one, at position 1.
  ASSERT_FALSE(engine->LoadLevel(path.c_str(), 9).IsError());
  EXPECT_EQ(engine->GetLevel(9)->GetInternalID(), 77);
}

// Static levels: a layer added to a level already shown gets its buffer.
TEST_F(LevelTest, LayersAddedToABoundLevelAreBoundToo) {
  StartDrawing(false, 1);
  LoadTiles(4);
  std::vector<unsigned int> cells = Filled(24 * 18, kEmpty);
  cells[0] = Cell(2, 4);
  ASSERT_FALSE(LoadLevel({Layer(24, 18, cells), Layer(24, 18, {})}).IsError());
  Show();

  // With two layers present, position 2 is the end, so the copy is appended. It must carry the
  // cells along and receive its own buffer for the viewport that already shows the level.
  ASSERT_TRUE(Level()->CopyLayer(0, 2));
  ASSERT_EQ(Level()->GetNumLayers(), 3);
  EXPECT_EQ(LayerAt(2)->GetIndex(), 2);
  EXPECT_EQ(LayerAt(2)->GetTile(0, 0), Cell(2, 4));
  EXPECT_NE(LayerAt(2)->GetVBuffer(kView), nullptr);

  // Inserting at 1 moves the former layers 1 and 2 to 2 and 3. Each layer stores its own index, so
  // the loop below checks that all four were renumbered.
  ASSERT_TRUE(Level()->InsertLayer(1, kTileSetInternal, 5, 5));
  ASSERT_EQ(Level()->GetNumLayers(), 4);
  EXPECT_EQ(LayerAt(1)->GetWidth(), 5u);
  EXPECT_NE(LayerAt(1)->GetVBuffer(kView), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(LayerAt(i)->GetIndex(), i);
  // Position 9 lies beyond the end and is refused.
  EXPECT_FALSE(Level()->InsertLayer(9, kTileSetInternal, 5, 5));
  // The view still draws after both changes. The expected texel uses 31 - 3 = 28, the mirrored
  // coordinate inside a 32-pixel tile.
  EXPECT_EQ(Frame().At(3, 3), TileTexel(2, 3, 31 - 3, 32));
}

class DeviceStateTest : public LevelTest, public ::testing::WithParamInterface<bool> {};

// The level switches multisampling on around its layers only when it alone
// has it; each layer leaves lighting and the standard vertex format behind.
TEST_P(DeviceStateTest, TheLevelAndItsLayersLeaveTheDeviceAsTheyFoundIt) {
  const bool levelsOnly = GetParam();
  // Has to be set before the engine starts, since init is handed over when it is constructed.
  init.antiAliasLevelsOnly = levelsOnly;
  StartDrawing(true, 1);
  LoadTiles(4);
  ASSERT_FALSE(LoadLevel({Layer(24, 18, Filled(24 * 18, Cell(1)))}).IsError());
  Show();
  // Made after Show, so the log holds the calls of the one frame below and not those of the
  // binding.
  DeviceRecording recorder(Objects());
  ASSERT_FALSE(engine->DrawFrame().IsError());
  std::vector<std::string> seen;
  // Only the calls named here are kept, in the order they came; other device calls may be added
  // between them without breaking the test.
  for (const DeviceCall& call : recorder.device.calls) {
    if (call.name == "SetRenderState" && call.first == D3DRS_MULTISAMPLEANTIALIAS)
      seen.push_back(call.value ? "multisample on" : "multisample off");
    if (call.name == "SetRenderState" && call.first == D3DRS_LIGHTING) seen.push_back(call.value ? "lit" : "unlit");
    if (call.name == "SetFVF") seen.push_back("format " + std::to_string(call.first));
    if (call.name == "DrawPrimitive") seen.push_back("draw");
  }
  std::vector<std::string> expected = {"format 258", "unlit", "draw", "lit", "format 594"};
  // The multisample pair must enclose the whole sequence, so one goes in front and the other at
  // the end.
  if (levelsOnly) {
    expected.insert(expected.begin(), "multisample on");
    expected.push_back("multisample off");
  }
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(LevelsOnly, DeviceStateTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LevelsOnly" : "AllObjects"; });

// The trace needs a callback, but this test reads only the matrix and the starting corners.
void NoTrace(KGIsoViewTraceData*) {}

TEST_F(LevelTest, TheIsometricTraceTurnsTiltsAndCentresTheTileCorners) {
  StartDrawing(true, 1);
  LoadTiles(4);
  ASSERT_FALSE(LoadLevel({Layer(64, 64, Filled(64 * 64, Cell(1)))}).IsError());
  Show(true);
  ASSERT_TRUE(engine->SetCameraPos(kView, 1040.0, 1040.0));
  KGLayerDirect3D* layer = LayerAt(0);
  // Called directly, without drawing a frame, so the trace data is still that of the first tile.
  layer->InitIsoViewTrace(KGIsoViewTraceFunc(&NoTrace), engine->GetViewPort(kView));

  D3DXMATRIX turn, tilt, move, expected;
  D3DXMatrixRotationZ(&turn, static_cast<float>(M_PI / 4));
  D3DXMatrixRotationX(&tilt, static_cast<float>(M_PI / 3));
  D3DXMatrixTranslation(&move, 320.0f, 240.0f, 0.0f);
  // D3DX multiplies row vectors from the left, so the factors apply in reading order: turn by 45
  // degrees, tilt by 60, then move to (320, 240), the centre of the 640 x 480 view. Another order
  // would give a different matrix.
  D3DXMatrixMultiply(&expected, &turn, &tilt);
  D3DXMatrixMultiply(&expected, &expected, &move);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(layer->GetIsoTraceMatrix().m[r][c], expected.m[r][c], 1e-5f);

  // The first tile's corners already use that matrix.
  const KGIsoViewTraceData& trace = layer->GetIsoViewTraceData();
  const D3DXVECTOR3 corners[4] = {{trace.x, trace.y, 1.0f},
                                  {trace.x + 32, trace.y, 1.0f},
                                  {trace.x + 32, trace.y + 32, 1.0f},
                                  {trace.x, trace.y + 32, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &corners[i], &expected);
    // The tolerance is wider than for the matrix because small errors in its entries are
    // multiplied by coordinates far larger than 1.
    EXPECT_NEAR(trace.corners[i].x, moved.x, 1e-3f) << i;
    EXPECT_NEAR(trace.corners[i].y, moved.y, 1e-3f) << i;
  }
}

// The cell under the camera is the hook's and stays undrawn; the cells of
// the isometric rows around it show beside it. (Along the centre row only:
// the tilt takes the rows farther up and down out of the depth range of the
// viewport's projection.)
TEST_F(LevelTest, AnIsometricViewShowsTheCellUnderTheCameraAtItsCentre) {
  StartDrawing(true, 1);
  LoadTiles(8);
  std::vector<unsigned int> cells = Filled(64 * 64, Cell(1));
  // Cells are stored row by row, so row 32, column 32 of the 64-wide layer is index 2080.
  cells[32 * 64 + 32] = Cell(7);
  ASSERT_FALSE(LoadLevel({Layer(64, 64, cells)}).IsError());
  Show(true);
  // 32 x 32 + 16 = 1040 is the middle of that cell in both directions, which puts it at the centre
  // of the view.
  ASSERT_TRUE(engine->SetCameraPos(kView, 32 * 32 + 16, 32 * 32 + 16));
  ScriptedHook hook;
  // Answering 1 to the question claims tile 7 for the hook; 0 leaves the other cells to the layer.
  // The hook paints nothing, so the claimed cell shows the background.
  hook.answer = [](KGraphicsEngine*, const KGDrawTileInfoD3D& info) {
    return info.callKind == KGDrawTileAsk && info.tileId == 7 ? 1 : 0;
  };
  UseHook(hook);
  const platform::d3d::Pixels pixels = Frame();
  EXPECT_EQ(pixels.At(320, 240), kBackground);
  for (int x : {20, 200, 440, 620}) EXPECT_NE(pixels.At(x, 240), kBackground) << x;
  // Claiming a cell must lead to exactly one draw callback, with the column and row of the cell
  // under the camera.
  const std::vector<HookCall> claimed = hook.Of(KGDrawTileDraw);
  ASSERT_EQ(claimed.size(), 1u);
  EXPECT_EQ(claimed[0].column, 32);
  EXPECT_EQ(claimed[0].row, 32);
}

}  // namespace
}  // namespace d3d_engine_test
