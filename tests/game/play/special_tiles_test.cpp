// The per-tile draw hooks: on Direct3D the exact states each call kind sets
// and restores, and the pixels of a silhouette and of a flash frame on the
// software device; on DirectDraw the blitter's arguments, the pixels on a
// memory frame, and the engine's frame buffer, which exists only while a
// frame is composed, with the hook the start-up registers for that back end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGLayerDirect3D.h"
#include "engine/directdraw/KGDrawTileInfoDD.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "game/play/SpecialTiles.h"
#include "game/shell/GameState.h"
#include "game/shell/StartupSteps.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/directdraw7/driver_controls.h"
#include "tests/engine/core/HeadlessEngine.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/support/case_names.h"
#include "tests/support/game_engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The hooks claim a tile by tile set and layer together: set 31 on layer 7, set 35 on layer 10.
// Set 30 is one they must leave to the engine.
constexpr int kSilhouetteSet = 31;
constexpr int kFlashSet = 35;
constexpr int kPlainSet = 30;
constexpr int kLevel = 2;
constexpr int kColumns = 20;
constexpr int kRows = 15;
// Red, green and blue differ, so channels that are swapped or blended wrongly show up in the pixel
// checks.
constexpr std::uint32_t kBackColor = 0x204060;
// Each byte is one below that of 0x9080A0, because a weight of 255 falls just short of the whole:
// 144 * 255 / 256 = 143.4, truncated to 143 or 0x8F.
constexpr std::uint32_t kFullFlash = 0x8F7F9F;

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Within two steps per colour byte.
bool Near(std::uint32_t actual, std::uint32_t expected) {
  // Only the three colour bytes count; the top byte is ignored. The tolerance allows for rounding
  // in the blending.
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > 2) return false;
  return true;
}

// Averages each colour byte, rounding down, and leaves the top byte 0. For 0x831D05 and 0x204060:
// (131 + 32) / 2 = 81, (29 + 64) / 2 = 46, (5 + 96) / 2 = 50, so 0x512E32.
std::uint32_t HalfWay(std::uint32_t a, std::uint32_t b) {
  std::uint32_t mixed = 0;
  for (int shift : {0, 8, 16}) mixed |= static_cast<std::uint32_t>((Channel(a, shift) + Channel(b, shift)) / 2) << shift;
  return mixed;
}

TEST(FlashColor, RisesFromNearBlackToTheFullFlashColour) {
  EXPECT_EQ(FlashColor(1.0f), kFullFlash) << "a flash of 1.0 weighs 255";
  EXPECT_EQ(FlashColor(1.0f), ColorBlend(0x10000, 0x9080A0, 255));
  // 0.5 * 255 is 127.5, which becomes 127 and not 128.
  EXPECT_EQ(FlashColor(0.5f), ColorBlend(0x10000, 0x9080A0, 127)) << "the weight is truncated";
  EXPECT_EQ(FlashColor(0.5f), 0x473F4Fu);
}

// ---------------------------------------------------------------- Direct3D

const char* StateName(DWORD state) {
  // Names just the stage states the hook is expected to touch. For another state the null makes
  // CallText print the raw numbers, so an unexpected call still shows in the comparison.
  switch (state) {
    case D3DTSS_COLORARG1:
      return "COLORARG1";
    case D3DTSS_ALPHAOP:
      return "ALPHAOP";
    case D3DTSS_ALPHAARG2:
      return "ALPHAARG2";
    default:
      return nullptr;
  }
}

const char* ValueName(DWORD state, DWORD value) {
  // The state has to be looked at first, because operations and arguments share numbers:
  // D3DTOP_SELECTARG1 and D3DTA_TEXTURE are both 2.
  if (state == D3DTSS_ALPHAOP) return value == D3DTOP_MODULATE ? "MODULATE" : value == D3DTOP_SELECTARG1 ? "SELECTARG1" : nullptr;
  return value == D3DTA_TFACTOR ? "TFACTOR" : value == D3DTA_TEXTURE ? "TEXTURE" : nullptr;
}

