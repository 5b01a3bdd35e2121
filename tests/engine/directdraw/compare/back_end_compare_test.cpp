// The same scene drawn by each back end in turn on the same window: three
// layers written by the scene-file writers (keyed tiles, mirrored cells, an
// integer camera), and a generated course level at the camera a run starts
// with (left edge, bottom of the course). The DirectDraw frame shows the
// same pixels as the Direct3D frame wherever both copy tiles.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/course_rules.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "engine/files/TSClass.h"
#include "platform/file_system.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/directdraw7/driver_controls.h"
#include "platform/win_user.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/support/temp_folder.h"

namespace {

namespace cr = content::course;
constexpr int kView = 0;
constexpr int kCourse = 0;
constexpr std::uint32_t kClearColour = 0x00203040;

std::string Message(const KGError& error) { return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : ""; }

// Red, green and blue of each pixel, rows from the top.
using Picture = std::vector<std::uint32_t>;

int Wrap(int value, int count) { return ((value % count) + count) % count; }

// Which pixels of the frame show a tile pixel of partial alpha. The tile
// files carry alpha masks that the Direct3D back end blends with and this
// back end does not use (it keys on the colour key alone), so there the two
// frames differ by design.
class BlendedPixels {
 public:
  explicit BlendedPixels(const std::string& tileSetPath) {
    FILE* file = platform::OpenFile(tileSetPath.c_str(), "rb");
    read = file != nullptr && set.ReadTileSet(file);
    if (file != nullptr) std::fclose(file);
  }

  // The layers as the DirectDraw frame computed their views, front first.
  bool IsBlended(KGLevel* level, int sx, int sy) {
    const int size = set.GetHeader()->GetTileWidth();
    const auto key = static_cast<std::uint32_t>(set.GetHeader()->GetTransparentValue());
    for (int i = 0; i < level->GetNumLayers(); ++i) {
      KGLayer* layer = level->GetLayer(i);
      if (!layer->GetVisibility()) continue;
      const int x = Wrap(layer->viewLeft + sx, static_cast<int>(layer->GetPixelWidth()));
      const int y = Wrap(layer->viewTop + sy, static_cast<int>(layer->GetPixelHeight()));
      const unsigned int cell = layer->GetTileMap()[(y / size) * static_cast<int>(layer->GetWidth()) + x / size];
      const int id = static_cast<int>(cell >> 16);
      TSTileClass* tile = set.GetTiles()->GetTile(id);
      if (tile == nullptr) continue;
      const int tx = (cell & 2) != 0 ? size - 1 - x % size : x % size;
      const int ty = (cell & 4) != 0 ? size - 1 - y % size : y % size;
      const unsigned char* rgb = tile->GetGraphicData() + 3 * (ty * size + tx);
      const std::uint32_t colour = static_cast<std::uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
      if (colour == key) continue;
      const unsigned char* alpha = tile->GetAlphaMask();
      return alpha != nullptr && alpha[ty * size + tx] != 0;
    }
    return false;
  }

  TSClass set;
  bool read = false;
};

using SceneSetUp = std::function<void(KGraphicsEngine&)>;
// Runs while the DirectDraw engine still holds the scene after its frame.
using SceneInspection = std::function<void(KGraphicsEngine&)>;

class BackEndCompareTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    platform::d3d::RestoreDefaultAdapter();
    platform::ddraw::RestoreDefaultDriver();
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                  nullptr, nullptr, nullptr, "BACKENDCOMPARE", nullptr};
    RegisterClassExA(&windowClass);
    window = CreateWindowExA(0, "BACKENDCOMPARE", "compare", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    settings.width = cr::kScreenWidth;
    settings.height = cr::kScreenHeight;
    settings.colorDepth = 32;
    settings.backSurfaceAtEngineResolution = true;
    settings.clearBackBuffer = true;
    settings.backBufferColor = kClearColour;
  }

  void TearDown() override {
    DestroyWindow(window);
    EXPECT_FALSE(platform::ddraw::SurfaceWrittenOutside());
    platform::ddraw::RestoreDefaultDriver();
    platform::d3d::RestoreDefaultAdapter();
    TempFolderTest::TearDown();
  }

  // A full-screen viewport on the level, the camera where it is to be.
  static void Show(KGraphicsEngine& engine, int level, double cameraX, double cameraY) {
    ASSERT_FALSE(engine.CreateViewPort(kView, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
    ASSERT_FALSE(engine.SetViewPortLevel(kView, level).IsError());
    ASSERT_TRUE(engine.SetCameraPos(kView, cameraX, cameraY));
    const KGError error = engine.DrawFrame();
    ASSERT_FALSE(error.IsError()) << Message(error);
  }

  Picture DrawWithDirect3D(const SceneSetUp& setUp) {
    KGDirect3DInit init;
    init.window = window;
    auto engine = std::make_unique<KGraphicsEngineDirect3D>(init);
    const KGError error = engine->Initialize(&settings);
    EXPECT_FALSE(error.IsError()) << Message(error);
    setUp(*engine);
    const platform::d3d::Pixels frame = platform::d3d::ReadBackBuffer(engine->GetD3DObjects()->GetDevice());
    Picture picture;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) picture.push_back(frame.At(x, y) & 0xFFFFFF);
    return picture;
  }

  Picture DrawWithDirectDraw(const SceneSetUp& setUp, const SceneInspection& inspect) {
    KGDirectDrawInit init;
    init.window = window;
    auto engine = std::make_unique<KGraphicsEngineDirectDraw>(init);
    const KGError error = engine->Initialize(&settings);
    EXPECT_FALSE(error.IsError()) << Message(error);
    setUp(*engine);
    inspect(*engine);
    const platform::ddraw::Pixels shown = platform::ddraw::ShownPicture(window);
    Picture picture;
    for (std::uint32_t pixel : shown.argb) picture.push_back(pixel & 0xFFFFFF);
    return picture;
  }

  // Compares every pixel not marked as left out; most of the compared ones
  // must show tiles.
  static void ExpectSamePicture(const Picture& direct3d, const Picture& directDraw, const std::vector<bool>& leftOut) {
    ASSERT_EQ(direct3d.size(), 640u * 480u);
    ASSERT_EQ(directDraw.size(), direct3d.size());
    int differing = 0;
    int tilePixels = 0;
    for (std::size_t i = 0; i < direct3d.size(); ++i) {
      if (!leftOut.empty() && leftOut[i]) continue;
      if (direct3d[i] != kClearColour) ++tilePixels;
      if (direct3d[i] == directDraw[i]) continue;
      if (++differing <= 5)
        ADD_FAILURE() << "pixel (" << i % 640 << ", " << i / 640 << "): " << std::hex << directDraw[i] << " not "
                      << direct3d[i];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(tilePixels, 640 * 480 / 4) << "tiles fill much of the view";
  }

  HWND window = nullptr;
  KGraphicsEngineInit settings;
};

// Tile n of the written set: red from n, green and blue from the position,
// so that a mirrored copy differs; tiles 2 and 4 are keyed above their
// diagonal.
std::vector<std::vector<unsigned char>> SceneTiles() {
  std::vector<std::vector<unsigned char>> tiles;
  for (int n = 0; n < 6; ++n) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool keyed = (n == 2 || n == 4) && x > y;
        pixels.push_back(keyed ? 0xFF : static_cast<unsigned char>(30 + 40 * n));
        pixels.push_back(keyed ? 0x00 : static_cast<unsigned char>(8 * x));
        pixels.push_back(keyed ? 0xFF : static_cast<unsigned char>(8 * y));
      }
    tiles.push_back(std::move(pixels));
  }
  return tiles;
}

