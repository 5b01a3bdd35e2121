// Levels drawn through DrawFrame into the back buffer, both the dynamic and
// the static way, with and without tile borders: every checked pixel must
// show the texel of the front-most tile over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/direct3d/level_fixture.h"

namespace d3d_engine_test {
namespace {

constexpr int kTiles = 12;
constexpr int kSize = 32;
constexpr std::uint16_t kAnimated = 2;
constexpr std::uint16_t kAnimatedShows = 6;

// What one layer shows, for working out the expected pixels.
struct LayerView {
  int width;
  int height;
  std::vector<unsigned int> cells;
  double cameraX;
  double cameraY;
};

struct Way {
  const char* name;
  bool dynamic;
  int border;
  bool forceSmooth;
  // Static levels with a border keep the stored tile's page coordinates;
  // force smooth scrolling does not animate.
  bool animates;
};

void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

std::uint32_t ExpectedPixel(const std::vector<LayerView>& layers, int sx, int sy, bool animates) {
  for (const LayerView& layer : layers) {
    const int wx = sx + static_cast<int>(layer.cameraX);
    const int wy = sy + static_cast<int>(layer.cameraY);
    const int column = (wx / kSize) % layer.width;
    const int row = (wy / kSize) % layer.height;
    const unsigned int cell = layer.cells[static_cast<std::size_t>(row * layer.width + column)];
    int tile = static_cast<int>(cell >> 16);
    if (tile >= kTiles) continue;
    if (animates && tile == kAnimated) tile = kAnimatedShows;
    int tx = wx % kSize;
    int ty = wy % kSize;
    if ((cell & 2) != 0) tx = kSize - 1 - tx;
    if ((cell & 4) != 0) ty = kSize - 1 - ty;
    return TileTexel(tile, tx, ty, kSize);
  }
  return kBackground;
}

// Compares a grid of pixels and reports the first few that differ.
void ExpectFrame(const platform::d3d::Pixels& frame, const std::vector<LayerView>& layers, bool animates) {
  ASSERT_EQ(frame.width, 640);
  int wrong = 0;
  for (int y = 0; y < 480; y += 5) {
    for (int x = 0; x < 640; x += 5) {
      const std::uint32_t expected = ExpectedPixel(layers, x, y, animates);
      if (frame.At(x, y) == expected) continue;
      if (++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << frame.At(x, y) << " not " << expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}

class LevelWays : public LevelTest, public ::testing::WithParamInterface<Way> {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    init.forceSmoothScrolling = GetParam().forceSmooth;
    StartDrawing(GetParam().dynamic, GetParam().border);
    KGTileSetDirect3D* set = LoadTiles(kTiles);
    ASSERT_NE(set, nullptr);
    KGTileAnimSequence* sequence = set->AddAnimSequence();
    sequence->Add(KGTileAnimTile(kAnimated, 100));
    sequence->Add(KGTileAnimTile(kAnimatedShows, 100));
    engine->SetTime(150);
  }
};

// The front layer holds scattered tiles with every flip, an id the set does
// not have (drawn as an empty cell) and an animated tile; the back layer is full and stays put.
TEST_P(LevelWays, TheFrontMostTileShowsAtEveryPixel) {
  LayerView front{24, 18, Filled(24 * 18, kEmpty), 40.0, 24.0};
  for (int r = 0; r < 18; ++r)
    for (int k = 0; k < 24; ++k)
      if ((r * 7 + k * 3) % 5 == 0) front.cells[r * 24 + k] = Cell((r + k) % kTiles, ((r + k) % 4) * 2);
  front.cells[2 * 24 + 4] = Cell(kAnimated, 2);
  front.cells[3 * 24 + 5] = Cell(kAnimated);
  LayerView back{24, 18, {}, 0.0, 0.0};
  for (int r = 0; r < 18; ++r)
    for (int k = 0; k < 24; ++k) back.cells.push_back(Cell((r * 3 + k) % kTiles));
  ASSERT_FALSE(LoadLevel({Layer(24, 18, front.cells), Layer(24, 18, back.cells)}).IsError());
  // The file layer refuses such ids; the map itself is open to the game.
  front.cells[1 * 24 + 3] = LayerAt(0)->GetTileMap()[1 * 24 + 3] = Cell(40);
  Show();
  ASSERT_TRUE(engine->SetCameraPos(kView, front.cameraX, front.cameraY));
  ExpectFrame(Frame(), {front, back}, GetParam().animates);
}

// A layer narrower and lower than the view repeats from its first column
// and row; static buffers hold those repeats as extra quads.
TEST_P(LevelWays, AWrappingLayerRepeatsAcrossTheView) {
  LayerView only{10, 8, {}, 200.0, 100.0};
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 10; ++k) only.cells.push_back(Cell((r + 2 * k) % kTiles, k == 9 ? 2 : 0));
  ASSERT_FALSE(LoadLevel({Layer(10, 8, only.cells)}).IsError());
  Show();
  ASSERT_TRUE(engine->SetCameraPos(kView, only.cameraX, only.cameraY));
  ExpectFrame(Frame(), {only}, GetParam().animates);
  if (!GetParam().dynamic) {
    const KGLayerVBuffer* buffer = LayerAt(0)->GetVBuffer(kView);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->columns, 10 + 20);
    EXPECT_EQ(buffer->rows, 8 + 15);
  }
}

const Way kWays[] = {
    {"DynamicWithBorder", true, 1, false, true},   {"DynamicWithoutBorder", true, 0, false, true},
    {"StaticWithBorder", false, 1, false, false},  {"StaticWithoutBorder", false, 0, false, true},
    {"DynamicForcedSmooth", true, 0, true, false},
};

INSTANTIATE_TEST_SUITE_P(All, LevelWays, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

TEST_F(LevelTest, ALevelLoadedWhileTheDeviceWasLostTakesItsBufferAtDrawTime) {
  StartDrawing(true, 1);
  LoadTiles(4);
  Objects().ready = false;
  ASSERT_FALSE(LoadLevel({Layer(24, 18, Filled(24 * 18, Cell(3)))}).IsError());
  EXPECT_EQ(LayerAt(0)->GetDynamicVertexBuffer(), nullptr);
  Objects().ready = true;
  Show();
  const platform::d3d::Pixels frame = Frame();
  EXPECT_EQ(frame.At(0, 0), TileTexel(3, 0, 0, kSize));
  EXPECT_EQ(frame.At(639, 479), TileTexel(3, 639 % kSize, 479 % kSize, kSize));
  EXPECT_NE(LayerAt(0)->GetDynamicVertexBuffer(), nullptr);
}

}  // namespace
}  // namespace d3d_engine_test
