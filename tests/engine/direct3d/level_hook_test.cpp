// The dynamic level drawing as the device and the draw-tile hook see it:
// count, start and order words, claimed tiles after the unclaimed ones of a
// page, when the hook is asked what, batches through the shared buffer, and
// an empty layer leaving the buffer to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "tests/engine/direct3d/level_fixture.h"
#include "tests/engine/direct3d/recording_device.h"

namespace d3d_engine_test {
namespace {

// Twelve tiles are enough to spill onto a second page at the reduced texture limits, so that tile
// 10 needs a texture change after tile 3 when borders are on.
constexpr int kTiles = 12;
// Lies between 3 and 10 on purpose of the order checks: with pages it comes before tile 10 of the
// next page, without pages it comes after tile 10 because claimed tiles go last.
constexpr std::uint16_t kClaimed = 7;
// A settings bit apart from 2 and 4, the bits that mirror a tile, so it changes no texels and
// serves to show that a cell's settings reach the hook.
constexpr std::uint16_t kGameSetting = 8;

// Columns 0, 1 and 2 hold tiles 7, 10 and 3, every other cell tile 1; with
// 128-pixel pages tiles 0 to 8 lie on page 0 and tile 10 on page 1.
std::vector<unsigned int> StripedCells(int width, int height) {
  std::vector<unsigned int> cells;
  for (int r = 0; r < height; ++r) {
    for (int k = 0; k < width; ++k) {
      const unsigned int tiles[] = {Cell(kClaimed, kGameSetting), Cell(10), Cell(3)};
      cells.push_back(k < 3 ? tiles[k] : Cell(1));
    }
  }
  return cells;
}

// Everything the device and the hook saw of one frame of the striped scene.
struct StripedFrame {
  // Rows the frame covers, partly visible ones included. Since each of tiles 7, 10 and 3 fills one
  // column, this is also the number of cells of each.
  int rows = 0;
  int others = 0;  // cells of tile 1
  // The first four order words, in drawing order. Page and class sit above the tile number, so
  // plain numeric order gives the drawing order.
  std::vector<std::uint32_t> groups;
  // Cell counts of the groups, index for index with the order words.
  std::vector<std::uint32_t> sizes;
  std::vector<DeviceCall> calls;
  platform::d3d::Pixels pixels;
};

class HookTest : public LevelTest {
 protected:
  // Draws the striped scene with a hook claiming tile 7.
  StripedFrame DrawStriped(int border) {
    // The limits have to be lowered before the engine starts and loads its tiles, as the expected
    // pages depend on them. With a border three tiles of 32 pixels fit across 128, which makes
    // nine to a page.
    platform::d3d::Adapter().caps.MaxTextureWidth = 128;
    platform::d3d::Adapter().caps.MaxTextureHeight = 128;
    StripedFrame frame;
    StartDrawing(true, border);
    KGTileSetDirect3D* set = LoadTiles(kTiles);
    EXPECT_FALSE(LoadLevel({Layer(24, 18, StripedCells(24, 18))}).IsError());
    Show();
    // The arrays stay where they are while they are large enough, so the
    // hook can read the groups while the vertices are copied.
    const std::uint32_t* arrays = set->GetDynamicLevelBuffer();
    const int n = set->GetDynamicLevelBufferEntries();
    // The answer refers to locals of this function, so a test must not draw another frame with it
    // after this returns. It returns 1 just for the question about tile 7; the vertex and draw
    // calls for that tile follow from this.
    hook.answer = [&](KGraphicsEngine*, const KGDrawTileInfoD3D& info) {
      // The first vertex write comes after the groups are sorted and counted, so the arrays are
      // complete by then. The check for empty groups makes this a single copy per frame.
      if (info.callKind == KGDrawTileWriteVertices && frame.groups.empty()) {
        frame.groups.assign(arrays + 2 * n, arrays + 2 * n + 4);
        frame.sizes.assign(arrays + n, arrays + n + 4);
      }
      // Writing the hook's calls into the device's log puts both in one sequence, which is the
      // only way to see whether a hook draw came before or after a texture change.
      if (recording != nullptr && (info.callKind == KGDrawTileDraw || info.callKind == KGDrawTileBeforeGroup))
        recording->device.Note("hook" + std::to_string(info.callKind), info.tileId);
      return info.callKind == KGDrawTileAsk && info.tileId == kClaimed ? 1 : 0;
    };
    UseHook(hook);
    {
      // The recorder stands in for the device just inside this block. Its calls are copied out
      // before it goes, and the pointer is cleared first so that later hook calls are not noted in
      // a dead log.
      DeviceRecording recorder(Objects());
      recording = &recorder;
      frame.pixels = Frame();
      recording = nullptr;
      frame.calls = recorder.device.calls;
    }
    // The spans are offsets to the last column and row, hence the + 1. Three columns hold the
    // special tiles: with spans of 19 and 14 that leaves (20 - 3) * 15 = 255 cells of tile 1.
    frame.rows = LayerAt(0)->rowSpan + 1;
    frame.others = (LayerAt(0)->columnSpan + 1 - 3) * frame.rows;
    return frame;
  }