// The device calls as "TEXTUREFACTOR=..", "COLORARG1=..", "LIST 12 2".
std::string CallText(const std::vector<d3d_engine_test::DeviceCall>& calls) {
  std::string text;
  char item[64];
  for (const d3d_engine_test::DeviceCall& call : calls) {
    // The meaning of a recorded call's fields depends on the call: a render state has its id in
    // first, a stage state has the stage in first and the state in second, and a draw has
    // primitive type, start vertex and primitive count.
    if (call.name == "SetRenderState" && call.first == D3DRS_TEXTUREFACTOR) {
      std::snprintf(item, sizeof item, "TEXTUREFACTOR=%08x", static_cast<unsigned>(call.value));
    } else if (call.name == "SetTextureStageState" && StateName(call.second) != nullptr &&
               ValueName(call.second, call.value) != nullptr) {
      std::snprintf(item, sizeof item, "%u:%s=%s", static_cast<unsigned>(call.first), StateName(call.second),
                    ValueName(call.second, call.value));
    } else if (call.name == "DrawPrimitive") {
      // Whatever is not a triangle list is printed as a strip.
      std::snprintf(item, sizeof item, "%s %u %u", call.first == D3DPT_TRIANGLELIST ? "LIST" : "STRIP",
                    static_cast<unsigned>(call.second), static_cast<unsigned>(call.value));
    } else {
      // Other calls are written out rather than dropped; since the tests compare the whole text,
      // one call too many fails them.
      std::snprintf(item, sizeof item, "%s(%u,%u,%u)", call.name.c_str(), static_cast<unsigned>(call.first),
                    static_cast<unsigned>(call.second), static_cast<unsigned>(call.value));
    }
    text += (text.empty() ? "" : " ") + std::string(item);
  }
  return text;
}

// A level of eleven layers: 7 and 10 of the tile sets the hooks look for
// unless a test swaps them, every other layer of a plain set; tile 1 of
// each set is solid.
class SpecialTilesTest : public game_test::GameEngineTest {
 protected:
  // The engine has to run before tile sets can be loaded into it, and levels refer to those sets
  // by id.
  void SetUp() override {
    GameEngineTest::SetUp();
    StartEngine();
    LoadTileSets();
  }

  // Kept apart from SetUp because a test that restarts the engine must load the sets again. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void LoadTileSets() {
    for (int set : {kSilhouetteSet, kFlashSet, kPlainSet}) {
      const std::string file = "set" + std::to_string(set) + ".kgt";
      ASSERT_TRUE(scene_files::WriteTileSet(file, set, 32, 32, 4, {0, 1}));
      ASSERT_FALSE(Engine()->LoadTileSet(file.c_str(), set).IsError());
    }
  }

  void TearDown() override {
    // Tests register the hook on the engine; an empty function takes it out again before the base
    // class tears down.
    Engine()->RegisterDrawTileFunc(KGDrawTileFunc());
    GameEngineTest::TearDown();
  }

  // Layers listed in `filled` show tile 0 in every cell.
  void ShowLevel(int layerSeven, int layerTen, const std::vector<int>& filled) {
    // Eleven layers are needed to reach index 10. A layer with no cells given shows no tiles, so
    // the picture holds only the layers a test fills.
    std::vector<scene_files::LayerFile> layers(11, scene_files::LayerFile{kColumns, kRows, kPlainSet, {}});
    layers[7].tileSetId = layerSeven;
    layers[10].tileSetId = layerTen;
    // Tile 0 is the open one, so a filled layer has pixels where the background shows through,
    // which the shape check needs.
    for (int k : filled) layers[static_cast<std::size_t>(k)].cells.assign(kColumns * kRows, 0u);
    ASSERT_TRUE(scene_files::WriteLevel("level.kgl", 7, layers));
    const KGError loaded = Engine()->LoadLevel("level.kgl", kLevel);
    ASSERT_FALSE(loaded.IsError()) << Message(loaded);
    ASSERT_FALSE(Engine()->SetViewPortLevel(0, kLevel).IsError());
  }

  // Draws one frame under fixed conditions: the time is 0 and the interpolation complete, so two
  // calls on the same level can differ only through the hook or the flash value changed between
  // them.
  platform::d3d::Pixels Frame() {
    Engine()->SetBackBufferColor(kBackColor);
    Engine()->SetTime(0);
    Engine()->UpdateFrame();
    Engine()->Interpolate(1.0f);
    const KGError error = Engine()->DrawFrame();
    EXPECT_FALSE(error.IsError()) << Message(error);
    return platform::d3d::ReadBackBuffer(Objects().GetDevice());
  }
};

