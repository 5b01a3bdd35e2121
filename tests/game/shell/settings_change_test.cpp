// The settings the frame driver applies itself: the full-screen toggle by Alt
// and Enter, a new refresh rate and a back-end switch on leaving the
// options; and what stays held across a new input engine or a focus loss.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/KGraphicsEngine.h"
#include "game/shell/InputActions.h"
#include "game/input/KInputEngine.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "game/effects/ScreenTint.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/directdraw7/driver_controls.h"
#include "platform/window_state.h"
#include "tests/game/shell/screens_fixture.h"

namespace {

using shell_test::ReadBytes;
using shell_test::ScreensTest;

// The window procedure's messages, as the message loop would dispatch them.
void DispatchWindowMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    // The message is looked at before it is removed, so that a WM_QUIT stays in the queue for
    // QuitPosted to find.
    if (message.message == WM_QUIT) return;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    DispatchMessageA(&message);
  }
}

// The filter lets only WM_QUIT through and nothing is removed, so asking does not change the
// answer of a later call.
bool QuitPosted() {
  MSG message;
  return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

// Each test begins with the game running in a window and the options menu open. The transition
// state is written after ShowOptionsMenu, so the value set here is the one in force.
class SettingsChangeTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ShowOptionsMenu(true);
    Game.TransitionState = -1;
    Game.CompletionFlags[0] = true;
  }

  // Asks the platform's window rather than the game's own setting, so a test can tell whether the
  // two agree. The main window must still exist.
  bool WindowFullScreen() const { return platform::ReadWindowState(Game.MainWindow)->fullScreen; }
};

// All three presses are queued before a single step, so Down has moved the cursor to 1 by the time
// the toggle is checked. The second half uses the other Alt key and the reverse order, since
// either must work.
TEST_F(SettingsChangeTest, AltThenEnterTogglesOnceAndAHeldKeyDoesNotRepeatAfterwards) {
  // Kept to compare after the toggle: the same pointer shows that the title background was not
  // rebuilt.
  const KGOverlay* background = Screens.TitleBackground;
  PushKey(SDL_SCANCODE_DOWN, true);
  PushKey(SDL_SCANCODE_LALT, true);
  PushKey(SDL_SCANCODE_RETURN, true);
  Steps(1);
  EXPECT_TRUE(WindowFullScreen());
  EXPECT_TRUE(Game.Engine->GetFullScreenMode());
  EXPECT_EQ(Screens.TitleBackground, background);
  EXPECT_TRUE(Screens.MainMenuText->GetVisibility()) << "the scene survives the toggle";
  ASSERT_NE(Game.InputEngine, nullptr);
  // Byte 27 of the saved options follows the mode, 1 in full screen and 0 in a window, and it is
  // already written when the step returns.
  EXPECT_EQ(ReadBytes("config.dat").at(27), 1);
  EXPECT_EQ(Game.MenuCursor, 1);
  // 50 steps are one second of game time with no key released, ample room for a repeat or a second
  // toggle to show.
  Steps(50);
  EXPECT_EQ(Game.MenuCursor, 1) << "the Down held across the toggle is not repeated";
  EXPECT_TRUE(WindowFullScreen()) << "the Enter of the toggle did not toggle again";
  PushKey(SDL_SCANCODE_RETURN, false);
  PushKey(SDL_SCANCODE_LALT, false);
  PushKey(SDL_SCANCODE_DOWN, false);
  // The releases get a step of their own, so that the next Enter and Alt count as fresh presses.
  Steps(1);
  PushKey(SDL_SCANCODE_RETURN, true);
  PushKey(SDL_SCANCODE_RALT, true);
  Steps(1);
  EXPECT_FALSE(WindowFullScreen()) << "Enter then Alt toggles back";
  EXPECT_EQ(ReadBytes("config.dat").at(27), 0);
}

TEST_F(SettingsChangeTest, ARefreshRateIsAppliedWhenTheOptionsAreLeft) {
  Game.MenuPage = 1;
  Game.RefreshRate = 75;
  // Setting the transition by hand makes the next step the one that leaves the options, without
  // walking the menu by keys.
  Game.TransitionState = 11;
  Game.TransitionTime = 0;
  ASSERT_FALSE(Step().IsError());
  EXPECT_EQ(Game.AppliedRefreshRate, 75);
  EXPECT_NE(Game.Engine, nullptr);
  Game.RefreshRate = 60;
  // Arms a single failure of the device reset, so the change to 60 fails where the change to 75
  // went through.
  platform::d3d::FailNext(platform::d3d::Fault::kReset, D3DERR_DEVICELOST);
  const KGError error = Step();
  ASSERT_TRUE(error.IsError());
  // An rfind from position 0 that returns 0 means "starts with"; the cause that follows is left
  // open.
  EXPECT_EQ(std::string(error.GetErrorMessage()).rfind("Failed to Change Refresh Rate\nCause: ", 0), 0u)
      << error.GetErrorMessage();
  EXPECT_EQ(Game.Engine, nullptr) << "the game was shut down";
  EXPECT_TRUE(QuitPosted());
}