  // The texture, draw and hook calls in order.
  static std::vector<DeviceCall> DrawingCalls(const std::vector<DeviceCall>& calls) {
    std::vector<DeviceCall> kept;
    for (const DeviceCall& call : calls)
      if (call.name == "SetTexture" || call.name == "DrawPrimitive" || call.name.rfind("hook", 0) == 0)
        kept.push_back(call);
    return kept;
  }

  IDirect3DBaseTexture9* PageTexture(int page) {
    return static_cast<KGTileSetDirect3D*>(engine->GetTileSet(kTileSet))->GetTilePage(page)->texture->texture;
  }
  IDirect3DBaseTexture9* TileTexture(int tile) {
    auto* set = static_cast<KGTileSetDirect3D*>(engine->GetTileSet(kTileSet));
    return static_cast<KGTileDirect3D*>(set->GetTile(tile))->GetTexture();
  }

  // The registered delegate points at this member. It stays valid for the engine's whole life
  // because TearDown drops the engine before the fixture's members are destroyed.
  ScriptedHook hook;
  // Null unless DrawStriped is drawing its frame; the hook notes nothing in the device log while
  // it is null.
  DeviceRecording* recording = nullptr;
};

// Expects the calls in order: a texture set, a draw (type, start, count),
// or the hook's kind 0 for the claimed tile `count` times from `start`.
struct Expected {
  enum { Texture, Draw, HookDraws } what;
  IDirect3DBaseTexture9* texture;
  int start;
  int count;
};

// Walks both lists together, one hook step using up `count` calls in a row. For hook steps the
// kind and tile are compared; their vertex starts are checked from the hook's own log in another
// test. The closing comparison fails on calls left over, so an extra draw is noticed too.
void ExpectSequence(const std::vector<DeviceCall>& calls, const std::vector<Expected>& expected) {
  std::size_t at = 0;
  for (const Expected& step : expected) {
    const int repeats = step.what == Expected::HookDraws ? step.count : 1;
    for (int i = 0; i < repeats; ++i, ++at) {
      ASSERT_LT(at, calls.size());
      const DeviceCall& call = calls[at];
      switch (step.what) {
        case Expected::Texture:
          EXPECT_EQ(call.name, "SetTexture") << at;
          EXPECT_EQ(call.pointer, step.texture) << at;
          break;
        case Expected::Draw:
          EXPECT_EQ(call.name, "DrawPrimitive") << at;
          EXPECT_EQ(call.first, static_cast<DWORD>(D3DPT_TRIANGLELIST)) << at;
          EXPECT_EQ(call.second, static_cast<DWORD>(step.start)) << at;
          EXPECT_EQ(call.value, static_cast<DWORD>(step.count)) << at;
          break;
        case Expected::HookDraws:
          EXPECT_EQ(call.name, "hook0") << at;
          EXPECT_EQ(call.first, kClaimed) << at;
          break;
      }
    }
  }
  EXPECT_EQ(at, calls.size());
}

TEST_F(HookTest, WithABorderGroupsGoByPageThenClassThenTile) {
  const StripedFrame frame = DrawStriped(1);
  const std::uint32_t n = static_cast<std::uint32_t>(frame.rows);
  // Bit 20 marks the claimed class and the page number starts at bit 22. Tile 7 therefore sorts
  // after 1 and 3 of its own page but before tile 10 of page 1.
  EXPECT_EQ(frame.groups, (std::vector<std::uint32_t>{1, 3, 1u << 20 | kClaimed, 1u << 22 | 10}));
  EXPECT_EQ(frame.sizes, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(frame.others), n, n, n}));
  auto* set = static_cast<KGTileSetDirect3D*>(engine->GetTileSet(kTileSet));
  // The tile's counter carries the same class and page bits as its order word, with the cell count
  // in the low bits. Tile 1 has neither bit set and shows the bare count.
  EXPECT_EQ(set->GetTileChunk(7u)->frameCount, 1u << 20 | n);
  EXPECT_EQ(set->GetTileChunk(10u)->frameCount, 1u << 22 | n);
  EXPECT_EQ(set->GetTileChunk(1u)->frameCount, static_cast<std::uint32_t>(frame.others));