// The answer is the hook's return value: 1 claims the tile, 0 leaves it to the engine. The text
// must match every device call in order, and an empty one means that the device is not touched.
struct Direct3DCase {
  std::string name;
  int layerSeven;
  int layerTen;
  int layer;
  KGDrawTileCallKind kind;
  float flash;
  std::uint16_t tile;
  int answer;
  std::string calls;
};

void PrintTo(const Direct3DCase& c, std::ostream* os) { *os << c.name; }

class Direct3DHookTest : public SpecialTilesTest, public ::testing::WithParamInterface<Direct3DCase> {};

TEST_P(Direct3DHookTest, SetsAndRestoresTheStatesOfItsTiles) {
  const Direct3DCase& c = GetParam();
  // No layer is filled, since the hook is called directly and draws from the info below instead of
  // a rendered frame.
  ShowLevel(c.layerSeven, c.layerTen, {});
  Game.LightningFlash = c.flash;
  // The tile info names no layer: the hook goes by the engine's current one, which must therefore
  // be set before the call.
  Engine()->SetCurrentLayer(Engine()->GetLayer(kLevel, c.layer));
  KGDrawTileInfoD3D info;
  info.callKind = c.kind;
  info.tileId = c.tile;
  info.vertexStart = 12;
  // Recording starts after the level is loaded and the layer set, so the list holds only what the
  // hook itself calls.
  d3d_engine_test::DeviceRecording recording(Objects());
  EXPECT_EQ(DrawSpecialTileDirect3D(Engine(), &info), c.answer);
  EXPECT_EQ(CallText(recording.device.calls), c.calls);
}

// The factor carries the colour 831d05 and, in its top byte, 80: 128 of 255, about half. MODULATE
// multiplies the texture's alpha by it. Afterwards COLORARG1 and ALPHAOP are put back; ALPHAARG2
// may keep its value because SELECTARG1 ignores the second argument.
const std::string kSilhouetteCalls =
    "TEXTUREFACTOR=80831d05 0:COLORARG1=TFACTOR 0:ALPHAOP=MODULATE 0:ALPHAARG2=TFACTOR LIST 12 2 "
    "0:COLORARG1=TEXTURE 0:ALPHAOP=SELECTARG1";

