// The game's input handler over every screen, pause and screen capture, the
// full-screen toggle, and what a focus loss or a new input engine leaves
// held. Keys go through SDL's queue and the real input engine where the path
// matters; the table hands actions straight to the handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "engine/core/KGraphicsEngine.h"
#include "game/shell/InputActions.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/window_state.h"
#include "tests/game/shell/screens_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/libpng_memory.h"

namespace {

using shell_test::ReadBytes;
using shell_test::ScreensTest;

// Checks how the game reacts to input, first through a table of single actions and then through
// two longer stories. A case names the screen, menu page and transition to start from, the action
// and whether it is pressed or released, and then the transition, screen and cursor that must
// follow. PutOnScreen writes the starting state straight into Game, so the handler is tested
// without the screens being shown. The pause test also sends keys through SDL and runs frames, to
// see what a stopped game still does.
struct ActionCase {
  const char* name;
  int screen;
  int page;
  int transition;
  int action;
  bool pressed;
  int transitionAfter;
  int screenAfter;
  int cursorAfter;
};

void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.name; }

// BrowseAllTables is cleared because browsing would make the button on the high scores turn a page
// instead of leaving.
void PutOnScreen(const ActionCase& c) {
  Game.ScreenMode = c.screen;
  Game.MenuPage = c.page;
  Game.MenuCursor = 0;
  Game.TransitionState = c.transition;
  Game.TransitionTime = 0;
  Game.BrowseAllTables = false;
}

// ScreensTest already is a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class InputActionTest : public ScreensTest, public ::testing::WithParamInterface<ActionCase> {};

// Transition -1 is idle, and the busy cases start from another value that must come out unchanged.
// The logo and the title act on the button's release, the other screens on its press. Leaving the
// credits or the instructions puts the cursor back on the menu item that led there, 5 or 2.
INSTANTIATE_TEST_SUITE_P(
    Screens, InputActionTest,
    ::testing::Values(
        ActionCase{"logo button released skips it", 0, 0, -1, kActionButton, false, 2, 0, 0},
        ActionCase{"logo button pressed waits for the release", 0, 0, -1, kActionButton, true, -1, 0, 0},
        ActionCase{"logo button released while busy", 0, 0, 12, kActionButton, false, 12, 0, 0},
        ActionCase{"title button released starts a game", 1, 0, -1, kActionButton, false, 15, 1, 0},
        ActionCase{"title quit fades out", 1, 0, -1, kActionQuit, true, 6, 1, 0},
        ActionCase{"title quit released does nothing", 1, 0, -1, kActionQuit, false, -1, 1, 0},
        ActionCase{"title quit while busy does nothing", 1, 0, 19, kActionQuit, true, 19, 1, 0},
        ActionCase{"main menu button plays a game", 2, 0, -1, kActionButton, true, 16, 2, 0},
        ActionCase{"main menu quit fades out", 2, 0, -1, kActionQuit, true, 6, 2, 0},
        ActionCase{"options quit goes back", 2, 1, -1, kActionQuit, true, 11, 2, 0},
        ActionCase{"main menu down skips the locked row", 2, 0, -1, kActionDown, true, -1, 2, 2},
        ActionCase{"course selection button starts the run", 3, 0, -1, kActionButton, true, 0, 3, 0},
        ActionCase{"course selection quit slides out", 3, 0, -1, kActionQuit, true, 18, 3, 0},
        ActionCase{"course selection button while fading in", 3, 0, -2, kActionButton, true, -2, 3, 0},
        ActionCase{"play quit ends the run", 4, 0, -1, kActionQuit, true, 3, 4, 0},
        ActionCase{"high scores button leaves", 5, 0, -1, kActionButton, true, 2, 5, 0},
        ActionCase{"high scores quit leaves", 5, 0, -1, kActionQuit, true, 2, 5, 0},
        ActionCase{"initials quit leaves", 6, 0, -1, kActionQuit, true, 2, 6, 0},
        ActionCase{"credits button returns to the menu", 7, 0, -1, kActionButton, true, 13, 2, 5},
        ActionCase{"instructions quit returns to the menu", 9, 0, -1, kActionQuit, true, 13, 2, 2},
        ActionCase{"ending button ends the credits", 8, 0, -1, kActionButton, true, 5, 8, 0},
        ActionCase{"warp does nothing", 1, 0, -1, kActionWarp, true, -1, 1, 0},
        ActionCase{"quitting ignores the button", 11, 0, -1, kActionButton, false, -1, 11, 0}),
    test_support::ByPrintedCase());