  // Tiles 1 and 3 share page 0 and go out as one draw of two triangles a cell. Claimed cells still
  // occupy six vertices each, so page 1 starts behind them: with 255 other cells and 15 rows that
  // is vertex 6 * (270 + 15) = 1710.
  const int unclaimed = frame.others + frame.rows;
  ExpectSequence(DrawingCalls(frame.calls), {{Expected::Texture, PageTexture(0), 0, 0},
                                             {Expected::Draw, nullptr, 0, 2 * unclaimed},
                                             {Expected::HookDraws, nullptr, 0, frame.rows},
                                             {Expected::Texture, PageTexture(1), 0, 0},
                                             {Expected::Draw, nullptr, 6 * (unclaimed + frame.rows), 2 * frame.rows}});
  // The hook claims column 0 but draws nothing there, so the background stays. Column 1 shows that
  // drawing goes on correctly after the claimed group.
  EXPECT_EQ(frame.pixels.At(5, 5), kBackground);
  EXPECT_EQ(frame.pixels.At(32 + 5, 5), TileTexel(10, 5, 5, 32));
}

TEST_F(HookTest, WithoutABorderEveryTileIsAGroupOfItsOwnTexture) {
  const StripedFrame frame = DrawStriped(0);
  const int n = frame.rows;
  // Without pages the class decides first: 1, 3 and 10 are drawn before the claimed 7, unlike the
  // order with a border. The claimed tile's texture is still set before the hook is called.
  ExpectSequence(DrawingCalls(frame.calls), {{Expected::Texture, TileTexture(1), 0, 0},
                                             {Expected::Draw, nullptr, 0, 2 * frame.others},
                                             {Expected::Texture, TileTexture(3), 0, 0},
                                             {Expected::Draw, nullptr, 6 * frame.others, 2 * n},
                                             {Expected::Texture, TileTexture(10), 0, 0},
                                             {Expected::Draw, nullptr, 6 * (frame.others + n), 2 * n},
                                             {Expected::Texture, TileTexture(kClaimed), 0, 0},
                                             {Expected::HookDraws, nullptr, 0, n}});
  EXPECT_EQ(frame.pixels.At(5, 40), kBackground);
  EXPECT_EQ(frame.pixels.At(64 + 5, 40), TileTexel(3, 5, 8, 32));
}