// Asking and drawing can differ: tile 200, which the set lacks, is claimed when asked about but
// refused when drawn. An open and a solid tile get identical calls, as the texture's alpha makes
// the shape. The flash changes the colour source alone, so the 00 in its factor's top byte does
// not make it transparent. The swapped sets show that neither the set nor the layer is enough by
// itself.
INSTANTIATE_TEST_SUITE_P(
    CallKinds, Direct3DHookTest,
    ::testing::Values(
        Direct3DCase{"silhouette asked", kSilhouetteSet, kFlashSet, 7, KGDrawTileAsk, 0.0f, 1, 1, ""},
        Direct3DCase{"silhouette drawn", kSilhouetteSet, kFlashSet, 7, KGDrawTileDraw, 0.0f, 1, 1, kSilhouetteCalls},
        Direct3DCase{"silhouette of an open tile", kSilhouetteSet, kFlashSet, 7, KGDrawTileDraw, 0.0f, 0, 1,
                     kSilhouetteCalls},
        Direct3DCase{"silhouette vertices", kSilhouetteSet, kFlashSet, 7, KGDrawTileWriteVertices, 0.0f, 1, 0, ""},
        Direct3DCase{"silhouette group", kSilhouetteSet, kFlashSet, 7, KGDrawTileBeforeGroup, 0.0f, 1, 0, ""},
        Direct3DCase{"missing tile asked", kSilhouetteSet, kFlashSet, 7, KGDrawTileAsk, 0.0f, 200, 1, ""},
        Direct3DCase{"missing tile drawn", kSilhouetteSet, kFlashSet, 7, KGDrawTileDraw, 0.0f, 200, 0, ""},
        Direct3DCase{"flash off asked", kSilhouetteSet, kFlashSet, 10, KGDrawTileAsk, 0.0f, 1, 0, ""},
        Direct3DCase{"flash off drawn", kSilhouetteSet, kFlashSet, 10, KGDrawTileDraw, 0.0f, 1, 0, ""},
        Direct3DCase{"flash asked", kSilhouetteSet, kFlashSet, 10, KGDrawTileAsk, 1.0f, 1, 1, ""},
        Direct3DCase{"full flash drawn", kSilhouetteSet, kFlashSet, 10, KGDrawTileDraw, 1.0f, 1, 1,
                     "TEXTUREFACTOR=008f7f9f 0:COLORARG1=TFACTOR LIST 12 2 0:COLORARG1=TEXTURE"},
        Direct3DCase{"half flash drawn", kSilhouetteSet, kFlashSet, 10, KGDrawTileDraw, 0.5f, 1, 1,
                     "TEXTUREFACTOR=00473f4f 0:COLORARG1=TFACTOR LIST 12 2 0:COLORARG1=TEXTURE"},
        Direct3DCase{"flash vertices", kSilhouetteSet, kFlashSet, 10, KGDrawTileWriteVertices, 1.0f, 1, 0, ""},
        Direct3DCase{"flash group", kSilhouetteSet, kFlashSet, 10, KGDrawTileBeforeGroup, 1.0f, 1, 0, ""},
        Direct3DCase{"silhouette set on another layer", kSilhouetteSet, kFlashSet, 6, KGDrawTileAsk, 1.0f, 1, 0, ""},
        Direct3DCase{"plain set on layer 7", kPlainSet, kFlashSet, 7, KGDrawTileAsk, 1.0f, 1, 0, ""},
        Direct3DCase{"plain set on layer 10", kSilhouetteSet, kPlainSet, 10, KGDrawTileAsk, 1.0f, 1, 0, ""},
        Direct3DCase{"sets swapped, layer 7", kFlashSet, kSilhouetteSet, 7, KGDrawTileDraw, 1.0f, 1, 0, ""},
        Direct3DCase{"sets swapped, layer 10", kFlashSet, kSilhouetteSet, 10, KGDrawTileDraw, 1.0f, 1, 0, ""}),
    test_support::ByPrintedCase());

// Without a layer there is no tile set to compare, so the hook has to test for null before it
// looks at the set.
TEST_F(SpecialTilesTest, NothingIsClaimedWithoutACurrentLayer) {
  Engine()->SetCurrentLayer(nullptr);
  KGDrawTileInfoD3D info;
  info.callKind = KGDrawTileAsk;
  EXPECT_EQ(DrawSpecialTileDirect3D(Engine(), &info), 0);
}

// Static levels draw each tile as a strip of its own.
TEST_F(SpecialTilesTest, StaticLevelsDrawTheTileAsAStrip) {
  // The old engine goes first, and its tile sets with it, so they are loaded anew before the level
  // that uses them.
  delete Game.Engine;
  StartEngine(false);
  LoadTileSets();
  ShowLevel(kSilhouetteSet, kFlashSet, {});
  Engine()->SetCurrentLayer(Engine()->GetLayer(kLevel, 7));
  KGDrawTileInfoD3D info;
  info.callKind = KGDrawTileDraw;
  info.tileId = 1;
  // A start of 40 must reappear in the draw call. Two triangles take four vertices as a strip,
  // against six as a list, so the primitive type has to fit the way the vertices were laid out.
  info.vertexStart = 40;
  d3d_engine_test::DeviceRecording recording(Objects());
  EXPECT_EQ(DrawSpecialTileDirect3D(Engine(), &info), 1);
  EXPECT_EQ(recording.device.Count("DrawPrimitive"), 1);
  // A search is enough here; the state changes around the draw are compared in full by the cases
  // above.
  EXPECT_NE(CallText(recording.device.calls).find("STRIP 40 2"), std::string::npos);
}

// Every pixel of the tiles' area: where the engine's own drawing showed the
// background the hook's does too, elsewhere the hook's colour.
void ExpectInTheTilesShape(const platform::d3d::Pixels& plain, const platform::d3d::Pixels& hooked,
                           std::uint32_t expected) {
  // Counts pixels that are not background, so that two empty pictures cannot pass as equal.
  int coloured = 0;
  // 64 x 64 pixels cover the four tiles in the top left corner.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The plain picture decides the shape. The comparison is exact because untouched background
      // keeps its value, while the hooked picture is allowed the tolerance.
      const bool background = (plain.At(x, y) & 0xFFFFFF) == kBackColor;
      const std::uint32_t shown = hooked.At(x, y) & 0xFFFFFF;
      ASSERT_TRUE(Near(shown, background ? kBackColor : expected))
          << x << ", " << y << ": " << std::hex << shown << " for " << (background ? kBackColor : expected);
      coloured += background ? 0 : 1;
    }
  }
  EXPECT_GT(coloured, 0) << "the tiles show";
}