// There and back, in a window and in full screen: the audio engine plays
// on, the options come back on their main page over the menu tint, the
// window stays shown with the cursor counter where it was, and the next
// frame is drawn by the new back end.
TEST_F(SettingsChangeTest, LeavingTheOptionsWithTheOtherBackEndRebuildsTheGameOnIt) {
  // Taken before any switch and compared after every one, so a restarted audio engine or a drift
  // of the cursor counter shows in whichever round it happens.
  const KAudioEngine* audio = Game.AudioEngine;
  const int cursorCount = platform::CursorDisplayCount();
  for (bool fullScreen : {false, true}) {
    if (fullScreen) {
      Game.FullScreenToggleRequested = true;
      ASSERT_FALSE(Step().IsError());
      ASSERT_TRUE(Game.Engine->GetFullScreenMode());
    }
    // DirectDraw comes first and Direct3D second, so each pass ends on Direct3D and the
    // full-screen pass starts from there.
    for (bool direct3d : {false, true}) {
      SCOPED_TRACE(std::string(fullScreen ? "full screen, " : "window, ") + (direct3d ? "to Direct3D" : "to DirectDraw"));
      // The previous round left the options, so they are opened again before page 1 and the
      // leaving transition are set.
      ShowOptionsMenu(true);
      Game.MenuPage = 1;
      Game.Acceleration3DOption = direct3d;
      Game.TransitionState = 11;
      Game.TransitionTime = 0;
      ASSERT_FALSE(Step().IsError());
      EXPECT_EQ(Game.Acceleration3D, direct3d);
      ASSERT_NE(Game.Engine, nullptr);
      EXPECT_EQ(dynamic_cast<KGraphicsEngineDirectDraw*>(Game.Engine) != nullptr, !direct3d);
      EXPECT_EQ(Game.Engine->GetFullScreenMode(), fullScreen);
      EXPECT_EQ(Game.AudioEngine, audio);
      EXPECT_EQ(Game.MenuPage, 0);
      EXPECT_EQ(Screens.ScreenTint->alpha, 128);
      EXPECT_TRUE(platform::ReadWindowState(Game.MainWindow)->visible);
      EXPECT_EQ(platform::CursorDisplayCount(), cursorCount);
      // Counted just before the step, so that only the new back end's first full frame after the
      // switch can raise it.
      const int presented = platform::ddraw::PresentCount(Game.MainWindow);
      ASSERT_FALSE(Step().IsError());
      EXPECT_EQ(platform::ddraw::PresentCount(Game.MainWindow) > presented, !direct3d)
          << "the frame reaches the window through DirectDraw only on that back end";
      // Checked only after the way back, because DirectDraw's objects are in use while it is the
      // active back end.
      if (direct3d) {
        EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{}) << "nothing of it is left";
      }
    }
  }
}

// Down is never released here, so only the focus loss can stop it from repeating. The second half
// does the same for Alt, whose release arrives while the window is without focus; a later Enter
// alone must not complete the toggle.
TEST_F(SettingsChangeTest, AFocusLossLetsGoOfHeldKeys) {
  PushKey(SDL_SCANCODE_DOWN, true);
  Steps(1);
  ASSERT_EQ(Game.MenuCursor, 1);
  ASSERT_TRUE(platform::PushWindowEvent(Game.MainWindow, platform::WindowEvent::kFocusLost));
  DispatchWindowMessages();
  Steps(50);
  ASSERT_TRUE(platform::PushWindowEvent(Game.MainWindow, platform::WindowEvent::kFocusGained));
  DispatchWindowMessages();
  Steps(50);
  EXPECT_EQ(Game.MenuCursor, 1) << "nothing repeats after the focus returns";

  PushKey(SDL_SCANCODE_LALT, true);
  Steps(1);
  // Without this the last check would prove nothing, since an Alt that never registered could not
  // toggle either.
  ASSERT_TRUE(Game.AltHeld);
  ASSERT_TRUE(platform::PushWindowEvent(Game.MainWindow, platform::WindowEvent::kFocusLost));
  DispatchWindowMessages();
  PushKey(SDL_SCANCODE_LALT, false);
  ASSERT_TRUE(platform::PushWindowEvent(Game.MainWindow, platform::WindowEvent::kFocusGained));
  DispatchWindowMessages();
  Steps(1);
  PushKey(SDL_SCANCODE_RETURN, true);
  Steps(2);
  EXPECT_FALSE(WindowFullScreen()) << "the Alt released outside does not stay held";
}

// The held state lives in Game and not in the engine, so it outlasts the deleted engine unless
// StartInputEngine clears it.
TEST_F(SettingsChangeTest, ANewInputEngineForgetsEverythingHeld) {
  Game.DirectionHeld[3] = true;
  Game.DirectionRepeatTime[3] = 60;
  Game.ButtonHeld = true;
  Game.ButtonHeldTime = 200;
  Game.AltHeld = true;
  Game.EnterHeld = true;
  Game.LastHorizontalAxis = 1;
  Game.LastVerticalAxis = -1;
  delete Game.InputEngine;
  // StartInputEngine keeps an engine that is already there, so the pointer has to be null before a
  // new one can be made.
  Game.InputEngine = nullptr;
  ASSERT_TRUE(StartInputEngine());
  EXPECT_FALSE(Game.DirectionHeld[3]);
  EXPECT_FALSE(Game.ButtonHeld);
  EXPECT_EQ(Game.ButtonHeldTime, 0);
  EXPECT_FALSE(Game.AltHeld || Game.EnterHeld);
  EXPECT_EQ(Game.LastHorizontalAxis, 0);
  EXPECT_EQ(Game.LastVerticalAxis, 0);
  const KInputEngine* engine = Game.InputEngine;
  EXPECT_TRUE(StartInputEngine());
  EXPECT_EQ(Game.InputEngine, engine) << "an existing engine is kept";
  // Still 13 after the second call, so the actions were not registered twice.
  EXPECT_EQ(engine->GetNumActions(), 13);
}

}  // namespace