TEST_P(InputActionTest, TheScreenReactsToTheAction) {
  const ActionCase& c = GetParam();
  PutOnScreen(c);
  Act(c.action, c.pressed);
  EXPECT_EQ(Game.TransitionState, c.transitionAfter);
  EXPECT_EQ(Game.ScreenMode, c.screenAfter);
  EXPECT_EQ(Game.MenuCursor, c.cursorAfter);
  // The button is noted as held even where the screen ignores the press, as in the course
  // selection while it fades in.
  EXPECT_EQ(Game.ButtonHeld, c.action == kActionButton && c.pressed && c.screen != 11);
  EXPECT_FALSE(Game.MarathonMode);
}

TEST_F(ScreensTest, QuitOnTheLogoEndsAtOnce) {
  Act(kActionQuit, true);
  EXPECT_EQ(Game.ScreenMode, 11);
  MSG message;
  // PM_NOREMOVE only looks at the quit message and leaves it in the queue, so the step that
  // follows runs with it still waiting.
  EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_FALSE(Step().IsError());
  Act(kActionPause, true);
  EXPECT_FALSE(Game.Paused) << "events on the quitting screen are ignored";
}

TEST_F(ScreensTest, PauseStopsTheGameButNotInputCaptureOrDrawing) {
  ShowMainMenu(true);
  // The menu must be idle, where quit would start a fade-out; otherwise the later check that quit
  // does nothing while paused would prove little.
  Game.TransitionState = -1;
  Steps(5);
  PushKey(SDL_SCANCODE_PAUSE, true);
  PushKey(SDL_SCANCODE_PAUSE, false);
  // The keys only wait in SDL's queue until a step reads them.
  Steps(1);
  ASSERT_TRUE(Game.Paused);
  EXPECT_EQ(Game.MuteDepth, 1);
  const std::uint32_t gameTime = Game.GameTime;
  const int screenTime = Game.ScreenTime;
  Act(kActionQuit, true);
  EXPECT_EQ(Game.TransitionState, -1) << "quit does nothing while paused";
  PushKey(SDL_SCANCODE_PRINTSCREEN, true);
  PushKey(SDL_SCANCODE_PRINTSCREEN, false);
  // A step between the two presses keeps them apart, so that two pictures are taken, numbered from
  // 000.
  Steps(1);
  PushKey(SDL_SCANCODE_PRINTSCREEN, true);
  PushKey(SDL_SCANCODE_PRINTSCREEN, false);
  Steps(3);
  EXPECT_EQ(Game.GameTime, gameTime);
  EXPECT_EQ(Game.ScreenTime, screenTime);
  EXPECT_EQ(Game.ScreenshotCount, 2);
  for (const char* name : {"Screen000.png", "Screen001.png"}) {
    test_support::LibpngPicture picture;
    ASSERT_TRUE(test_support::DecodeWithLibpng(ReadBytes(name), picture)) << name;
    EXPECT_EQ(picture.width, 640u) << name;
    EXPECT_EQ(picture.height, 480u) << name;
  }
  // The fault hits the next read of the front buffer only. The number is not used up, so a later
  // capture would take it.
  platform::d3d::FailNext(platform::d3d::Fault::kGetFrontBufferData, D3DERR_INVALIDCALL);
  Act(kActionScreenCapture, true);
  EXPECT_EQ(Game.ScreenshotCount, 2) << "a failed capture keeps the number";
  Act(kActionPause, true);
  EXPECT_FALSE(Game.Paused);
  EXPECT_EQ(Game.MuteDepth, 0);
  Steps(1);
  // The clock goes on from where it stopped: one step adds 20 ms and nothing of the paused time is
  // made up.
  EXPECT_EQ(Game.GameTime, gameTime + 20);
}

}  // namespace