TEST_F(SpecialTilesTest, TheSilhouetteTakesItsColourAtHalfTheTexturesAlpha) {
  ShowLevel(kSilhouetteSet, kFlashSet, {7});
  // No hook is registered yet, so this frame shows the engine's own drawing of the same tiles.
  const platform::d3d::Pixels plain = Frame();
  Engine()->RegisterDrawTileFunc(KGDrawTileFunc(&DrawSpecialTileDirect3D));
  const platform::d3d::Pixels hooked = Frame();
  // Half alpha over the background gives the average of both colours, 0x512E32 within the
  // tolerance.
  ExpectInTheTilesShape(plain, hooked, HalfWay(0x831D05, kBackColor));
}

TEST_F(SpecialTilesTest, TheFlashLightsTheStormLayerOnlyWhileItIsOn) {
  ShowLevel(kSilhouetteSet, kFlashSet, {10});
  // The hook stays registered for both frames. With the flash at 0 it claims nothing and the
  // engine draws, which gives the reference shape; at 1.0 the same pixels must turn to the full
  // colour, unmixed with the background.
  Engine()->RegisterDrawTileFunc(KGDrawTileFunc(&DrawSpecialTileDirect3D));
  Game.LightningFlash = 0.0f;
  const platform::d3d::Pixels plain = Frame();
  Game.LightningFlash = 1.0f;
  const platform::d3d::Pixels flash = Frame();
  ExpectInTheTilesShape(plain, flash, kFullFlash);
}

// --------------------------------------------------------------- DirectDraw

// A headless level whose layers 7 and 10 show the hooks' tile sets (tile 1
// solid, tile 0 open), and a frame of 64 x 48 pixels.
class DirectDrawHookTest : public test_support::TempFolderTest {
 protected:
  // This headless engine only supplies layers and tile sets. The functions under test take the
  // layer as an argument, so Game.Engine is not needed for most tests here.
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_FALSE(engine_.Start().IsError());
    ASSERT_NE(engine_.AddViewPort(0, RECT{0, 0, 640, 480}), nullptr);
    for (int set : {kSilhouetteSet, kFlashSet, kPlainSet}) {
      const std::string file = "set" + std::to_string(set) + ".kgt";
      ASSERT_TRUE(scene_files::WriteTileSet(file, set, 32, 32, 4, {0, 1}));
      ASSERT_FALSE(engine_.LoadTileSet(file.c_str(), set).IsError());
    }
    std::vector<scene_files::LayerFile> layers(11, scene_files::LayerFile{kColumns, kRows, kPlainSet, {}});
    layers[7].tileSetId = kSilhouetteSet;
    layers[10].tileSetId = kFlashSet;
    ASSERT_TRUE(scene_files::WriteLevel("level.kgl", 7, layers));
    ASSERT_FALSE(engine_.LoadLevel("level.kgl", kLevel).IsError());
    Game.LightningFlash = 0.0f;
  }

  void TearDown() override {
    // The flash, and in one test the engine pointer and the back end choice, are set in the global
    // Game and would otherwise reach the next test.
    ResetGameState();
    TempFolderTest::TearDown();
  }

  KGLayer* Layer(int index) { return engine_.GetLayer(kLevel, index); }

  // The source page: a 32 x 32 tile at (32, 0) whose left half is the key
  // colour (0) and right half white.
  void FillSource() {
    // Page columns 32 to 47 get the key colour and 48 to 63 white, so a test can tell by column
    // whether the key was honoured.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) source_.Set(32 + x, y, x < 16 ? 0u : 0x00FFFFFFu);
  }

  // Describes one tile at a frame position. The info only points into source_, so it is good for
  // as long as the fixture's image is. The pointer is a byte pointer because the pitch counts
  // bytes: 64 pixels of 4 bytes are 256.
  KGDrawTileInfoDD Info(std::uint16_t tile, float x, float y) {
    KGDrawTileInfoDD info;
    info.tileId = tile;
    info.x = x;
    info.y = y;
    info.sourcePixels = reinterpret_cast<std::uint8_t*>(source_.pixels.data());
    info.sourcePitch = source_.Pitch();
    info.sourceX = 32;
    info.sourceY = 0;
    return info;
  }

  headless::HeadlessEngine engine_;
  headless::Image source_{64, 32, 0};
  // The frame starts filled with the background colour, so any pixel the blitter leaves alone can
  // be recognised.
  headless::Image frame_{64, 48, kBackColor};
};

