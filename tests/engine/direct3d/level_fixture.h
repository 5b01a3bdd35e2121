// A fixture for the Direct3D level tests: an engine drawing levels one way
// or the other, tile sets and levels written to a folder of the test's own,
// a viewport over the whole screen, the frame read back, the colour every
// tile texel must have, and a scripted draw-tile hook that logs its calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/direct3d/KGLevelDirect3D.h"
#include "engine/direct3d/KGTileSetsDirect3D.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/engine/direct3d/engine_fixture.h"

namespace d3d_engine_test {

inline constexpr int kTileSet = 1;
inline constexpr int kTileSetInternal = 31;
inline constexpr int kLevel = 5;
inline constexpr int kView = 0;
inline constexpr std::uint32_t kBackground = 0xFF203040;
inline constexpr std::uint32_t kEmpty = scene_files::kEmptyCell;

using scene_files::Cell;

// Texel (x, y) of tile n as the scene writer fills a 24-bit set: the bytes
// i + n, i counting the tile's bytes, as red, green and blue.
inline std::uint32_t TileTexel(int tile, int x, int y, int tileSize) {
  const int i = 3 * (y * tileSize + x) + tile;
  const auto byte = [](int v) { return static_cast<std::uint32_t>(v & 0xFF); };
  return 0xFF000000u | byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
}

// One logged call of the hook, with what the record said at the time.
struct HookCall {
  std::uint32_t kind;
  std::uint16_t tile;
  std::uint16_t settings;
  int column;
  int row;
  float x;
  float y;
  int vertexStart;
  KGLayerCellRecord* record;
  void* write;
};

class ScriptedHook {
 public:
  int Call(KGraphicsEngine* engine, KGDrawTileInfo* info) {
    const auto& d3d = *static_cast<KGDrawTileInfoD3D*>(info);
    calls.push_back(HookCall{d3d.callKind, d3d.tileId, d3d.settings, d3d.column, d3d.row, d3d.x, d3d.y, d3d.vertexStart,
                             d3d.cellRecord, d3d.vertexWrite});
    return answer ? answer(engine, d3d) : 0;
  }
  std::vector<HookCall> Of(std::uint32_t kind) const {
    std::vector<HookCall> found;
    for (const HookCall& call : calls)
      if (call.kind == kind) found.push_back(call);
    return found;
  }
  KGDrawTileFunc Delegate() { return KGDrawTileFunc(this, &ScriptedHook::Call); }

  std::function<int(KGraphicsEngine*, const KGDrawTileInfoD3D&)> answer;
  std::vector<HookCall> calls;
};

class LevelTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    char pattern[] = "/tmp/d3d_levels_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // The tile-set writer's encoder puts its trial files in the current
    // directory, which tests running side by side must not share.
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    settings.backBufferColor = kBackground;
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    EngineTest::TearDown();
  }

  void StartDrawing(bool dynamic, int border) {
    init.dynamicLevels = dynamic;
    init.tileBorderSize = border;
    const KGError error = Start();
    ASSERT_FALSE(error.IsError()) << Message(error);
    real = Device();
  }

  KGTileSetDirect3D* LoadTiles(int count, int size = 32) {
    const std::string path = (folder / "tiles.kgt").string();
    EXPECT_TRUE(scene_files::WriteTileSet(path, kTileSetInternal, size, size, count));
    const KGError error = engine->LoadTileSet(path.c_str(), kTileSet);
    EXPECT_FALSE(error.IsError()) << Message(error);
    return static_cast<KGTileSetDirect3D*>(engine->GetTileSet(kTileSet));
  }

  // Layers of the loaded tile set, filled row by row.
  KGError LoadLevel(const std::vector<scene_files::LayerFile>& layers, int id = kLevel, int levelId = 77) {
    const std::string path = (folder / ("level" + std::to_string(id) + ".kgl")).string();
    EXPECT_TRUE(scene_files::WriteLevel(path, levelId, layers));
    return engine->LoadLevel(path.c_str(), id);
  }

  static scene_files::LayerFile Layer(unsigned int width, unsigned int height, std::vector<unsigned int> cells) {
    return scene_files::LayerFile{width, height, kTileSetInternal, std::move(cells)};
  }

  static std::vector<unsigned int> Filled(unsigned int count, unsigned int cell) {
    return std::vector<unsigned int>(count, cell);
  }

  void Show(bool isometric = false) {
    ASSERT_FALSE(engine->CreateViewPort(kView, RECT{0, 0, 639, 479}, 640, 480, isometric).IsError());
    const KGError error = engine->SetViewPortLevel(kView, kLevel);
    ASSERT_FALSE(error.IsError()) << Message(error);
  }

  KGLevelDirect3D* Level() { return static_cast<KGLevelDirect3D*>(engine->GetLevel(kLevel)); }
  KGLayerDirect3D* LayerAt(int index) { return static_cast<KGLayerDirect3D*>(Level()->GetLayer(index)); }

  platform::d3d::Pixels Frame() {
    const KGError error = engine->DrawFrame();
    EXPECT_FALSE(error.IsError()) << Message(error);
    return platform::d3d::ReadBackBuffer(real);
  }

  void UseHook(ScriptedHook& hook) { engine->RegisterDrawTileFunc(hook.Delegate()); }

  std::filesystem::path folder;
  std::filesystem::path previous;
  // The software device, also while a recorder stands in for it.
  IDirect3DDevice9* real = nullptr;
};

}  // namespace d3d_engine_test
