// The fixture of the tests that start the game: on top of the shell fixture,
// a mirrored "data" folder (leaving out the files a case names), the main
// window, and everything taken down again afterwards, the window and the
// posted messages included.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/shell/GameState.h"
#include "game/shell/MainWindow.h"
#include "game/shell/ProgramResources.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Startup.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/program_entry.h"
#include "platform/resources.h"
#include "platform/win_messages.h"
#include "platform/win_window.h"
#include "tests/game/shell/data_mirror.h"
#include "tests/game/shell/shell_fixture.h"

namespace shell_test {

// How many of the effect textures start-up makes exist.
inline int EffectTextureCount() {
  int count = (Screens.SnowflakeTexture != nullptr ? 1 : 0) + (Screens.LightBeamTexture != nullptr ? 1 : 0);
  for (auto* texture : Screens.ArrowTextures) count += texture != nullptr ? 1 : 0;
  for (auto* texture : Screens.PlanetTextures) count += texture != nullptr ? 1 : 0;
  for (auto* texture : Screens.StarTextures) count += texture != nullptr ? 1 : 0;
  for (auto* texture : Screens.CausticsTextures) count += texture != nullptr ? 1 : 0;
  return count;
}

inline HINSTANCE ProgramInstance() { return GetModuleHandleA(nullptr); }

// Takes every posted message, so that a quit posted by one test does not end
// the next one's loop.
inline void DrainMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

class GameTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    MirrorData("data", LeftOut());
    platform::d3d::ClearFaults();
    platform::d3d::RestoreDefaultAdapter();
  }

  void TearDown() override {
    TakeDown();
    platform::d3d::ClearFaults();
    platform::d3d::RestoreDefaultAdapter();
    ShellTest::TearDown();
  }

  // Shuts the game down and removes its window, its messages and its state.
  void TakeDown() {
    ShutdownGame(false);
    if (Game.MainWindow != nullptr) DestroyWindow(Game.MainWindow);
    DrainMessages();
    CloseLog();
    ResetGameState();
  }

  // The files of the data folder this test runs without.
  virtual std::set<std::string> LeftOut() const { return {}; }

  // What WinMain does before start-up, in a window.
  void OpenMainWindow() {
    RegisterWindhoundResources();
    LoadStringA(ProgramInstance(), kWindowTitleString, Game.WindowTitle, sizeof Game.WindowTitle);
    LoadStringA(ProgramInstance(), kWindowClassString, Game.WindowClassName, sizeof Game.WindowClassName);
    RegisterMainWindowClass(ProgramInstance());
    ASSERT_EQ(CreateMainWindow(ProgramInstance(), 1), 1);
  }

  // A first start in a window, with the log open. Without sound unless asked:
  // loading the sounds is the slowest step, and most tests do not hear them.
  enum class Sound { kOff, kOn };
  bool StartGame(Sound sound = Sound::kOff) {
    OpenLog();
    Game.FullScreen = false;
    if (sound == Sound::kOff) Game.SoundOff = true;
    OpenMainWindow();
    return InitializeGame(false);
  }
};

}  // namespace shell_test