// The blit is compared as text, which shows at once which argument is wrong.
struct BlitCase {
  std::string name;
  int layer;
  std::uint16_t tile;
  float flash;
  std::string blit;  // empty: the engine draws the tile
};

void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

class DirectDrawBlitTest : public DirectDrawHookTest, public ::testing::WithParamInterface<BlitCase> {};

// Pointers are reduced to words: their addresses change from run to run, and it matters only that
// they are the frame and the page handed in.
std::string BlitText(const SpecialTileBlit& b, const void* frame, const void* source) {
  char text[320];
  std::snprintf(text, sizeof text,
                "%s pitch=%d at=%d,%d clip=%d,%d,%d,%d %s pitch=%d from=%d,%d size=%dx%d mirror=%u,%u key=%u "
                "translucency=%u alpha=%u fill=%06x",
                b.destination == frame ? "frame" : "elsewhere", b.destinationPitch, b.destinationX, b.destinationY,
                b.clipLeft, b.clipTop, b.clipRight, b.clipBottom, b.source == source ? "page" : "elsewhere",
                b.sourcePitch, b.sourceX, b.sourceY, b.width, b.height, b.horizontalMirror, b.verticalMirror,
                b.colourKey, b.translucency, b.perPixelAlpha, b.fillColour);
  return text;
}

TEST_P(DirectDrawBlitTest, BlitsItsTilesWithTheirOwnSettings) {
  const BlitCase& c = GetParam();
  Game.LightningFlash = c.flash;
  // The pitch is that of a frame 640 pixels wide, 640 * 4 = 2560, although frame_ is smaller. That
  // works because this test only plans the blit and writes no pixel.
  const SpecialTileFrame frame{frame_.pixels.data(), 2560, RECT{8, 16, 631, 463}};
  // Fractions are cut towards zero: 100.7 becomes 100 and -3.9 becomes -3, where rounding down
  // would give -4.
  const std::optional<SpecialTileBlit> blit = PlanSpecialTileBlit(Layer(c.layer), frame, Info(c.tile, 100.7f, -3.9f));
  // No plan means that the engine draws the tile; it is turned into the empty text of such cases.
  EXPECT_EQ(blit ? BlitText(*blit, frame_.pixels.data(), source_.pixels.data()) : "", c.blit);
}

// The part common to every planned blit. The position stays at -3, outside the clip, and the size
// stays 32 x 32: the plan passes the clip on and does not trim the tile.
const std::string kTileAt = "frame pitch=2560 at=100,-3 clip=8,16,631,463 page pitch=256 from=32,0 size=32x32 mirror=0,0 ";

// The key is used just for the open silhouette tile. The flash has it off even for open tile 0,
// and translucency 0 makes it opaque where the silhouette has 128, about half.
INSTANTIATE_TEST_SUITE_P(
    Tiles, DirectDrawBlitTest,
    ::testing::Values(BlitCase{"open silhouette tile", 7, 0, 0.0f, kTileAt + "key=1 translucency=128 alpha=0 fill=831d05"},
                      BlitCase{"solid silhouette tile", 7, 1, 0.0f, kTileAt + "key=0 translucency=128 alpha=0 fill=831d05"},
                      BlitCase{"missing silhouette tile", 7, 200, 0.0f, ""},
                      BlitCase{"full flash", 10, 1, 1.0f, kTileAt + "key=0 translucency=0 alpha=0 fill=8f7f9f"},
                      BlitCase{"half flash", 10, 0, 0.5f, kTileAt + "key=0 translucency=0 alpha=0 fill=473f4f"},
                      BlitCase{"flash off", 10, 1, 0.0f, ""},
                      BlitCase{"another layer", 6, 1, 1.0f, ""},
                      BlitCase{"a plain layer", 3, 1, 1.0f, ""}),
    test_support::ByPrintedCase());

