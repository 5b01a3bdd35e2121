// The credits scroll: the text's place over time on each back end, the end
// once it has passed -600 whatever transition runs, the buttons; and the
// screen reached and left through the real menu and frame driver.
#include <gtest/gtest.h>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "game/shell/CreditsScroll.h"
#include "game/shell/InputActions.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/Transitions.h"
#include "tests/game/shell/front_end_fixture.h"
#include "tests/game/shell/screens_fixture.h"

namespace {

// Checks the scroll's position as a function of Game.CreditsTime, which the tests set directly
// instead of stepping through 43 seconds.
class CreditsScrollTest : public shell_test::FrontEndTest {
 protected:
  // The screen's step that ends at `t` ms.
  static void UpdateTo(int t) {
    // Sets the clock one step back so that a single 20 ms update lands exactly on `t`; `t` need
    // not follow the previous call.
    Game.CreditsTime = t - 20;
    UpdateCreditsScroll(20);
  }
};

TEST_F(CreditsScrollTest, TheTextRisesAFortiethOfAPixelEachMillisecond) {
  ShowCredits(true);
  // An update of zero length places the text without moving it, which gives the starting height.
  UpdateCreditsScroll(0);
  EXPECT_DOUBLE_EQ(Screens.CreditsText->y, 480.0);
  // The height is 480 - t / 40: 20 ms give 479.5, 20000 give -20 and 43200 give -600.
  const struct {
    int t;
    double y;
  } cases[] = {{20, 479.5}, {20000, -20.0}, {43200, -600.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    UpdateTo(c.t);
    EXPECT_DOUBLE_EQ(Screens.CreditsText->y, c.y);
    EXPECT_DOUBLE_EQ(Screens.CreditsText->x, 320.0);
    EXPECT_EQ(Game.ScreenMode, kScreenCredits) << "exactly -600 does not end them";
    EXPECT_EQ(Game.TransitionState, kTransitionIdle);
  }
}

TEST_F(CreditsScrollTest, WithDirectDrawTheTextMovesInWholePixelsHalvesAwayFromZero) {
  Game.Acceleration3D = false;
  ShowCredits(true);
  // The exact heights are 479.5, 479, 478.5, -0.5 and -1.5. Halves go up above zero and down below
  // it, hence 480 and 479 but -1 and -2.
  const struct {
    int t;
    double y;
  } cases[] = {{20, 480.0}, {40, 479.0}, {60, 479.0}, {19220, -1.0}, {19260, -2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    UpdateTo(c.t);
    EXPECT_DOUBLE_EQ(Screens.CreditsText->y, c.y);
  }
}

TEST_F(CreditsScrollTest, PastMinusSixHundredTheMenuFadesInWhateverTransitionRuns) {
  ShowCredits(true);
  UpdateTo(43200);
  // A transition already 300 ms along must be replaced, not waited for: at 43220 ms the text is at
  // -600.5 and the new one starts from time 0.
  StartTransition(kTransitionToCredits);
  Game.TransitionTime = 300;
  UpdateTo(43220);
  EXPECT_EQ(Game.ScreenMode, kScreenMenu);
  EXPECT_EQ(Game.MenuCursor, 5);
  EXPECT_EQ(Game.TransitionState, kTransitionBackToMenu);
  EXPECT_EQ(Game.TransitionTime, 0);
  EXPECT_FALSE(Screens.CreditsText->GetVisibility());
  EXPECT_TRUE(Screens.MainMenuText->GetVisibility());
}

TEST_F(CreditsScrollTest, TheButtonOrQuitReturnsToTheMenuAtOnce) {
  for (int action : {kActionButton, kActionQuit}) {
    SCOPED_TRACE(action);
    ShowCredits(true);
    UpdateTo(5000);
    Game.TransitionState = kTransitionFadeIn;
    KIActionEvent press;
    press.actionId = action;
    press.state = 0;
    OnInputAction(&press);
    EXPECT_EQ(Game.ScreenMode, kScreenCredits) << "not while a transition runs";
    Game.TransitionState = kTransitionIdle;
    // The same event is sent again, so the idle transition state alone makes the difference.
    OnInputAction(&press);
    EXPECT_EQ(Game.ScreenMode, kScreenMenu);
    EXPECT_EQ(Game.MenuCursor, 5);
    EXPECT_EQ(Game.TransitionState, kTransitionBackToMenu);
    EXPECT_FALSE(Screens.CreditsText->GetVisibility());
    // Clears what the first button leaves behind, so that the second pass starts under the same
    // conditions.
    Game.TransitionState = kTransitionIdle;
    Game.ButtonHeld = false;
  }
}

using CreditsInTheGameTest = shell_test::ScreensTest;

TEST_F(CreditsInTheGameTest, TheMenuItemLeadsToTheScrollWhichEndsInTheMenu) {
  ShowOptionsMenu(true);
  Game.MenuCursor = 5;
  ActivateMenuItem(0);
  Steps(25);
  EXPECT_EQ(Game.ScreenMode, kScreenCredits);
  EXPECT_TRUE(Screens.CreditsText->GetVisibility());
  EXPECT_TRUE(Screens.TitleBackground->GetVisibility());
  const int scrolled = Game.CreditsTime;
  EXPECT_GT(scrolled, 0);
  // Derived from the counter rather than a fixed number, so the check does not depend on the step
  // at which the fade switched screens.
  EXPECT_DOUBLE_EQ(Screens.CreditsText->y, 480.0 - 0.025 * scrolled);
  const int lettersAt = Game.TitleLetterTime;
  Steps(5);
  EXPECT_EQ(Game.CreditsTime, scrolled + 100);
  EXPECT_EQ(Game.TitleLetterTime, lettersAt + 100);

  // Jumps close to the end: the next step reaches 43200 and exactly -600, which still shows the
  // credits, and the one after passes it.
  Game.CreditsTime = 43180;
  Steps(1);
  EXPECT_EQ(Game.ScreenMode, kScreenCredits);
  Steps(1);
  EXPECT_EQ(Game.ScreenMode, kScreenMenu);
  EXPECT_EQ(Game.MenuCursor, 5);
  Steps(25);
  EXPECT_EQ(Game.TransitionState, kTransitionIdle);
  EXPECT_EQ(Screens.MainMenuText->GetDefaultAlpha(), 255);
  EXPECT_TRUE(LogText().empty()) << LogText();
}

}  // namespace
