// The game on the DirectDraw back end, started as "-2d" starts it: Alt+Enter
// keeps every scene object, the next frame showing what the frame before it
// showed, and a fade-in shows on the window through the gamma ramp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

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

double Brightness(const platform::ddraw::Pixels& picture) {
  double sum = 0;
  for (std::uint32_t pixel : picture.argb) sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
  return sum;
}

// The screen's fade-in of a second: the ramp lifts frame by frame, each
// picture the window shows brighter against the frame under it, the last
// one that frame itself.
TEST_F(DirectDrawGameTest, AFadeInBrightensTheShownFrameStepByStepToTheFrameItself) {
  ASSERT_FALSE(RunFrame().IsError());
  ShowOptionsMenu(true);
  Game.CompletionFlags[0] = true;
  Game.TransitionState = -2;
  Game.TransitionTime = 0;
  double share = -1.0;
  for (int frame = 1; frame <= 25; ++frame) {
    SCOPED_TRACE(frame);
    const platform::ddraw::Pixels shown = FrameAfter(40);
    const double now = Brightness(shown) / Brightness(platform::ddraw::PictureBeforeGamma(Game.MainWindow));
    EXPECT_GE(now, share) << "brighter than at the frame before";
    if (frame == 1) {
      EXPECT_LT(now, 0.1) << "nearly black at the start";
    }
    share = now;
  }
  EXPECT_EQ(Game.TransitionState, -1);
  EXPECT_EQ(platform::ddraw::ShownPicture(Game.MainWindow).argb,
            platform::ddraw::PictureBeforeGamma(Game.MainWindow).argb);
}

}  // namespace