TEST_F(DirectDrawHookTest, TheSilhouetteBlendsIntoTheFrameWithinTheClipAndKeepsItsKey) {
  FillSource();
  // The clip's right and bottom edges are inclusive: column 39 is still drawn, column 40 is not.
  const SpecialTileFrame frame{frame_.pixels.data(), frame_.Pitch(), RECT{0, 0, 39, 47}};
  // Placed at 10, 5 the tile covers columns 10 to 41 and rows 5 to 36. Its key half ends at column
  // 25, so column 12 must stay background and column 30 must be blended.
  EXPECT_EQ(DrawSpecialTileOnFrame(Layer(7), frame, Info(0, 10.0f, 5.0f)), 1);
  EXPECT_EQ(frame_.pixels[6 * 64 + 12], kBackColor) << "the key colour of an open tile is left";
  EXPECT_TRUE(Near(frame_.pixels[6 * 64 + 30], HalfWay(0x831D05, kBackColor)));
  EXPECT_TRUE(Near(frame_.pixels[36 * 64 + 39], HalfWay(0x831D05, kBackColor))) << "the clip's last column";
  EXPECT_EQ(frame_.pixels[6 * 64 + 40], kBackColor) << "beyond the clip";
  EXPECT_EQ(frame_.pixels[37 * 64 + 30], kBackColor) << "below the tile";

  // At x 0 the key half covers columns 0 to 15. Column 2 was outside the first tile, so it is
  // blended just once, and it takes colour although its source pixel is the key colour.
  EXPECT_EQ(DrawSpecialTileOnFrame(Layer(7), frame, Info(1, 0.0f, 5.0f)), 1);
  EXPECT_TRUE(Near(frame_.pixels[6 * 64 + 2], HalfWay(0x831D05, kBackColor))) << "a solid tile is a whole square";
}

TEST_F(DirectDrawHookTest, TheFlashPaintsTheWholeSquareOpaque) {
  FillSource();
  Game.LightningFlash = 1.0f;
  const SpecialTileFrame frame{frame_.pixels.data(), frame_.Pitch(), RECT{0, 0, 63, 47}};
  EXPECT_EQ(DrawSpecialTileOnFrame(Layer(10), frame, Info(0, 4.0f, 2.0f)), 1);
  // The tile covers columns 4 to 35 and rows 2 to 33. The samples are its corners and column 20,
  // where the white half begins, so the key half is painted as well.
  for (int y : {2, 33})
    for (int x : {4, 20, 35}) EXPECT_EQ(frame_.pixels[y * 64 + x] & 0xFFFFFF, kFullFlash) << x << ", " << y;
  EXPECT_EQ(frame_.pixels[34 * 64 + 20], kBackColor);
}

// The DirectDraw engine with its font and overlay slots left empty, and an
// object that calls the hook while the engine composes viewport 0.
class DirectDrawEngine : public KGraphicsEngineDirectDraw {
 public:
  // KGBoundObjectBase is a virtual base, and C++ has the most derived class construct it; that is
  // why it is initialised here and not left to the engine class.
  explicit DirectDrawEngine(KGDirectDrawInit init) : KGBoundObjectBase(this), KGraphicsEngineDirectDraw(init) {}

 protected:
  KGFont* NewFont() override { return nullptr; }
  KGOverlay* NewOverlay(int) override { return nullptr; }
};

