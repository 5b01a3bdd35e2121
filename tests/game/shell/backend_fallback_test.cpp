// A first start whose Direct3D device is refused: the failure is logged, the
// game comes up on the DirectDraw back end, shows and saves 3D as off, and
// its frames reach the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/KGTextArea.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/directdraw7/driver_controls.h"
#include "tests/game/shell/game_fixture.h"
#include "tests/game/shell/log_entries.h"

namespace {

using shell_test::GameTest;

class BackEndFallbackTest : public GameTest {
 protected:
  void TearDown() override {
    GameTest::TearDown();
    EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{}) << "the shutdown left DirectDraw objects";
    platform::ddraw::ClearFaults();
    platform::ddraw::RestoreDefaultDriver();
  }
};

TEST_F(BackEndFallbackTest, ARefusedDirect3DDeviceLeavesTheGameRunningOnDirectDraw) {
  platform::d3d::FailNext(platform::d3d::Fault::kCreateDevice, D3DERR_NOTAVAILABLE);
  ASSERT_TRUE(StartGame());
  EXPECT_NE(dynamic_cast<KGraphicsEngineDirectDraw*>(Game.Engine), nullptr);
  EXPECT_FALSE(Game.Acceleration3D);
  // What WinMain does once the start-up succeeded.
  SetAcceleration3DOption(Game.Acceleration3D);
  SaveConfigOrLogFailure();
  EXPECT_STREQ(Screens.OptionsText->GetText(3), "Off");
  EXPECT_EQ(shell_test::ReadBytes("config.dat").at(5), 0) << "3D saved as off";
  for (int frame = 0; frame < 3; ++frame) {
    AdvanceMilliseconds(20);
    ASSERT_FALSE(RunFrame().IsError());
  }
  EXPECT_GE(platform::ddraw::PresentCount(Game.MainWindow), 3);
  EXPECT_EQ(platform::ddraw::ShownPicture(Game.MainWindow).width, 640);
  const std::vector<std::string> entries = shell_test::LogEntries(LogText());
  ASSERT_EQ(entries.size(), 1u) << "the Direct3D failure alone";
  EXPECT_FALSE(entries[0].empty());
}

}  // namespace