TEST_F(HookTest, TheHookIsAskedOncePerTileThenHandedEachClaimedCell) {
  const StripedFrame frame = DrawStriped(1);
  std::vector<std::uint16_t> asked;
  for (const HookCall& call : hook.Of(KGDrawTileAsk)) asked.push_back(call.tile);
  // The questions come in the order in which tiles first appear along the top row, not in tile or
  // drawing order.
  EXPECT_EQ(asked, (std::vector<std::uint16_t>{kClaimed, 10, 3, 1}));

  const std::vector<HookCall> writes = hook.Of(KGDrawTileWriteVertices);
  const std::vector<HookCall> draws = hook.Of(KGDrawTileDraw);
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(frame.rows));
  ASSERT_EQ(draws.size(), static_cast<std::size_t>(frame.rows));
  // The claimed vertices follow the unclaimed ones of page 0, that is all cells of tile 1 and the
  // one column of tile 3.
  const int firstVertex = 6 * (frame.others + frame.rows);
  for (int i = 0; i < frame.rows; ++i) {
    const HookCall& write = writes[static_cast<std::size_t>(i)];
    ASSERT_NE(write.record, nullptr);
    EXPECT_EQ(write.tile, kClaimed);
    if (i > 0) {
      // Neighbouring claimed cells are one quad apart in the locked buffer: six vertices of 20
      // bytes, 120 bytes in all.
      EXPECT_EQ(static_cast<char*>(write.write) - static_cast<char*>(writes[i - 1].write), 6 * 20);
    }
    const HookCall& draw = draws[static_cast<std::size_t>(i)];
    EXPECT_EQ(draw.tile, kClaimed);
    EXPECT_EQ(draw.settings, kGameSetting);
    EXPECT_EQ(draw.column, 0);
    EXPECT_EQ(draw.row, i);
    EXPECT_FLOAT_EQ(draw.x, 0.0f);
    EXPECT_FLOAT_EQ(draw.y, 32.0f * i);
    EXPECT_EQ(draw.vertexStart, firstVertex + 6 * i);
  }
  EXPECT_TRUE(hook.Of(KGDrawTileBeforeGroup).empty());
}

