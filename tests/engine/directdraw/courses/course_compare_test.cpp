// One generated course level drawn by each back end in turn on the same
// window, at the camera a run starts with (left edge, bottom of the course):
// the DirectDraw frame shows the same pixels as the Direct3D frame.
#include <gtest/gtest.h>

#include <cstdint>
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

namespace {

namespace cr = content::course;
constexpr int kView = 0;
constexpr int kCourse = 0;
constexpr std::uint32_t kClearColour = 0x00203040;

class Direct3DEngine : public KGraphicsEngineDirect3D {
 public:
  explicit Direct3DEngine(KGDirect3DInit init) : KGBoundObjectBase(this), KGraphicsEngineDirect3D(init) {}
};

// The scene has no fonts or overlays: their factories make nothing.
class DirectDrawEngine : public KGraphicsEngineDirectDraw {
 public:
  explicit DirectDrawEngine(KGDirectDrawInit init) : KGBoundObjectBase(this), KGraphicsEngineDirectDraw(init) {}

 protected:
  KGFont* NewFont() override { return nullptr; }
  KGOverlay* NewOverlay(int) override { return nullptr; }
};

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

class CourseCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::d3d::RestoreDefaultAdapter();
    platform::ddraw::RestoreDefaultDriver();
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                  nullptr, nullptr, nullptr, "COURSECOMPARE", nullptr};
    RegisterClassExA(&windowClass);
    window = CreateWindowExA(0, "COURSECOMPARE", "course", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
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
  }

  // The course set up as a run starts it: the primary layer not wrapping,
  // the marker layer hidden, the camera at the course's bottom.
  void ShowCourse(KGraphicsEngine& engine) {
    const std::string data = WINDHOUND_DATA_DIR;
    KGError error = engine.LoadTileSet((data + "/" + cr::tileSetPath(kCourse)).c_str(), kCourse);
    ASSERT_FALSE(error.IsError()) << Message(error);
    error = engine.LoadLevel((data + "/" + cr::levelPath(1, kCourse)).c_str(), kCourse);
    ASSERT_FALSE(error.IsError()) << Message(error);
    KGLevel* level = engine.GetLevel(kCourse);
    level->SetWrapping(false, false);
    level->GetLayer(cr::kMarkerLayer)->SetVisibility(false);
    ASSERT_FALSE(engine.CreateViewPort(kView, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
    ASSERT_FALSE(engine.SetViewPortLevel(kView, kCourse).IsError());
    const double bottom = static_cast<double>(level->GetLayerPrimary()->GetPixelHeight()) - cr::kScreenHeight;
    ASSERT_TRUE(engine.SetCameraPos(kView, 0.0, bottom));
    error = engine.DrawFrame();
    ASSERT_FALSE(error.IsError()) << Message(error);
  }

  Picture DrawWithDirect3D() {
    KGDirect3DInit init;
    init.window = window;
    auto engine = std::make_unique<Direct3DEngine>(init);
    const KGError error = engine->Initialize(&settings);
    EXPECT_FALSE(error.IsError()) << Message(error);
    ShowCourse(*engine);
    const platform::d3d::Pixels frame = platform::d3d::ReadBackBuffer(engine->GetD3DObjects()->GetDevice());
    Picture picture;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) picture.push_back(frame.At(x, y) & 0xFFFFFF);
    return picture;
  }

  Picture DrawWithDirectDraw(std::vector<bool>* blended) {
    KGDirectDrawInit init;
    init.window = window;
    auto engine = std::make_unique<DirectDrawEngine>(init);
    const KGError error = engine->Initialize(&settings);
    EXPECT_FALSE(error.IsError()) << Message(error);
    ShowCourse(*engine);
    KGLevel* level = engine->GetLevel(kCourse);
    const platform::ddraw::Pixels shown = platform::ddraw::ShownPicture(window);
    BlendedPixels blends(std::string(WINDHOUND_DATA_DIR) + "/" + cr::tileSetPath(kCourse));
    EXPECT_TRUE(blends.read);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) blended->push_back(blends.IsBlended(level, x, y));
    Picture picture;
    for (std::uint32_t pixel : shown.argb) picture.push_back(pixel & 0xFFFFFF);
    return picture;
  }

  HWND window = nullptr;
  KGraphicsEngineInit settings;
};

TEST_F(CourseCompareTest, TheFirstCourseAtItsStartLooksTheSameOnBothBackEnds) {
  const Picture direct3d = DrawWithDirect3D();
  std::vector<bool> blended;
  const Picture directDraw = DrawWithDirectDraw(&blended);
  ASSERT_EQ(direct3d.size(), 640u * 480u);
  ASSERT_EQ(directDraw.size(), direct3d.size());
  int differing = 0;
  int tilePixels = 0;
  for (std::size_t i = 0; i < direct3d.size(); ++i) {
    if (blended[i]) continue;
    if (direct3d[i] != kClearColour) ++tilePixels;
    if (direct3d[i] == directDraw[i]) continue;
    if (++differing <= 5)
      ADD_FAILURE() << "pixel (" << i % 640 << ", " << i / 640 << "): " << std::hex << directDraw[i] << " not "
                    << direct3d[i];
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(tilePixels, 640 * 480 / 4) << "the course's tiles fill much of the view";
}

}  // namespace
