// The screen transitions, stepped by the frame driver: the fades to black and
// back, the 500 ms and sliding states with their alphas and follow-ups, and
// the title screen's hold rule. On the title screen its own pulse sets the
// title text's alpha after the transition's step, so the tint is what shows
// the transitions there.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "game/effects/ScreenTint.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/InputActions.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Transitions.h"
#include "platform/win_messages.h"
#include "tests/game/shell/screens_fixture.h"
#include "tests/support/case_names.h"

namespace {

using shell_test::ScreensTest;

// Puts the game into one transition state with its clock at 0, steps the frame driver in frames of
// 20 ms, and compares gamma, alphas and positions with values worked out by hand. The two tables
// drive the full fades and the shorter states; each row arranges its screen first, then Start sets
// the state, so that nothing the arranging does can disturb it. State -1 means no transition is
// running, and -2 is the fade back in from black. The hold tests use the same steps to time a
// button press.
void Start(int state) {
  Game.TransitionState = state;
  Game.TransitionTime = 0;
}

// The first quarter of a sine, from 0 at 0 ms to 1, full black, at 1000 ms. It rises fastest at
// the start: at 500 ms it is already about 0.71.
double FadeOut(int t) { return std::sin(t / 1000.0 * std::numbers::pi / 2.0); }

struct FadeCase {
  const char* name;
  int state;
  void (*arrange)();
  int screenAfter;
  // The pause the follow-up takes, which the next frame's steps make up for.
  int followUpMs;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FadeCase.
void PrintTo(const FadeCase& c, std::ostream* out) { *out << c.name; }

class FadeTest : public ScreensTest, public ::testing::WithParamInterface<FadeCase> {};

INSTANTIATE_TEST_SUITE_P(
    Transitions, FadeTest,
    ::testing::Values(FadeCase{"to the title from the logo", 2, [] {}, 1, 0},
                      FadeCase{"to a run from the course selection", 0, [] { ShowCourseSelect(true); }, 4, 20},
                      FadeCase{"quitting from the title", 6, [] { ShowMainMenu(true); }, 11, 0}),
    test_support::ByPrintedCase());

TEST_P(FadeTest, FadesToBlackInASecondThenHandsOverAndFadesBackIn) {
  const FadeCase& c = GetParam();
  c.arrange();
  Start(c.state);
  Steps(1);
  EXPECT_NEAR(GammaAmount(), FadeOut(20), 1.0 / 256);
  Steps(24);
  EXPECT_NEAR(GammaAmount(), FadeOut(500), 1.0 / 256);
  // 1 + 24 + 25 steps of 20 ms make the full 1000 ms, so the handover falls on the last of them.
  Steps(25);
  EXPECT_EQ(Game.ScreenMode, c.screenAfter);
  // Quitting has no fade back in, so the case ends here. PM_NOREMOVE only looks at the message and
  // leaves it in the queue.
  if (c.screenAfter == 11) {
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "WM_QUIT posted";
    return;
  }
  EXPECT_EQ(Game.TransitionState, -2);
  EXPECT_EQ(Game.TransitionTime, 0);
  EXPECT_NEAR(GammaAmount(), 1.0, 1.0 / 256);
  Steps(25);
  // The fade in is one minus the same curve. After a follow-up pause of 20 ms the clock stands at
  // 520 and not 500, so about 0.27 is left instead of 0.29.
  EXPECT_NEAR(GammaAmount(), 1.0 - FadeOut(500 + c.followUpMs), 1.0 / 256);
  Steps(25);
  EXPECT_EQ(Game.TransitionState, -1);
  EXPECT_EQ(Game.TransitionTime, 1000);
  EXPECT_NEAR(GammaAmount(), 0.0, 1.0 / 256);
}

int MainMenuAlpha() { return Screens.MainMenuText->GetDefaultAlpha(); }
int OptionsAlpha() { return Screens.OptionsText->GetDefaultAlpha(); }
int TintAlpha() { return Screens.ScreenTint->alpha; }
int CourseTitleAlpha() { return Screens.CourseSelectTitle->GetDefaultAlpha(); }

struct ShortCase {
  const char* name;
  int state;
  void (*arrange)();
  int (*probe)();
  // Alphas are whole numbers with the fraction cut off: 255 x 20 / 500 is 10.2 and gives 10, and
  // 255 x 260 / 500 is 132.6 and gives 132.
  int alphaAt20;
  int alphaAt260;
  // In milliseconds; it must be a multiple of 20 above 260, because the test derives its step
  // count from it.
  int duration;
  int nextState;  // -1, or the state that follows at time 0
  int screenAfter;
  // The page and the cursor are compared only when screenAfter is 2; in other rows they have no
  // effect.
  int pageAfter;
  int cursorAfter;
};

void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.state << " " << c.name; }

// Page, cursor and counter all start away from 0, so the zeros expected after state 11 prove that
// it resets them.
void OnOptionsRow3() {
  ShowOptionsMenu(true);
  Game.MenuPage = 1;
  Game.MenuCursor = 3;
  Game.HiddenModeCounter = 2;
}

// Row 5 is not the default, so finding it again after state 13 shows that the cursor was kept.
void OnMenuRow5() {
  ShowOptionsMenu(true);
  Game.MenuCursor = 5;
}

// State 19 fades the tint out, so the tint has to start at its full menu alpha of 128.
void OnTitleUnderTint() {
  ShowMainMenu(true);
  SetShown(Screens.ScreenTint, 128);
}

class ShortStateTest : public ScreensTest, public ::testing::WithParamInterface<ShortCase> {};

// Fading out is rounded in two ways, and the rows pin both: state 11 takes the cut-off 10 from 255
// and gives 245, while state 14 cuts off 255 x 480 / 500 = 244.8 and gives 244. The slides last
// 1000 ms, but their title fades in only part of that time: in state 17 it has reached just 5 at
// 260 ms, and in state 18 it is at 122 by then, as in a 500 ms fade.
INSTANTIATE_TEST_SUITE_P(
    Transitions, ShortStateTest,
    ::testing::Values(
        ShortCase{"main menu to options", 10, [] { ShowOptionsMenu(true); }, OptionsAlpha, 10, 132, 500, -1, 2, 1, 0},
        ShortCase{"options to main menu", 11, OnOptionsRow3, OptionsAlpha, 245, 123, 500, -1, 2, 0, 0},
        ShortCase{"title to menu", 12, [] { ShowOptionsMenu(true); }, TintAlpha, 5, 66, 500, -1, 2, 0, 0},
        ShortCase{"back to the menu", 13, OnMenuRow5, MainMenuAlpha, 10, 132, 500, -1, 2, 0, 5},
        ShortCase{"to the credits", 14, OnMenuRow5, MainMenuAlpha, 244, 122, 500, -1, 7, 0, 5},
        ShortCase{"title to course selection", 15, [] { ShowMainMenu(true); }, TintAlpha, 5, 66, 500, 17, 3, 0, 0},
        ShortCase{"menu to course selection", 16, [] { ShowOptionsMenu(true); }, MainMenuAlpha, 244, 122, 500, 17, 3,
                  0, 0},
        ShortCase{"course selection slides in", 17, [] { ShowCourseSelect(true); }, CourseTitleAlpha, 0, 5, 1000, -1,
                  3, 0, 0},
        ShortCase{"course selection slides out", 18, [] { ShowCourseSelect(true); }, CourseTitleAlpha, 244, 122, 1000,
                  19, 1, 0, 0},
        ShortCase{"back to the title", 19, OnTitleUnderTint, TintAlpha, 123, 62, 500, -1, 1, 0, 0},
        ShortCase{"to the instructions", 21, [] { ShowOptionsMenu(true); }, MainMenuAlpha, 244, 122, 500, -1, 9, 0,
                  0}),
    test_support::ByPrintedCase());

TEST_P(ShortStateTest, FadesItsObjectsThenHandsOver) {
  const ShortCase& c = GetParam();
  c.arrange();
  Start(c.state);
  Steps(1);
  EXPECT_EQ(c.probe(), c.alphaAt20) << "after 20 ms";
  Steps(12);
  EXPECT_EQ(c.probe(), c.alphaAt260) << "after 260 ms";
  // Stops one step short of the end. For 500 ms this is 11 steps, which with the 13 before makes
  // 480 ms; for 1000 ms it is 36, which makes 980 ms.
  Steps((c.duration - 260) / 20 - 1);
  EXPECT_EQ(Game.TransitionState, c.state) << "one step before the end";
  Steps(1);
  EXPECT_EQ(Game.TransitionState, c.nextState);
  // A state that ends in -1 leaves the clock at its duration, while a follow-up state starts again
  // from 0.
  EXPECT_EQ(Game.TransitionTime, c.nextState == -1 ? c.duration : 0);
  EXPECT_EQ(Game.ScreenMode, c.screenAfter);
  if (c.screenAfter == 2) {
    EXPECT_EQ(Game.MenuPage, c.pageAfter);
    EXPECT_EQ(Game.MenuCursor, c.cursorAfter);
    EXPECT_EQ(Game.HiddenModeCounter, 0);
  }
}

TEST_F(ScreensTest, TheLastStepIsClampedToTheStatesDuration) {
  struct Case {
    int state;
    int startTime;
    int clampedTo;
  };
  // Both start times are off the 20 ms grid, so the step would overshoot: 490 + 20 is 510 and must
  // read 500, and 990 + 20 is 1010 and must read 1000. State 17 has to come last, because the
  // title's alpha is checked after the loop.
  for (const Case& c : {Case{12, 490, 500}, Case{17, 990, 1000}}) {
    if (c.state == 17) ShowCourseSelect(true);
    Game.TransitionState = c.state;
    Game.TransitionTime = c.startTime;
    Steps(1);
    EXPECT_EQ(Game.TransitionState, -1) << c.state;
    EXPECT_EQ(Game.TransitionTime, c.clampedTo) << c.state;
  }
  EXPECT_EQ(Screens.CourseSelectTitle->GetDefaultAlpha(), 255);
}

TEST_F(ScreensTest, TheSlidePlacesThePicturesFromTheTransitionClock) {
  ShowCourseSelect(true);
  Start(17);
  Steps(1);
  EXPECT_NEAR(Screens.CourseMenuPanels[0]->x, CourseSelectSlideAt(20).panelX[0], 1e-9);
  EXPECT_NEAR(Screens.CourseMenuButtons[5]->x, CourseSelectSlideAt(20).buttonX[5], 1e-9);
  // With the step above this makes 50 steps, the whole 1000 ms, so the panel is at its resting
  // place, 256.
  Steps(49);
  EXPECT_NEAR(Screens.CourseMenuPanels[4]->x, 83.0 + 173.0, 1e-9);
  Start(18);
  Steps(1);
  // Sliding out runs the same path backwards: 20 ms into state 18 the buttons stand where sliding
  // in has them at 1000 - 20 = 980 ms.
  EXPECT_NEAR(Screens.CourseMenuButtons[1]->x, CourseSelectSlideAt(980).buttonX[1], 1e-9);
}

class HoldRuleTest : public ScreensTest {
 protected:
  // Clears any transition that showing the menu may have left, so a press counts from the first
  // step.
  void SetUp() override {
    ScreensTest::SetUp();
    ShowMainMenu(true);
    Game.TransitionState = -1;
  }
};

TEST_F(HoldRuleTest, AHoldOf250MillisecondsOpensTheMenu) {
  Act(kActionButton, true);
  // 12 steps are 240 ms, still under the limit of 250; the 13th reaches 260 and opens the menu.
  Steps(12);
  EXPECT_EQ(Game.ButtonHeldTime, 240);
  EXPECT_EQ(Game.TransitionState, -1);
  Steps(1);
  EXPECT_EQ(Game.TransitionState, 12);
  EXPECT_EQ(Game.ScreenMode, 2);
  EXPECT_FALSE(Game.ButtonHeld);
}

TEST_F(HoldRuleTest, AReleaseAt240MillisecondsStartsAGame) {
  Act(kActionButton, true);
  Steps(12);
  Act(kActionButton, false);
  // The release is acted on in the next step, which only begins state 15, so the title, mode 1, is
  // still the current screen.
  Steps(1);
  EXPECT_EQ(Game.TransitionState, 15);
  EXPECT_FALSE(Game.MarathonMode);
  EXPECT_EQ(Game.ScreenMode, 1);
}

TEST_F(HoldRuleTest, APressHeldThroughATransitionDoesNotCount) {
  Start(19);
  Act(kActionButton, true);
  // State 19 takes 25 of these 40 steps. The button stays down for another 300 ms, which would
  // pass the 250 ms limit if the press counted once the transition was over.
  Steps(40);
  EXPECT_EQ(Game.TransitionState, -1);
  EXPECT_EQ(Game.ScreenMode, 1) << "the menu did not open";
  EXPECT_FALSE(Game.ButtonHeld);
}

}  // namespace
