// The game on the DirectDraw back end: started as "-2d" starts it, its frames
// reach the window, and Alt+Enter keeps every scene object, the next frame
// showing what the frame before it showed.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/KGOverlay.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/ScreenSteps.h"
#include "platform/directdraw7/driver_controls.h"
#include "tests/game/shell/game_fixture.h"

namespace {

class DirectDrawGameTest : public shell_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Game.Acceleration3D = false;
    Game.Acceleration3DOption = false;
    ASSERT_TRUE(StartGame());
    Game.VerticalSync = false;
    ASSERT_NE(Engine(), nullptr);
  }

  void TearDown() override {
    GameTest::TearDown();
    EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{}) << "the shutdown left DirectDraw objects";
  }

  static KGraphicsEngineDirectDraw* Engine() { return dynamic_cast<KGraphicsEngineDirectDraw*>(Game.Engine); }

  platform::ddraw::Pixels FrameAfter(int milliseconds) {
    AdvanceMilliseconds(static_cast<std::uint64_t>(milliseconds));
    EXPECT_FALSE(RunFrame().IsError());
    return platform::ddraw::ShownPicture(Game.MainWindow);
  }
};

// The toggle is applied between two frames with no time passing between
// them, so nothing on the screen moves.
TEST_F(DirectDrawGameTest, AltEnterKeepsEverySceneObjectAndTheNextFrameMatchesTheOneBefore) {
  ASSERT_FALSE(RunFrame().IsError());
  ShowOptionsMenu(true);
  Game.TransitionState = -1;
  Game.CompletionFlags[0] = true;
  const platform::ddraw::Pixels before = FrameAfter(20);
  ASSERT_EQ(before.width, 640);
  ASSERT_NE(std::count(before.argb.begin(), before.argb.end(), before.argb.front()),
            static_cast<std::ptrdiff_t>(before.argb.size()))
      << "the menu shows something";
  const KGOverlay* background = Screens.TitleBackground;
  KGDirectDrawSurface* titlePicture = Engine()->GetUserSurface(0);
  ASSERT_NE(titlePicture, nullptr);
  const int sheets = Engine()->GetDirectDrawObjects()->GetSpriteSurfaces()->NumItems();
  Game.FullScreenToggleRequested = true;
  ASSERT_TRUE(ApplyFullScreenToggle());
  const platform::ddraw::Pixels after = FrameAfter(0);
  EXPECT_TRUE(Game.Engine->GetFullScreenMode());
  EXPECT_EQ(Screens.TitleBackground, background);
  EXPECT_EQ(Engine()->GetUserSurface(0), titlePicture);
  EXPECT_EQ(Engine()->GetDirectDrawObjects()->GetSpriteSurfaces()->NumItems(), sheets);
  ASSERT_EQ(after.width, 640);
  EXPECT_EQ(after.argb, before.argb);
}

}  // namespace
