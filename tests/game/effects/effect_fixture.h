// The effects' test fixture: the game's Direct3D engine with the effect types
// registered and the effect textures cut by the start-up's own code from the
// generated pictures, a level of empty layers that effects can bind to, frames
// drawn at a given time and read back, and the last picture of a test kept
// as a PNG in the build's test-artefacts/effects folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/KGLevel.h"
#include "game/effects/EffectRegistration.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/SourceGraphics.h"
#include "platform/direct3d9/device_controls.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/support/game_engine_fixture.h"
#include "tests/support/png_files.h"

namespace effects_test {

inline constexpr int kLevel = 3;

// The sum of a pixel's three colour bytes.
inline int Brightness(std::uint32_t pixel) {
  return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
}
inline constexpr int kTileSet = 1;

class EffectTest : public game_test::GameEngineTest {
 protected:
  void SetUp() override {
    GameEngineTest::SetUp();
    MirrorData();
    StartGameEngine();
  }

  // Starts again on a device that has no point sprites.
  void RestartWithoutPointSprites() {
    ForgetEngineObjects();
    delete Game.Engine;
    Game.Engine = nullptr;
    platform::d3d::WithoutPointSprites(platform::d3d::Adapter());
    StartGameEngine();
  }

  void StartGameEngine() {
    StartEngine();
    Game.Acceleration3D = true;
    RegisterEffectTypes(true);
    ASSERT_TRUE(LoadSourceGraphics());
    ASSERT_FALSE(CreateEffectTextures().IsError());
    device_ = Objects().GetDevice();
  }

  void TearDown() override {
    ForgetEngineObjects();
    GameEngineTest::TearDown();
  }

  // A level of layers of 32 × 32-pixel tiles shown in viewport 0, empty but
  // for the `filled` ones, which show tile 1 everywhere. Layers of higher
  // index lie further back.
  void ShowLevel(int layers, unsigned int columns = 40, unsigned int rows = 30, const std::vector<int>& filled = {}) {
    ASSERT_TRUE(scene_files::WriteTileSet("tiles.kgt", 31, 32, 32, 4));
    ASSERT_FALSE(Engine()->LoadTileSet("tiles.kgt", kTileSet).IsError());
    std::vector<scene_files::LayerFile> files(layers, scene_files::LayerFile{columns, rows, 31, {}});
    for (int k : filled) files[k].cells.assign(columns * rows, 1u << 16);
    ASSERT_TRUE(scene_files::WriteLevel("level.kgl", 77, files));
    const KGError loaded = Engine()->LoadLevel("level.kgl", kLevel);
    ASSERT_FALSE(loaded.IsError()) << Message(loaded);
    ASSERT_FALSE(Engine()->SetViewPortLevel(0, kLevel).IsError());
  }

  KGLayer* LayerAt(int index) { return Engine()->GetLayer(kLevel, index); }

  void MoveCamera(double x, double y) { ASSERT_TRUE(Engine()->SetCameraPos(0, x, y)); }

  platform::d3d::Pixels FrameAt(std::uint32_t time) {
    Engine()->SetTime(time);
    Engine()->UpdateFrame();
    Engine()->Interpolate(1.0f);
    const KGError error = Engine()->DrawFrame();
    EXPECT_FALSE(error.IsError()) << Message(error);
    return platform::d3d::ReadBackBuffer(device_);
  }

  template <class Effect>
  Effect* Create(int type, KGCustomObjectInitData* data) {
    KGCustomObject* object = nullptr;
    const KGError error = Engine()->CreateCustomObject(&object, type, data);
    EXPECT_FALSE(error.IsError()) << Message(error);
    return static_cast<Effect*>(object);
  }

  std::string CreationError(int type, KGCustomObjectInitData* data) {
    KGCustomObject* object = nullptr;
    return Message(Engine()->CreateCustomObject(&object, type, data));
  }

  static void KeepPicture(const std::string& name, const platform::d3d::Pixels& frame) {
    const std::filesystem::path folder = EFFECTS_ARTEFACT_DIR;
    std::filesystem::create_directories(folder);
    std::vector<std::uint32_t> opaque(frame.argb.begin(), frame.argb.end());
    for (std::uint32_t& pixel : opaque) pixel |= 0xFF000000u;
    EXPECT_TRUE(test_support::WriteArgbPng((folder / (name + ".png")).string(), frame.width, frame.height, opaque));
  }


 private:
  // The software device, also while a recorder stands in for it.
  IDirect3DDevice9* device_ = nullptr;
};

}  // namespace effects_test
