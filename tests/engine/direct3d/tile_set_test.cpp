// Tile sets on Direct3D: page planning, framed tiles, loading with and
// without pages, virtual sets and the dynamic level buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/direct3d/KGTileSetsDirect3D.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/engine/direct3d/engine_fixture.h"

namespace d3d_engine_test {
namespace {

// Checks how tiles are laid out on texture pages, first through the planning, framing and sorting
// helpers alone and then through sets loaded by an engine. The fixture gives each test its own
// folder, where LoadSet() writes a tile-set file and loads it as set 1. Device limits and init
// options are changed before Start(), so that the engine starts with them. Texel() reads single
// pixels back from tile and page textures.
TEST(PlanTilePages, FollowsTheDeviceLimits) {
  struct Case {
    int tiles, tileSize, border;
    std::uint32_t w, h, aspect;
    bool packed;
    int tilesPerRow, pages, lastPageHeight;
  };
  // A 32 pixel tile with a 1 pixel frame takes 34, so 7 fit in 256 and 49 on a page. 100 tiles
  // need 3 pages, the last with 2 tiles in one row, 34 high. An aspect limit of 4 raises that to
  // 256 / 4 = 64, and 0 sets no limit. Seven full rows make 238. A row of 33 is rounded up to 34.
  // A 300 pixel tile fits no page. Without a border 16 tiles fit in a row, and 256 / 8 = 32
  // exceeds their height of 16.
  const Case cases[] = {
      {100, 32, 1, 256, 256, 8, true, 7, 3, 34},
      {100, 32, 1, 256, 256, 4, true, 7, 3, 64},
      {100, 32, 1, 256, 256, 0, true, 7, 3, 34},
      {49, 32, 1, 256, 256, 8, true, 7, 1, 238},
      {7, 31, 1, 256, 256, 128, true, 7, 1, 34},
      {10, 300, 1, 256, 256, 8, false, 0, 0, 0},
      {10, 16, 0, 256, 256, 8, true, 16, 1, 32},
  };
  for (const Case& c : cases) {
    // The tiles are square, so one size serves as width and height.
    const KGTilePagePlan plan = PlanTilePages(c.tiles, c.tileSize, c.tileSize, c.border, c.w, c.h, c.aspect);
    EXPECT_EQ(plan.packed, c.packed) << c.tiles << " tiles of " << c.tileSize;
    EXPECT_EQ(plan.tilesPerRow, c.tilesPerRow);
    EXPECT_EQ(plan.pages, c.pages);
    EXPECT_EQ(plan.lastPageHeight, c.lastPageHeight) << c.tiles << " tiles, aspect " << c.aspect;
  }
}

TEST(FramedSourceIndex, RepeatsTheEdges) {
  int columns[7];
  // Three source columns with a frame of 2 make 7. The index is x - 2 held within 0 to 2, so x = 0
  // reads column 0 and x = 6 reads column 2.
  for (int x = 0; x < 7; ++x) columns[x] = FramedSourceIndex(x, 3, 2);
  EXPECT_EQ(std::vector<int>(columns, columns + 7), (std::vector<int>{0, 0, 0, 1, 2, 2, 2}));
}

TEST(TileChunkSort, ComparesTheKeyBytesInOrder) {
  KGTileChunkDirect3D a, b;
  EXPECT_EQ(KGTileChunkDirect3D::Sort(&a, &b), 0);
  // In little-endian memory this is the larger number but has the smaller first byte, so a
  // comparison by value would give the opposite order.
  a.key[0] = 0x0100;  // first byte 0x00, second 0x01
  b.key[0] = 0x0001;  // first byte 0x01
  EXPECT_EQ(KGTileChunkDirect3D::Sort(&a, &b), -1);
  EXPECT_EQ(KGTileChunkDirect3D::Sort(&b, &a), 1);
}

class TileSetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // mkdtemp writes the folder's name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/d3d_tiles_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // The tile-set writer's encoder puts its trial files in the current
    // directory, which tests running side by side must not share.
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  // The engine goes first, while its folder still exists. The old working directory is restored
  // before the folder is removed, so the process is not left in a deleted one.
  void TearDown() override {
    engine.reset();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    EngineTest::TearDown();
  }