TEST_F(BackEndCompareTest, ThreeLayersOfKeyedAndMirroredTilesLookTheSameOnBothBackEnds) {
  constexpr int kInternal = 31;
  ASSERT_TRUE(scene_files::WriteTileSetPixels("scene.kgt", kInternal, 32, 32, 0xFF00FF, SceneTiles()));
  std::vector<scene_files::LayerFile> layers(3, scene_files::LayerFile{24, 18, kInternal, {}, 0x80000000u});
  for (int r = 0; r < 18; ++r)
    for (int k = 0; k < 24; ++k) {
      const unsigned int mirror = static_cast<unsigned int>((r + k) % 4) * 2;
      layers[0].cells.push_back((r * 5 + k * 3) % 4 == 0 ? scene_files::Cell((r + k) % 6, mirror) : scene_files::kEmptyCell);
      layers[1].cells.push_back((r + k) % 3 == 0 ? scene_files::Cell((r * 2 + k) % 6, mirror) : scene_files::kEmptyCell);
      layers[2].cells.push_back(scene_files::Cell((r + 2 * k) % 6, (k % 2) * 2));
    }
  ASSERT_TRUE(scene_files::WriteLevel("scene.kgl", 70, layers, 6));
  const SceneSetUp setUp = [](KGraphicsEngine& engine) {
    ASSERT_FALSE(engine.LoadTileSet("scene.kgt", 1).IsError());
    ASSERT_FALSE(engine.LoadLevel("scene.kgl", 2).IsError());
    Show(engine, 2, 40.0, 24.0);
  };
  const Picture direct3d = DrawWithDirect3D(setUp);
  const Picture directDraw = DrawWithDirectDraw(setUp, [](KGraphicsEngine&) {});
  ExpectSamePicture(direct3d, directDraw, {});
}

// The course set up as a run starts it: the primary layer not wrapping, the
// marker layer hidden, the camera at the course's bottom.
TEST_F(BackEndCompareTest, TheFirstCourseAtItsStartLooksTheSameOnBothBackEnds) {
  const SceneSetUp setUp = [](KGraphicsEngine& engine) {
    const std::string data = WINDHOUND_DATA_DIR;
    KGError error = engine.LoadTileSet((data + "/" + cr::tileSetPath(kCourse)).c_str(), kCourse);
    ASSERT_FALSE(error.IsError()) << Message(error);
    error = engine.LoadLevel((data + "/" + cr::levelPath(1, kCourse)).c_str(), kCourse);
    ASSERT_FALSE(error.IsError()) << Message(error);
    KGLevel* level = engine.GetLevel(kCourse);
    level->SetWrapping(false, false);
    level->GetLayer(cr::kMarkerLayer)->SetVisibility(false);
    Show(engine, kCourse, 0.0, static_cast<double>(level->GetLayerPrimary()->GetPixelHeight()) - cr::kScreenHeight);
  };
  std::vector<bool> blended;
  const Picture direct3d = DrawWithDirect3D(setUp);
  const Picture directDraw = DrawWithDirectDraw(setUp, [&blended](KGraphicsEngine& engine) {
    BlendedPixels blends(std::string(WINDHOUND_DATA_DIR) + "/" + cr::tileSetPath(kCourse));
    EXPECT_TRUE(blends.read);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) blended.push_back(blends.IsBlended(engine.GetLevel(kCourse), x, y));
  });
  ExpectSamePicture(direct3d, directDraw, blended);
}

}  // namespace