// Clears the texture bit of the layer it is bound to while it is drawn,
// that is just before the layer.
class StageChanger : public KGCustomObject {
 public:
  StageChanger(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  bool Draw() override {
    static_cast<KGLayerDirect3D*>(GetEngine()->GetCurrentLayer())->SetTileTextureStage(0, true, false);
    return true;
  }
};

// Clone hands out a new heap copy, the counter included, and Create gives each object the next
// instance number.
struct StageChangerType : KGCustomObjectType {
  StageChangerType() : KGCustomObjectType(1, 0) {}
  KGCustomObjectType* Clone() override { return new StageChangerType(*this); }
  KGCustomObject* Create(KGraphicsEngine* engine) override {
    return new StageChanger(engine, typeId, instanceCounter++);
  }
};

struct BeforeGroupCase {
  const char* name;
  int border;
  bool clearTextureBit;
  // Tiles expected in the kind 3 calls, in drawing order; empty where the layer sets the textures
  // itself.
  std::vector<std::uint16_t> beforeGroups;
};

void PrintTo(const BeforeGroupCase& c, std::ostream* os) { *os << c.name; }

class BeforeGroupTest : public HookTest, public ::testing::WithParamInterface<BeforeGroupCase> {};

// The hook has no scripted answer here and returns 0 throughout, so nothing is claimed. That is
// why tile 7 comes before 10 in both expected lists, and why tiles sharing a page still get a call
// each.
TEST_P(BeforeGroupTest, KindThreeComesOnlyWhenTheLayerSetsNoTextures) {
  platform::d3d::Adapter().caps.MaxTextureWidth = 128;
  platform::d3d::Adapter().caps.MaxTextureHeight = 128;
  StartDrawing(true, GetParam().border);
  LoadTiles(kTiles);
  ASSERT_FALSE(LoadLevel({Layer(24, 18, StripedCells(24, 18))}).IsError());
  Show();
  KGCustomObject* object = nullptr;
  if (GetParam().clearTextureBit) {
    StageChangerType type;
    ASSERT_TRUE(engine->RegisterCustomObjectType(&type));
    KGCustomObjectInitData data(0, kLevel, 0, 0, false, true);
    ASSERT_FALSE(engine->CreateCustomObject(&object, 1, &data).IsError());
  }
  UseHook(hook);
  DeviceRecording recorder(Objects());
  ASSERT_FALSE(engine->DrawFrame().IsError());
  std::vector<std::uint16_t> groups;
  for (const HookCall& call : hook.Of(KGDrawTileBeforeGroup)) groups.push_back(call.tile);
  EXPECT_EQ(groups, GetParam().beforeGroups);
  if (!GetParam().clearTextureBit) return;
  EXPECT_EQ(recorder.device.Count("SetTexture"), 0);
  // The change lasts one level draw.
  ASSERT_TRUE(engine->DeleteCustomObject(&object));
  // The log runs on across frames, so the first frame's kind 3 calls must go before the second
  // frame is checked.
  hook.calls.clear();
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_TRUE(hook.Of(KGDrawTileBeforeGroup).empty());
}

const BeforeGroupCase kBeforeGroupCases[] = {
    {"BorderTextures", 1, false, {}},
    {"PlainTextures", 0, false, {}},
    {"BorderNoTextures", 1, true, {1, 3, kClaimed, 10}},
    {"PlainNoTextures", 0, true, {1, 3, kClaimed, 10}},
};

INSTANTIATE_TEST_SUITE_P(All, BeforeGroupTest, ::testing::ValuesIn(kBeforeGroupCases),
                         [](const ::testing::TestParamInfo<BeforeGroupCase>& info) {
                           return std::string(info.param.name);
                         });

// A virtual set has no pages: the hook's answer bits 2 to 11 order the
// groups, every cell is offered to it at kind 2 and every group at kind 3.
TEST_F(HookTest, AVirtualSetIsGroupedByTheHooksGroupNumbers) {
  StartDrawing(true, 1);
  ASSERT_FALSE(engine->NewVirtualTileSet(kTileSet, kTileSetInternal, 32, 32, kTiles).IsError());
  ASSERT_FALSE(LoadLevel({Layer(24, 18, StripedCells(24, 18))}).IsError());
  Show();
  // Bit 0 claims a tile and the bits above bit 1 give its group. Tile 1 answers 4 for group 1,
  // tile 10 answers 8 for group 2, while 3 and the claimed 7 share group 0. Within a group
  // unclaimed tiles go first, which gives 3, 7, 1, 10.
  hook.answer = [](KGraphicsEngine*, const KGDrawTileInfoD3D& info) {
    if (info.callKind != KGDrawTileAsk) return 0;
    switch (info.tileId) {
      case 1:
        return 1 << 2;
      case kClaimed:
        return 1;
      case 10:
        return 2 << 2;
      default:
        return 0;
    }
  };
  UseHook(hook);
  DeviceRecording recorder(Objects());
  ASSERT_FALSE(engine->DrawFrame().IsError());
  std::vector<std::uint16_t> groups;
  for (const HookCall& call : hook.Of(KGDrawTileBeforeGroup)) groups.push_back(call.tile);
  EXPECT_EQ(groups, (std::vector<std::uint16_t>{3, kClaimed, 1, 10}));
  const int cells = (LayerAt(0)->columnSpan + 1) * (LayerAt(0)->rowSpan + 1);
  const std::vector<HookCall> writes = hook.Of(KGDrawTileWriteVertices);
  ASSERT_EQ(static_cast<int>(writes.size()), cells);
  for (const HookCall& write : writes) EXPECT_EQ(write.record->settings, write.tile == kClaimed ? kGameSetting : 0u);
  // Groups 3, 1 and 10 are drawn by the engine; the claimed tile 7 is left to the hook. With no
  // pages there is no texture to set.
  EXPECT_EQ(recorder.device.Count("DrawPrimitive"), 3);
  EXPECT_EQ(recorder.device.Count("SetTexture"), 0);
}

class BatchTest : public HookTest {
 protected:
  // 40 x 30 visible cells of 16 pixels, all tile 2.
  void ShowTwelveHundredCells() {
    StartDrawing(true, 1);
    LoadTiles(4, 16);
    ASSERT_FALSE(LoadLevel({Layer(48, 36, Filled(48 * 36, Cell(2)))}).IsError());
    // The rectangle is inclusive, so the view is 630 by 470 pixels. At 16 pixels a tile that
    // touches 40 columns and 30 rows, the last of each in part.
    ASSERT_FALSE(engine->CreateViewPort(kView, RECT{0, 0, 629, 469}, 640, 480, false).IsError());
    ASSERT_FALSE(engine->SetViewPortLevel(kView, kLevel).IsError());
  }
};

TEST_F(BatchTest, TwelveHundredCellsGoInBatchesOfFiveHundred) {
  ShowTwelveHundredCells();
  platform::d3d::Pixels pixels;
  std::vector<DeviceCall> draws;
  {
    DeviceRecording recorder(Objects());
    pixels = Frame();
    for (const DeviceCall& call : recorder.device.calls)
      if (call.name == "DrawPrimitive") draws.push_back(call);
  }
  ASSERT_EQ((LayerAt(0)->columnSpan + 1) * (LayerAt(0)->rowSpan + 1), 1200);
  ASSERT_EQ(draws.size(), 3u);
  // Two triangles a cell: 500, 500 and the remaining 200 cells.
  const DWORD counts[] = {1000, 1000, 400};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(draws[i].second, 0u) << "a batch starts at the buffer's start";
    EXPECT_EQ(draws[i].value, counts[i]);
  }
  // The last cells come from the third batch.
  EXPECT_EQ(pixels.At(625, 465), TileTexel(2, 625 % 16, 465 % 16, 16));
  EXPECT_EQ(pixels.At(0, 0), TileTexel(2, 0, 0, 16));
}

