// A fixture for the DirectDraw tile tests: tile sets of solid-coloured tiles
// written to the test's folder, levels of such tiles, a viewport over the
// whole 640 x 480 frame, the composed frame and the tile pages read back, and
// a draw-tile hook that logs what it is handed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/directdraw/KGDrawTileInfoDD.h"
#include "engine/directdraw/KGLayerDirectDraw.h"
#include "engine/directdraw/KGLevelDirectDraw.h"
#include "engine/directdraw/KGTileSetDirectDraw.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"

namespace ddraw_engine_test {

inline constexpr int kTileSet = 1;
inline constexpr int kTileSetInternal = 31;
inline constexpr int kLevel = 5;
inline constexpr int kView = 0;
inline constexpr std::uint32_t kBackground = 0x00203040;
using scene_files::Cell;
using scene_files::kEmptyCell;
// The colour key of the written sets, and the colour of no tile.
inline constexpr std::uint32_t kKey = 0x00FF00FF;
inline constexpr unsigned int kDraw = 0x80000000u;
inline constexpr unsigned int kOpaque = 0x40000000u;

// The colour (0x00RRGGBB) of tile n's pixels that are not keyed.
inline std::uint32_t TileColour(int n) {
  return static_cast<std::uint32_t>(0x101010 + 0x0A0000 * (n % 20) + 0x000B00 * (n % 17) + 0x00000C * (n % 13));
}

// A tile of one colour, or the key at the listed (x, y) pixels.
struct TileLook {
  std::uint32_t colour;
  std::vector<std::pair<int, int>> keyed;
};

inline std::vector<unsigned char> TilePixels(int width, int height, const TileLook& look) {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool keyed = false;
      for (const auto& [kx, ky] : look.keyed) keyed = keyed || (kx == x && ky == y);
      const std::uint32_t colour = keyed ? kKey : look.colour;
      pixels.push_back(static_cast<unsigned char>(colour >> 16));
      pixels.push_back(static_cast<unsigned char>(colour >> 8));
      pixels.push_back(static_cast<unsigned char>(colour));
    }
  return pixels;
}

// What the hook saw for one tile.
struct DDHookCall {
  std::uint16_t tile;
  std::uint16_t settings;
  int column;
  int row;
  float x;
  float y;
  bool colourKey;
  std::uint8_t* sourcePixels;
  int sourcePitch;
  int sourceX;
  int sourceY;
  // The page's pixel at the source position, read during the call.
  std::uint32_t sourcePixel;
};

class LoggingHook {
 public:
  int Call(KGraphicsEngine*, KGDrawTileInfo* info) {
    const auto& dd = *static_cast<KGDrawTileInfoDD*>(info);
    const auto* at = dd.sourcePixels + static_cast<std::ptrdiff_t>(dd.sourceY) * dd.sourcePitch + 4 * dd.sourceX;
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, at, 4);
    calls.push_back(DDHookCall{dd.tileId, dd.settings, dd.column, dd.row, dd.x, dd.y, dd.colorKey, dd.sourcePixels,
                               dd.sourcePitch, dd.sourceX, dd.sourceY, pixel});
    return answer ? answer(dd) : 0;
  }
  KGDrawTileFunc Delegate() { return KGDrawTileFunc(this, &LoggingHook::Call); }

  std::function<int(const KGDrawTileInfoDD&)> answer;
  std::vector<DDHookCall> calls;
};

class TileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings.backBufferColor = kBackground;
  }

  void StartEngine() {
    const KGError error = Start();
    ASSERT_FALSE(error.IsError()) << Message(error);
  }

  // `count` tiles of `size` pixels, tile n of TileColour(n) unless `looks`
  // gives it another look.
  KGError LoadTiles(int count, int size = 32, const std::vector<TileLook>& looks = {}, int id = kTileSet,
                    int internalId = kTileSetInternal) {
    std::vector<std::vector<unsigned char>> tiles;
    for (int n = 0; n < count; ++n)
      tiles.push_back(TilePixels(size, size, n < static_cast<int>(looks.size()) ? looks[n] : TileLook{TileColour(n), {}}));
    const std::string path = "tiles" + std::to_string(id) + ".kgt";
    EXPECT_TRUE(scene_files::WriteTileSetPixels(path, internalId, size, size, kKey, tiles));
    return engine->LoadTileSet(path.c_str(), id);
  }

  KGTileSetDirectDraw* TileSet(int id = kTileSet) {
    return static_cast<KGTileSetDirectDraw*>(engine->GetTileSet(id));
  }
  KGTileDirectDraw* Tile(int n, int id = kTileSet) { return static_cast<KGTileDirectDraw*>(TileSet(id)->GetTile(n)); }
  KGDirectDrawSurfaceList& Pages() { return *Device().GetTilePageSurfaces(); }

  // Layers of the loaded tile set, filled row by row.
  KGError LoadLevel(const std::vector<scene_files::LayerFile>& layers, int id = kLevel) {
    const std::string path = "level" + std::to_string(id) + ".kgl";
    EXPECT_TRUE(scene_files::WriteLevel(path, 77, layers));
    return engine->LoadLevel(path.c_str(), id);
  }

  static scene_files::LayerFile Layer(unsigned int width, unsigned int height, std::vector<unsigned int> cells,
                                      unsigned int settingsWord = kDraw) {
    return scene_files::LayerFile{width, height, kTileSetInternal, std::move(cells), settingsWord};
  }

  static std::vector<unsigned int> Filled(unsigned int count, unsigned int cell) {
    return std::vector<unsigned int>(count, cell);
  }

  void Show() {
    ASSERT_FALSE(engine->CreateViewPort(kView, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
    const KGError error = engine->SetViewPortLevel(kView, kLevel);
    ASSERT_FALSE(error.IsError()) << Message(error);
  }

  KGLevelDirectDraw* Level(int id = kLevel) { return static_cast<KGLevelDirectDraw*>(engine->GetLevel(id)); }
  KGLayerDirectDraw* LayerAt(int index) { return static_cast<KGLayerDirectDraw*>(Level()->GetLayer(index)); }

  static std::vector<std::uint32_t> ReadSurface(KGDirectDrawObjects& device, IDirectDrawSurface7* surface, int* width) {
    DDSURFACEDESC2 locked{};
    EXPECT_FALSE(device.LockSurface(surface, &locked).IsError());
    std::vector<std::uint32_t> pixels;
    for (DWORD y = 0; y < locked.dwHeight; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.lpSurface) +
                                                               static_cast<std::ptrdiff_t>(y) * locked.lPitch);
      pixels.insert(pixels.end(), row, row + locked.dwWidth);
    }
    *width = static_cast<int>(locked.dwWidth);
    device.UnlockSurface(surface);
    return pixels;
  }

  // The composed frame, read from the system-memory frame buffer.
  platform::ddraw::Pixels Frame() {
    const KGError error = engine->DrawFrame();
    EXPECT_FALSE(error.IsError()) << Message(error);
    platform::ddraw::Pixels frame;
    frame.argb = ReadSurface(Device(), Device().GetSystemMemoryBuffer(), &frame.width);
    frame.height = frame.width == 0 ? 0 : static_cast<int>(frame.argb.size()) / frame.width;
    return frame;
  }

  std::uint32_t PagePixel(const KGDirectDrawSurface* page, int x, int y) {
    int width = 0;
    const std::vector<std::uint32_t> pixels = ReadSurface(Device(), page->surface, &width);
    return pixels[static_cast<std::size_t>(y) * width + x];
  }

  void UseHook(LoggingHook& hook) { engine->RegisterDrawTileFunc(hook.Delegate()); }
};

}  // namespace ddraw_engine_test
