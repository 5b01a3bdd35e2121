// The main window's procedure: activation with its audio muting, painting with
// and without an engine, and the swallowed accelerators.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "engine/core/KGOverlay.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/audio/KAudioEngine.h"
#include "game/shell/AudioMuting.h"
#include "game/shell/GameState.h"
#include "game/shell/ProgramIcons.h"
#include "game/shell/ProgramResources.h"
#include "game/shell/Settings.h"
#include "game/shell/ScreenObjects.h"
#include "platform/sdl_window.h"
#include "platform/win_gdi.h"
#include "tests/game/shell/game_fixture.h"

namespace {

using shell_test::GameTest;

// These tests drive the main window by sending messages to Game.MainWindow and then read the
// outcome from the shared Game state, the audio group volumes or actual pixels. Tests that need
// sound or Direct3D call StartGame first, while the others only open the window. FrontPixel needs
// a running Direct3D engine, because it goes through Game.Engine to the device. It masks off the
// top byte, so a result of 0 means black whatever that byte holds. The icon test at the end needs
// no window at all.
std::uint32_t FrontPixel(int x, int y) {
  IDirect3DDevice9* device = dynamic_cast<KGraphicsEngineDirect3D*>(Game.Engine)->GetD3DObjects()->GetDevice();
  return platform::d3d::ReadFrontBuffer(device).At(x, y) & 0x00FFFFFF;
}

class WindowTest : public GameTest {};

TEST_F(WindowTest, DeactivationStopsTheGameAndMutesOneLevel) {
  ASSERT_TRUE(StartGame(Sound::kOn));
  // A volume other than full shows that activation brings back the chosen option: 80 becomes 0.8
  // for group 0, while group 1 returns to 1.0.
  SetMusicVolumeOption(80);
  SendMessageA(Game.MainWindow, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(Game.AppActive);
  EXPECT_EQ(Game.MuteDepth, 1);
  EXPECT_FLOAT_EQ(Game.AudioEngine->GetGroupVolume(0), 0.0f);
  EXPECT_FLOAT_EQ(Game.AudioEngine->GetGroupVolume(1), 0.0f);
  SendMessageA(Game.MainWindow, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(Game.AppActive);
  EXPECT_EQ(Game.MuteDepth, 0);
  EXPECT_FLOAT_EQ(Game.AudioEngine->GetGroupVolume(0), 0.8f);
  EXPECT_FLOAT_EQ(Game.AudioEngine->GetGroupVolume(1), 1.0f);
}

TEST_F(WindowTest, TheSoundReturnsOnlyWhenEveryMutingLevelIsGone) {
  ASSERT_TRUE(StartGame(Sound::kOn));
  MuteAudio();
  MuteAudio();
  UnmuteAudio();
  EXPECT_FLOAT_EQ(Game.AudioEngine->GetGroupVolume(0), 0.0f) << "one level still holds";
  UnmuteAudio();
  EXPECT_FLOAT_EQ(Game.AudioEngine->GetGroupVolume(0), 1.0f);
  // This call has no muting level left to remove, so the depth has to stay at 0.
  UnmuteAudio();
  EXPECT_EQ(Game.MuteDepth, 0) << "never below zero";
}

TEST_F(WindowTest, PaintingAWindowDrawsAFrame) {
  ASSERT_TRUE(StartGame());
  // A frame drawn while all is hidden gives a black baseline, without which the later non-black
  // check would prove nothing about WM_PAINT.
  ASSERT_FALSE(Game.Engine->DrawFrame().IsError());
  ASSERT_EQ(FrontPixel(320, 240), 0u) << "with every screen hidden the frame is black";
  Screens.LoadingPicture->SetVisibility(true);
  EXPECT_EQ(SendMessageA(Game.MainWindow, WM_PAINT, 0, 0), 0);
  EXPECT_NE(FrontPixel(320, 240), 0u) << "the loading picture reached the screen";
}

TEST_F(WindowTest, PaintingWithoutAnEngineFillsBlack) {
  OpenMainWindow();
  SDL_Surface* surface = SDL_GetWindowSurface(platform::SdlWindowOf(Game.MainWindow));
  ASSERT_NE(surface, nullptr);
  // White beforehand means that a black pixel can only come from the paint message.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
  InvalidateRect(Game.MainWindow, nullptr, FALSE);
  EXPECT_EQ(SendMessageA(Game.MainWindow, WM_PAINT, 0, 0), 0);
  // Rows are pitch bytes apart, which may be more than the width needs, so pixel (10, 10) is found
  // through the pitch.
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + 10 * surface->pitch;
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, row + 10 * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  // Starting at 1 keeps the zero sum from passing unless SDL_GetRGB has written all three.
  std::uint8_t red = 1, green = 1, blue = 1;
  SDL_GetRGB(pixel, surface->format, &red, &green, &blue);
  EXPECT_EQ(red + green + blue, 0);
}

TEST_F(WindowTest, AltQuestionMarkAndAltSlashAreSwallowed) {
  OpenMainWindow();
  HACCEL table = LoadAcceleratorsA(shell_test::ProgramInstance(), MAKEINTRESOURCEA(kAccelerators));
  ASSERT_NE(table, nullptr);
  for (const WPARAM character : {WPARAM{'?'}, WPARAM{'/'}}) {
    const MSG withAlt{Game.MainWindow, WM_SYSCHAR, character, 0, 0, {0, 0}};
    EXPECT_NE(TranslateAcceleratorA(Game.MainWindow, table, &withAlt), 0) << static_cast<char>(character);
  }
  const MSG other{Game.MainWindow, WM_SYSCHAR, 'x', 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(Game.MainWindow, table, &other), 0);
}

TEST(ProgramIconTest, TheHoundIconsHaveTheirSizesAndAShape) {
  for (const int size : {32, 16}) {
    const platform::IconPicture icon = PaintHoundIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    // Alpha is the last of four bytes per pixel: for size 32 the middle (16, 16) is at (16 * 32 +
    // 16) * 4 + 3 = 2115.
    auto alpha = [&](int x, int y) { return icon.rgba[static_cast<std::size_t>(y * size + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << "the corners are clear";
    EXPECT_EQ(alpha(size / 2, size / 2), 255) << "the middle is covered";
  }
}

}  // namespace