// Runs the hook from inside the composition of a frame, the only time the engine has a frame
// buffer to give it, and keeps the answer for the test to read afterwards.
class HookCaller : public KGCustomObject {
 public:
  HookCaller(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  bool Draw() override {
    KGraphicsEngine* engine = GetEngine();
    // The layer is set on each draw because the hook reads the engine's current layer, which is
    // whatever was set last.
    engine->SetCurrentLayer(layer);
    // Calling through the engine's registered function, not by name, also tests what the start-up
    // registered.
    answer = engine->GetDrawTileFunc()(engine, &info);
    return true;
  }

  KGLayer* layer = nullptr;
  KGDrawTileInfoDD info;
  // The hook answers 0 or 1, so -1 left here means that Draw was never called.
  int answer = -1;
};

struct HookCallerType : KGCustomObjectType {
  HookCallerType() : KGCustomObjectType(50, 0) {}
  // The copy carries the ids and the instance counter along; Create numbers new objects from the
  // counter of the copy it is called on.
  KGCustomObjectType* Clone() override { return new HookCallerType(*this); }
  KGCustomObject* Create(KGraphicsEngine* engine) override { return new HookCaller(engine, typeId, instanceCounter++); }
};

// An unknown name runs nothing and reports nothing, so the caller has to check the effect of the
// step, as the test below does with IsNull.
void RunStartupStep(const std::string& name) {
  for (const StartupStep& step : StartupSteps()) {
    if (name == step.name) {
      ASSERT_TRUE(step.run(false));
    }
  }
}

// The start-up's registration for this back end, the hook reached through
// the engine as the layers reach it.
TEST_F(DirectDrawHookTest, TheEngineDrawsTheTileWhileNoFrameIsLocked) {
  const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                nullptr, nullptr, nullptr, "HOOKTEST", nullptr};
  RegisterClassExA(&windowClass);
  // A popup window has no border or title, so its client area is the full 640 x 480 of the frame
  // and picture coordinates need no offset.
  HWND window = CreateWindowExA(0, "HOOKTEST", "hook", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  KGDirectDrawInit init;
  init.window = window;
  KGraphicsEngineInit settings;
  settings.width = 640;
  settings.height = 480;
  settings.colorDepth = 32;
  settings.backSurfaceAtEngineResolution = true;
  auto dd = std::make_unique<DirectDrawEngine>(init);
  ASSERT_FALSE(dd->Initialize(&settings).IsError());
  // This rectangle names the last column and row, 639 and 479, next to a size of 640 x 480.
  ASSERT_FALSE(dd->CreateViewPort(0, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
  // The step is passed no engine. Game must therefore hold this one, with 3D acceleration off,
  // before it runs, or the hook would be registered elsewhere or for the other back end.
  Game.Engine = dd.get();
  Game.Acceleration3D = false;
  RunStartupStep("draw hook and effect types");
  ASSERT_FALSE(dd->GetDrawTileFunc().IsNull());
  HookCallerType type;
  dd->RegisterCustomObjectType(&type);
  KGCustomObjectInitData data(0, KGBindNoneOnTop, KGBindNoneOnTop, 0, false, true);
  KGCustomObject* object = nullptr;
  ASSERT_FALSE(dd->CreateCustomObject(&object, 50, &data).IsError());
  auto* caller = static_cast<HookCaller*>(object);
  FillSource();
  // The layer belongs to the headless engine, not to dd, which has no level loaded; the hook needs
  // it only to recognise layer and tile set.
  caller->layer = Layer(10);
  caller->info = Info(1, 8.0f, 4.0f);
  Game.LightningFlash = 1.0f;

  // Layer, tile and flash are all such that the hook would claim the tile, so an answer of 0 can
  // come only from the missing frame buffer. The info is copied to leave the caller's own as it
  // was set.
  dd->SetCurrentLayer(Layer(10));
  KGDrawTileInfoDD outside = caller->info;
  EXPECT_EQ(dd->GetDrawTileFunc()(dd.get(), &outside), 0) << "no frame is locked";

  // Composes viewport 0, which calls the object's Draw and through it the hook.
  ASSERT_FALSE(dd->DrawFrame().IsError());
  EXPECT_EQ(caller->answer, 1) << "drawn into the frame being composed";
  const platform::ddraw::Pixels shown = platform::ddraw::ShownPicture(window);
  ASSERT_EQ(shown.width, 640);
  // At 8, 4 the tile covers columns 8 to 39 and rows 4 to 35. The four corners are checked, and
  // then column 40, just beyond it.
  for (int y : {4, 35})
    for (int x : {8, 39}) EXPECT_EQ(shown.At(x, y) & 0xFFFFFF, kFullFlash) << x << ", " << y;
  EXPECT_NE(shown.At(40, 35) & 0xFFFFFF, kFullFlash);
  // The global pointer is cleared before the engine it points to is destroyed, and the engine goes
  // before the window it shows its frames in.
  Game.Engine = nullptr;
  dd.reset();
  DestroyWindow(window);
}

}  // namespace
