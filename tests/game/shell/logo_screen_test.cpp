// The maker-logo screen: a one-second fade-in of the logo, then the move to
// the title screen after four seconds of steps.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/effects/Logo.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "tests/game/shell/game_fixture.h"

namespace {

using shell_test::GameTest;

// Starts the game, then advances the test clock and runs frames until the logo screen has counted
// a wanted number of milliseconds. SetUp turns vertical sync off and runs one frame; the tests
// then move on through RunStepsTo and read the shared Game and Screens globals.
class LogoScreenTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(StartGame());
    Game.VerticalSync = false;
    ASSERT_FALSE(RunFrame().IsError());
  }

  // Runs frames until `milliseconds` of steps have run on the logo screen.
  void RunStepsTo(int milliseconds) {
    // The clock moves by at most 1000 ms a pass. ScreenTime must be able to grow: with Game.Paused
    // set it stands still and this loop would not end, so the pause test runs its frame directly.
    while (Game.ScreenTime < milliseconds) {
      AdvanceMilliseconds(static_cast<std::uint64_t>(std::min(milliseconds - Game.ScreenTime, 1000)));
      ASSERT_FALSE(RunFrame().IsError());
    }
    ASSERT_EQ(Game.ScreenTime, milliseconds);
  }
};

TEST_F(LogoScreenTest, TheLogoFadesInOverTheFirstSecond) {
  struct Case {
    int milliseconds;
    int fade;
  };
  EXPECT_EQ(Screens.LogoEffect->fadeLevel, 0);
  // The fade is linear and cut to a whole level: 500 * 255 / 1000 = 127.5 gives 127. From 1000 ms
  // on it holds at 255.
  for (const Case& c : {Case{500, 127}, Case{1000, 255}, Case{2000, 255}}) {
    RunStepsTo(c.milliseconds);
    EXPECT_EQ(Screens.LogoEffect->fadeLevel, c.fade) << c.milliseconds << " ms";
  }
}

TEST_F(LogoScreenTest, TheTitleScreenFollowsAfterFourSeconds) {
  RunStepsTo(3980);
  EXPECT_EQ(Game.TransitionState, -1);
  RunStepsTo(4000);
  EXPECT_EQ(Game.TransitionState, 2);
  EXPECT_EQ(Game.TransitionTime, 20) << "the fade to the title takes its first step in the same step";
}

TEST_F(LogoScreenTest, ABusyTransitionIsLeftAlone) {
  RunStepsTo(3600);
  Game.TransitionState = 0;
  Game.TransitionTime = 0;
  RunStepsTo(4000);
  EXPECT_EQ(Game.TransitionState, 0);
  // The 400 ms from 3600 to 4000 went to the transition already running, so reaching four seconds
  // did not restart it.
  EXPECT_EQ(Game.TransitionTime, 400);
}

TEST_F(LogoScreenTest, PausedStepsLeaveTheLogoWhereItIs) {
  RunStepsTo(500);
  Game.Paused = true;
  AdvanceMilliseconds(500);
  ASSERT_FALSE(RunFrame().IsError());
  EXPECT_EQ(Game.ScreenTime, 500);
  EXPECT_EQ(Screens.LogoEffect->fadeLevel, 127);
}

}  // namespace