  // Writes `count` tiles of 32 x 32 and loads them as set 1. A failed load is reported here and
  // gives a null result, which the tests assert against.
  KGTileSetDirect3D* LoadSet(int count) {
    const std::string path = (folder / "tiles.kgt").string();
    EXPECT_TRUE(scene_files::WriteTileSet(path, 31, 32, 32, count));
    const KGError error = engine->LoadTileSet(path.c_str(), 1);
    EXPECT_FALSE(error.IsError()) << Message(error);
    return static_cast<KGTileSetDirect3D*>(engine->GetTileSet(1));
  }

  // The pitch is in bytes and a pixel takes 4, hence the division. The value is copied out before
  // the unlock, after which the pointer may no longer be used.
  static std::uint32_t Texel(KGDirect3DObjects& objects, KGDirect3DTexture* texture, int x, int y) {
    D3DLOCKED_RECT* locked = objects.LockTexture(texture);
    const std::uint32_t value =
        static_cast<const std::uint32_t*>(locked->pBits)[y * (locked->Pitch / 4) + x];
    objects.UnlockTexture(texture);
    return value;
  }

  std::filesystem::path folder;
  std::filesystem::path previous;
};

TEST_F(TileSetTest, TilesArePackedOntoFramedPages) {
  platform::d3d::Adapter().caps.MaxTextureWidth = 256;
  platform::d3d::Adapter().caps.MaxTextureHeight = 256;
  platform::d3d::Adapter().caps.MaxTextureAspectRatio = 8;
  ASSERT_FALSE(Start().IsError());
  KGTileSetDirect3D* set = LoadSet(100);
  ASSERT_NE(set, nullptr);
  // 49 + 49 + 2 tiles. An index one past the end, for pages or chunks, gives null.
  ASSERT_EQ(set->GetNumTilePages(), 3);
  EXPECT_EQ(set->GetTilePage(0)->tileCount, 49);
  EXPECT_EQ(set->GetTilePage(2)->tileCount, 2);
  EXPECT_EQ(set->GetTilePage(2)->texture->height, 34);
  EXPECT_EQ(set->GetTilePage(3), nullptr);
  ASSERT_EQ(set->GetNumTileChunks(), 100);
  const KGTileChunkDirect3D* last = set->GetTileChunk(99u);
  EXPECT_EQ(last->page, 2);
  // Tile 99 is the second on its page: 34 for the first tile plus 1 for its own frame is 35, and
  // 35 + 32 = 67. The frame stays outside the coordinates, which are fractions of a 256 x 34 page.
  EXPECT_FLOAT_EQ(last->left, 35.0f / 256);
  EXPECT_FLOAT_EQ(last->top, 1.0f / 34);
  EXPECT_FLOAT_EQ(last->right, 67.0f / 256);
  EXPECT_FLOAT_EQ(last->bottom, 33.0f / 34);
  EXPECT_EQ(set->GetTileChunk(100u), nullptr);
  EXPECT_EQ(set->GetDynamicLevelBufferEntries(), 100);

  // Tile 99's first pixel holds the bytes 99, 100, 101, opaque; the frame
  // repeats it up and to the left.
  auto* tile = static_cast<KGTileDirect3D*>(set->GetTile(99));
  // With the tiles drawn from pages, a tile's own texture is kept in system memory. The tests
  // without pages expect the managed pool instead.
  EXPECT_EQ(tile->GetTextureObject()->pool, static_cast<std::uint32_t>(D3DPOOL_SYSTEMMEM));
  KGDirect3DTexture* page = set->GetTilePage(2)->texture;
  EXPECT_EQ(Texel(Objects(), page, 35, 1), 0xFF636465u);
  EXPECT_EQ(Texel(Objects(), page, 34, 0), 0xFF636465u);
}

TEST_F(TileSetTest, WithoutABorderEachTileKeepsAManagedTexture) {
  // A border of 0 turns packing off as a whole: no pages and no chunks, while the level buffer
  // still has one entry per tile.
  init.tileBorderSize = 0;
  ASSERT_FALSE(Start().IsError());
  KGTileSetDirect3D* set = LoadSet(5);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetNumTilePages(), 0);
  EXPECT_EQ(set->GetNumTileChunks(), 0);
  EXPECT_EQ(set->GetDynamicLevelBufferEntries(), 5);
  auto* tile = static_cast<KGTileDirect3D*>(set->GetTile(4));
  ASSERT_NE(tile->GetTexture(), nullptr);
  EXPECT_EQ(tile->GetTextureObject()->pool, static_cast<std::uint32_t>(D3DPOOL_MANAGED));
  EXPECT_EQ(Texel(Objects(), tile->GetTextureObject(), 0, 0), 0xFF040506u);
}

