// A fixture for the game's tests that need a running engine: each test in a
// fresh temporary folder (the current directory) whose data/ mirrors the generated data folder by
// symbolic links (a test can leave files out), the game state reset, a
// window of the stand-in, and on request a Direct3D engine on the software
// device with viewport 0, started as the game starts it and kept in
// Game.Engine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/shell/GameState.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/win_user.h"
#include "tests/support/temp_folder.h"

namespace game_test {

class GameEngineTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetGameState();
    platform::d3d::RestoreDefaultAdapter();
    platform::d3d::ClearFaults();
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                  nullptr, nullptr, nullptr, "GAMETEST", nullptr};
    RegisterClassExA(&windowClass);
    window_ = CreateWindowExA(0, "GAMETEST", "game", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    Game.MainWindow = window_;
  }

  void TearDown() override {
    delete Game.Engine;
    Game.Engine = nullptr;
    ResetGameState();
    DestroyWindow(window_);
    platform::d3d::RestoreDefaultAdapter();
    platform::d3d::ClearFaults();
    TempFolderTest::TearDown();
  }

  // Links every generated file below data/ except those named (relative to
  // the data folder, with "/").
  void MirrorData(const std::set<std::string>& leftOut = {}) {
    const std::filesystem::path source = WINDHOUND_DATA_DIR;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
      const std::filesystem::path relative = std::filesystem::relative(entry.path(), source);
      const std::filesystem::path target = std::filesystem::current_path() / "data" / relative;
      if (entry.is_directory()) {
        std::filesystem::create_directories(target);
      } else if (leftOut.count(relative.generic_string()) == 0) {
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::create_symlink(entry.path(), target);
      }
    }
  }

  // The engine as the start-up makes it, windowed, with viewport 0; or with
  // static levels.
  void StartEngine(bool dynamicLevels = true) {
    KGDirect3DInit init;
    init.window = window_;
    init.dynamicLevels = dynamicLevels;
    KGraphicsEngineInit settings;
    settings.width = 640;
    settings.height = 480;
    settings.colorDepth = 32;
    settings.backSurfaceAtEngineResolution = true;
    settings.showCursor = false;
    auto* engine = new KGraphicsEngineDirect3D(init);
    Game.Engine = engine;
    ASSERT_FALSE(engine->Initialize(&settings).IsError());
    ASSERT_FALSE(engine->CreateViewPort(0, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
  }

  KGraphicsEngineDirect3D* Engine() const { return static_cast<KGraphicsEngineDirect3D*>(Game.Engine); }
  KGDirect3DObjects& Objects() const { return *Engine()->GetD3DObjects(); }
  static std::string Message(const KGError& error) {
    return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "";
  }

 private:
  HWND window_ = nullptr;
};

}  // namespace game_test
