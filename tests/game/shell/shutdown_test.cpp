// Taking the game down: at any stage, twice, before anything was built, for a
// back-end switch that keeps the audio, and from the terminate handler.
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Startup.h"
#include "tests/game/shell/game_fixture.h"

namespace {

using shell_test::GameTest;

// Brings the game up through the fixture, takes it down with ShutdownGame, and reads the outcome
// from the globals Game and Screens and from the window's style bits. The flag given to
// ShutdownGame and InitializeGame decides whether the audio engine outlives the switch: false ends
// it, true hands the same object to the next start. ScreenMode 11 is the mark a full shutdown
// leaves. The terminate test works apart from these, in a child process that is meant to die.
bool WindowVisible() { return (GetWindowLongA(Game.MainWindow, GWL_STYLE) & WS_VISIBLE) != 0; }

class ShutdownTest : public GameTest {};

TEST_F(ShutdownTest, AfterAFullStartEveryOwnedObjectIsGone) {
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(WindowVisible());
  // Counted before the shutdown too, so that the 0 below means textures were freed and not that
  // none were made.
  ASSERT_EQ(shell_test::EffectTextureCount(), 52);
  // Both key flags are set by hand, so that reading false afterwards shows a reset.
  Game.AltHeld = true;
  Game.EnterHeld = true;
  ShutdownGame(false);
  EXPECT_EQ(Game.Engine, nullptr);
  EXPECT_EQ(Game.AudioEngine, nullptr);
  EXPECT_EQ(Game.InputEngine, nullptr);
  EXPECT_EQ(Game.SphereBuffer, nullptr);
  EXPECT_EQ(shell_test::EffectTextureCount(), 0);
  EXPECT_FALSE(Game.AltHeld);
  EXPECT_FALSE(Game.EnterHeld);
  EXPECT_EQ(Game.ScreenMode, 11);
  EXPECT_FALSE(WindowVisible());
}

TEST_F(ShutdownTest, TwiceInARowAndBeforeAnyStartDoNoHarm) {
  ShutdownGame(false);
  EXPECT_EQ(Game.ScreenMode, 11);
  OpenMainWindow();
  ShutdownGame(false);
  EXPECT_FALSE(WindowVisible());
  // The shutdowns above left mode 11 and a hidden window, so both are put back by hand before the
  // real start.
  Game.ScreenMode = 0;
  Game.SoundOff = true;
  ShowWindow(Game.MainWindow, SW_SHOWNORMAL);
  ASSERT_TRUE(InitializeGame(false));
  ShutdownGame(false);
  ShutdownGame(false);
  EXPECT_EQ(Game.Engine, nullptr);
  EXPECT_EQ(Game.ScreenMode, 11);
  EXPECT_FALSE(WindowVisible());
}

TEST_F(ShutdownTest, ABackEndSwitchKeepsTheAudioAndRebuildsTheRest) {
  for (const bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
    // Both passes share one fixture, and the first leaves a running game behind, so each pass
    // clears up before it starts.
    TakeDown();
    ASSERT_TRUE(StartGame(Sound::kOn));
    if (fullScreen) {
      ASSERT_FALSE(Game.Engine->ToggleFullScreenMode().IsError());
    }
    // This pointer and the music resource below are used again after the switch, which is valid
    // only because ShutdownGame(true) leaves the audio engine and its resources alive.
    KAudioEngine* audio = Game.AudioEngine;
    unsigned int instance = 0;
    ASSERT_TRUE(audio->Play(0, &instance, false, 1.0f));
    KAResource* music = audio->FindResource(0);
    ASSERT_EQ(music->instances->NumItems(), 1);
    Game.Difficulty = 2;
    Game.SelectedMusicTrack = 1;

    ShutdownGame(true);
    EXPECT_EQ(Game.Engine, nullptr);
    EXPECT_EQ(Game.AudioEngine, audio);
    // InitializeGame takes no window mode, so the wanted one must be in Game before the call.
    Game.FullScreen = fullScreen;
    ASSERT_TRUE(InitializeGame(true));

    EXPECT_EQ(Game.AudioEngine, audio);
    EXPECT_EQ(audio->NumResources(), 27);
    EXPECT_EQ(music->instances->NumItems(), 1) << "the music plays on through the switch";
    ASSERT_NE(Game.Engine, nullptr);
    EXPECT_NE(Screens.LogoEffect, nullptr);
    EXPECT_EQ(Game.Engine->GetFullScreenMode(), fullScreen);
    EXPECT_TRUE(WindowVisible());
    EXPECT_EQ(Game.Difficulty, 2);
    EXPECT_EQ(Game.SelectedMusicTrack, 1);
    EXPECT_EQ(LogText(), "");
  }
}

[[noreturn]] void ThrowFromTheLoop() { throw std::runtime_error("escaped the message loop"); }

// Nothing above it catches, as nothing above the message loop does.
void RunLoopThatThrows() noexcept { ThrowFromTheLoop(); }

TEST_F(ShutdownTest, AnExceptionThatEscapesEndsThroughTheTerminateHandler) {
  // The statement runs in a child process, so the new terminate handler and the abort do not touch
  // this one. RunLoopThatThrows is noexcept, which turns the escaping exception into a call of
  // std::terminate.
  EXPECT_EXIT(
      {
        OpenLog();
        WriteLog("Before the exception");
        std::set_terminate(OnTerminate);
        RunLoopThatThrows();
      },
      testing::KilledBySignal(SIGABRT), "");
  EXPECT_EQ(shell_test::ReadText("ErrorLog.txt"), "     0.000 seconds - Before the exception\n")
      << "the handler closed the log, so its entries reached the disk";
}

}  // namespace