TEST_F(BatchTest, AFailedRelockEndsTheLayerAndLeavesTheBufferUnlocked) {
  ShowTwelveHundredCells();
  int writes = 0;
  hook.answer = [&writes](KGraphicsEngine*, const KGDrawTileInfoD3D& info) {
    // Claiming the only tile sends every cell through the hook, so its log shows exactly how far
    // the layer got.
    if (info.callKind == KGDrawTileAsk) return 1;
    // The tenth write happens while the first batch holds the lock, so the armed failure hits the
    // lock for the second batch. The first 500 cells are still written and drawn, and the frame
    // reports no error.
    if (info.callKind == KGDrawTileWriteVertices && ++writes == 10)
      platform::d3d::FailNext(platform::d3d::Fault::kLock, D3DERR_INVALIDCALL);
    return 0;
  };
  UseHook(hook);
  ASSERT_FALSE(engine->DrawFrame().IsError());
  const std::vector<HookCall> draws = hook.Of(KGDrawTileDraw);
  ASSERT_EQ(draws.size(), 500u);
  EXPECT_EQ(draws.front().vertexStart, 0);
  EXPECT_EQ(draws.back().vertexStart, 6 * 499);
  EXPECT_EQ(hook.Of(KGDrawTileWriteVertices).size(), 500u);
  KGDirect3DVertexBuffer* shared = LayerAt(0)->GetDynamicVertexBuffer()->buffer;
  // A buffer left locked by the aborted layer would show up here, as this lock has to succeed.
  ASSERT_NE(Objects().LockVertexBuffer(shared, 0), nullptr);
  Objects().UnlockVertexBuffer(shared);
}