TEST_F(TileSetTest, ATileTooLargeForATextureIsNotPacked) {
  // 32 would hold the bare tile but not the 34 pixels it takes with its frame.
  platform::d3d::Adapter().caps.MaxTextureWidth = 32;
  ASSERT_FALSE(Start().IsError());
  KGTileSetDirect3D* set = LoadSet(3);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetNumTilePages(), 0);
  EXPECT_EQ(static_cast<KGTileDirect3D*>(set->GetTile(0))->GetTextureObject()->pool,
            static_cast<std::uint32_t>(D3DPOOL_MANAGED));
}

TEST_F(TileSetTest, VirtualSetsGetBlankChunksAndTheLevelBufferGrowsBy256) {
  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->NewVirtualTileSet(2, 40, 16, 16, 300).IsError());
  auto* set = static_cast<KGTileSetDirect3D*>(engine->GetTileSet(2));
  EXPECT_EQ(set->GetNumTilePages(), 0);
  ASSERT_EQ(set->GetNumTileChunks(), 300);
  // A count that is easy to recognise, to be looked for in the level buffer.
  set->GetTileChunk(5u)->frameCount = 77;
  std::uint32_t* buffer = set->GetDynamicLevelBuffer();
  // 300 entries are rounded up to the next multiple of 256, which is 512, and the buffer has room
  // for three times that.
  EXPECT_EQ(set->GetDynamicLevelBufferCapacity(), 3 * 512);
  EXPECT_EQ(buffer[5], 77u);
  EXPECT_EQ(buffer[305], 0u);
  set->ClearTileChunkCounts();
  // The second call fills the same memory again, so the pointer kept from the first call shows the
  // cleared count.
  EXPECT_EQ(set->GetDynamicLevelBuffer(), buffer);
  EXPECT_EQ(buffer[5], 0u);
}

TEST_F(TileSetTest, ForcedSmoothScrollingBuildsNoChunks) {
  init.forceSmoothScrolling = true;
  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->NewVirtualTileSet(2, 40, 16, 16, 10).IsError());
  EXPECT_EQ(static_cast<KGTileSetDirect3D*>(engine->GetTileSet(2))->GetNumTileChunks(), 0);
}

TEST_F(TileSetTest, TileTexturesNeedAReadyDevice) {
  ASSERT_FALSE(Start().IsError());
  // Cleared after a good start, so the load fails on the tile textures. The half-loaded set must
  // not stay registered.
  Objects().ready = false;
  const std::string path = (folder / "tiles.kgt").string();
  ASSERT_TRUE(scene_files::WriteTileSet(path, 31, 8, 8, 2));
  EXPECT_EQ(Message(engine->LoadTileSet(path.c_str(), 1)), "Could Not Create Direct 3D Texture");
  EXPECT_EQ(engine->GetTileSet(1), nullptr);
}

}  // namespace
}  // namespace d3d_engine_test
