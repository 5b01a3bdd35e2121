// A fixture for drawing scene objects of the DirectDraw engine inside real
// frames: a 640 x 480 engine cleared to a known colour, a level of one
// 40 x 30 layer of 16-pixel tiles that draws none of them (so every pixel of
// the frame is an object's), a viewport showing it, objects of the test's
// own that run code while the frame is composed, and the finished frame
// read back from the frame buffer it was composed in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGViewPort.h"
#include "engine/directdraw/KGBoundObjectBaseDirectDraw.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"
#include "tests/support/png_files.h"

namespace ddraw_engine_test {

class ProbeLayer : public KGLayer, public KGBoundObjectBaseDirectDraw {
 public:
  ProbeLayer(KGraphicsEngine* engine, KGLevel* level)
      : KGBoundObjectBase(engine), KGLayer(engine, level), KGBoundObjectBaseDirectDraw(engine) {}
  ~ProbeLayer() override { DeleteBoundObjects(); }
};

class ProbeLevel : public KGLevel, public KGBoundObjectBaseDirectDraw {
 public:
  ProbeLevel(KGraphicsEngine* engine, int id)
      : KGBoundObjectBase(engine), KGLevel(engine, id), KGBoundObjectBaseDirectDraw(engine) {}
  ~ProbeLevel() override { DeleteBoundObjects(); }
  bool BuildLayers() { return BuildLayersFromDocument(); }

 protected:
  KGLayer* CreateLayer() override { return new ProbeLayer(GetBoundEngine(), this); }
};

class ProbeLevels : public KGLevels {
 public:
  explicit ProbeLevels(KGraphicsEngine* engine) : KGLevels(engine) {}
  KGError New(int levelId, int tileSetId, int width, int height, int layerCount, int id) override {
    auto* level = new ProbeLevel(engine_, id);
    KGError made = level->New(levelId, tileSetId, width, height, layerCount);
    if (!made.IsError() && !level->BuildLayers()) made = KGError("Layer Creation Failure");
    return Adopt(level, made);
  }
  KGError Load(const char*, int) override { return KGError("Not Used"); }
  KGError Save(const char*, int) override { return KGError("Not Used"); }
};

// Tile sets that only give the layer its tile size.
class ProbeTileSet : public KGTileSet {
 public:
  using KGTileSet::KGTileSet;
  bool CopyTileToMemory(int, unsigned char*, int, bool, bool) override { return false; }
  bool CopyTilesToMemory(int, int, unsigned char*, int, bool, void (*)()) override { return false; }
};

class ProbeTileSets : public KGTileSets {
 public:
  using KGTileSets::KGTileSets;

 protected:
  KGTileSet* CreateTileSet(int id) override { return new ProbeTileSet(engine_, id); }
};

class SceneEngine : public TestEngine {
 public:
  explicit SceneEngine(KGDirectDrawInit init) : KGBoundObjectBase(this), TestEngine(init) {
    delete tileSets;
    tileSets = new ProbeTileSets(this);
    delete levels;
    levels = new ProbeLevels(this);
  }
};

inline constexpr int kProbeObjectType = 41;
// What a frame shows where nothing was drawn.
inline constexpr std::uint32_t kClear = 0x00203040;

// A drawable object whose drawing the test supplies.
class SceneProbe : public KGCustomObject {
 public:
  SceneProbe(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  bool Draw() override {
    if (draw) draw();
    return true;
  }
  std::function<void()> draw;
};

struct SceneProbeType : KGCustomObjectType {
  SceneProbeType() : KGCustomObjectType(kProbeObjectType, 0) {}
  KGCustomObjectType* Clone() override { return new SceneProbeType(*this); }
  KGCustomObject* Create(KGraphicsEngine* engine) override {
    return new SceneProbe(engine, typeId, instanceCounter++);
  }
};

// A picture for the loaders: pixel (x, y) is 0xAARRGGBB.
struct Picture {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;

  Picture(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  void Set(int x, int y, std::uint32_t argb) { pixels[static_cast<std::size_t>(y) * width + x] = argb; }
};

class SceneTest : public EngineTest {
 protected:
  static constexpr int kLevel = 1;

  void SetUp() override {
    EngineTest::SetUp();
    settings.clearBackBuffer = true;
    settings.backBufferColor = kClear;
    engine = std::make_unique<SceneEngine>(init);
    ASSERT_FALSE(engine->Initialize(&settings).IsError());
    SceneProbeType type;
    ASSERT_TRUE(engine->RegisterCustomObjectType(&type));
    ASSERT_FALSE(engine->NewVirtualTileSet(1, 1, 16, 16, 4).IsError());
    ASSERT_FALSE(engine->NewLevel(kLevel, 1, 40, 30, 1, kLevel).IsError());
    engine->GetLevel(kLevel)->SetWrapping(0, false, false);
    ShowLevelIn(RECT{0, 0, 639, 479});
  }

  // Viewport 0 on that part of the screen, showing the level.
  void ShowLevelIn(RECT screen) {
    engine->DeleteViewPort(0);
    ASSERT_FALSE(engine->CreateViewPort(0, screen, 640, 480, false).IsError());
    ASSERT_FALSE(engine->SetViewPortLevel(0, kLevel).IsError());
  }

  // Runs while the frame is composed: outside any viewport, or in viewport 0
  // before its level.
  SceneProbe* AddProbe(std::function<void()> draw, bool inViewPort = false) {
    KGCustomObjectInitData data(inViewPort ? 0 : KGBindNoneNotOnTop, inViewPort ? KGBindNoneNotOnTop : KGBindNoneOnTop,
                                KGBindNoneOnTop, 0, false, true);
    KGCustomObject* object = nullptr;
    EXPECT_FALSE(engine->CreateCustomObject(&object, kProbeObjectType, &data).IsError());
    auto* probe = static_cast<SceneProbe*>(object);
    probe->draw = std::move(draw);
    return probe;
  }

  std::string WritePng(const std::string& name, const Picture& picture) {
    EXPECT_TRUE(test_support::WriteArgbPng(name, picture.width, picture.height, picture.pixels));
    return name;
  }

  // Draws one frame and reads back the frame buffer it was composed in.
  platform::ddraw::Pixels Frame() {
    EXPECT_FALSE(engine->DrawFrame().IsError());
    return FrameBuffer();
  }

  platform::ddraw::Pixels FrameBuffer() {
    IDirectDrawSurface7* buffer = Device().GetSystemMemoryBuffer();
    DDSURFACEDESC2 locked{};
    platform::ddraw::Pixels pixels;
    if (Device().LockSurface(buffer, &locked).IsError()) {
      ADD_FAILURE() << "the frame buffer cannot be read";
      return pixels;
    }
    pixels.width = static_cast<int>(locked.dwWidth);
    pixels.height = static_cast<int>(locked.dwHeight);
    for (int y = 0; y < pixels.height; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.lpSurface) + y * locked.lPitch);
      pixels.argb.insert(pixels.argb.end(), row, row + pixels.width);
    }
    Device().UnlockSurface(buffer);
    return pixels;
  }

  static platform::ddraw::SurfaceCounts CountsOf(const KGDirectDrawSurface* record) {
    return *platform::ddraw::CountsOf(record->surface);
  }
};

}  // namespace ddraw_engine_test