TEST_F(BatchTest, ClaimedCellsStartOverWithEveryBatch) {
  ShowTwelveHundredCells();
  hook.answer = [](KGraphicsEngine*, const KGDrawTileInfoD3D& info) { return info.callKind == KGDrawTileAsk ? 1 : 0; };
  UseHook(hook);
  ASSERT_FALSE(engine->DrawFrame().IsError());
  const std::vector<HookCall> draws = hook.Of(KGDrawTileDraw);
  ASSERT_EQ(draws.size(), 1200u);
  // Vertex starts count from the beginning of the current batch, not of the layer. Cell 500 is
  // back at 0, and the last cell is number 199 of the third batch, at 6 * 199 = 1194.
  for (std::size_t batchStart : {0u, 500u, 1000u}) EXPECT_EQ(draws[batchStart].vertexStart, 0) << batchStart;
  EXPECT_EQ(draws[499].vertexStart, 6 * 499);
  EXPECT_EQ(draws.back().vertexStart, 6 * 199);
}

// Layer 1, drawn first, is all empty cells; layer 0 then uses the same
// shared buffer.
TEST_F(HookTest, AnEmptyLayerDrawsNothingAndLeavesTheBufferFree) {
  StartDrawing(true, 1);
  LoadTiles(4);
  ASSERT_FALSE(LoadLevel({Layer(24, 18, Filled(24 * 18, Cell(3))), Layer(24, 18, {})}).IsError());
  Show();
  DeviceRecording recorder(Objects());
  const platform::d3d::Pixels pixels = Frame();
  // The one draw belongs to layer 0, whose cells all hold the same tile. Its pixels show that the
  // empty layer before it did not keep the shared buffer locked.
  EXPECT_EQ(recorder.device.Count("DrawPrimitive"), 1);
  EXPECT_EQ(pixels.At(100, 100), TileTexel(3, 100 % 32, 100 % 32, 32));
}

TEST_F(HookTest, StaticLevelsAskBeforeEachVisibleCell) {
  StartDrawing(false, 1);
  LoadTiles(kTiles);
  ASSERT_FALSE(LoadLevel({Layer(24, 18, StripedCells(24, 18))}).IsError());
  Show();
  // There is no grouping in a static level, so the question is put for each cell instead of once
  // per tile, and an answer of 1 leaves out that one quad.
  hook.answer = [](KGraphicsEngine*, const KGDrawTileInfoD3D& info) { return info.tileId == kClaimed ? 1 : 0; };
  UseHook(hook);
  const platform::d3d::Pixels pixels = Frame();
  const int columns = LayerAt(0)->GetVBuffer(kView)->columns;
  std::vector<int> starts;
  for (const HookCall& call : hook.Of(KGDrawTileAsk)) {
    // Static questions carry no cell details: even tile 7, whose cells have a setting, reports 0.
    // The vertex start is what tells the cells apart.
    EXPECT_EQ(call.settings, 0);
    EXPECT_EQ(call.column, 0);
    EXPECT_EQ(call.row, 0);
    if (call.tile == kClaimed) starts.push_back(call.vertexStart);
  }
  // Column 0 of the fifteen visible rows.
  std::vector<int> expected;
  // Static quads take four vertices, not the six of dynamic ones, and a row is as long as the
  // buffer's columns rather than the visible ones. With 30 columns, row 2 would start at 2 * 30 *
  // 4 = 240.
  for (int r = 0; r < 15; ++r) expected.push_back(r * columns * 4);
  EXPECT_EQ(starts, expected);
  EXPECT_EQ(pixels.At(5, 5), kBackground);
  EXPECT_EQ(pixels.At(32 + 5, 5), TileTexel(10, 5, 5, 32));
}

}  // namespace
}  // namespace d3d_engine_test
