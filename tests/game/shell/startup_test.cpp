// A first start on the Direct3D back end and the software device: the engine
// and every object start-up makes, the draw-tile hook, the sounds, and the
// option texts.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/KGTextArea.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGOverlay.h"
#include "engine/direct3d/KGLayerDirect3D.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/audio/KAudioEngine.h"
#include "game/effects/Logo.h"
#include "game/effects/ScreenTint.h"
#include "game/play/CourseSetUp.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"
#include "game/shell/Startup.h"
#include "tests/game/shell/game_fixture.h"

namespace {

using shell_test::GameTest;

// Starts the game through the fixture and checks what start-up left in the globals Game and
// Screens, in the engine's own objects and in the log. Whatever start-up should react to, such as
// settings or a device without bump mapping, is arranged before StartGame; the option setters are
// called after it, and their effect is read back from the texts start-up made. Direct3D() gives
// nullptr when there is no engine or another back end runs, so code that goes through it needs a
// successful start first.
KGraphicsEngineDirect3D* Direct3D() { return dynamic_cast<KGraphicsEngineDirect3D*>(Game.Engine); }

// Keeps the order of the surface list and dereferences Direct3D() unchecked, so the caller must
// already know that the Direct3D engine runs.
std::vector<int> MemorySurfaceIds() {
  std::vector<int> ids;
  KTVectorP<KGDirect3DMemorySurface*>* surfaces = Direct3D()->GetD3DObjects()->memorySurfaces;
  for (int i = 0; i < surfaces->NumItems(); ++i) ids.push_back(surfaces->Get(i)->id);
  return ids;
}

class StartupTest : public GameTest {};

TEST_F(StartupTest, AFirstStartBuildsTheEngineAndWhatTheScreensUse) {
  ASSERT_TRUE(StartGame());
  ASSERT_NE(Direct3D(), nullptr);
  EXPECT_TRUE(Game.Acceleration3D);
  EXPECT_FALSE(Game.Engine->GetFullScreenMode());
  KGViewPort* viewPort = Game.Engine->GetViewPort(0);
  ASSERT_NE(viewPort, nullptr);
  EXPECT_EQ(Game.Engine->GetNumViewPorts(), 1);

  // A range over a braced list copies the pointers, so the loop only reads what Screens holds.
  for (KGFont* font : {Screens.Font8x8, Screens.ScoreFont, Screens.SmallFont, Screens.MenuFont, Screens.NextAreaFont}) {
    EXPECT_NE(font, nullptr);
  }
  ASSERT_NE(Screens.LoadingPicture, nullptr);
  EXPECT_FALSE(Screens.LoadingPicture->GetVisibility()) << "drawn once, then hidden";
  ASSERT_NE(Screens.ScreenTint, nullptr);
  EXPECT_FALSE(Screens.ScreenTint->GetVisibility());
  ASSERT_NE(Screens.LogoEffect, nullptr);
  EXPECT_TRUE(Screens.LogoEffect->GetVisibility());

  EXPECT_EQ(shell_test::EffectTextureCount(), 52);
  // Comparing whole vectors demands exactly one surface, with id 40: a leftover surface fails the
  // test just as a missing icon surface does.
  EXPECT_EQ(MemorySurfaceIds(), std::vector<int>{40}) << "every surface but the icons freed once the textures exist";

  for (int id = 0; id < 15; ++id) EXPECT_NE(Game.Engine->GetTileSet(id), nullptr) << "tile set " << id;
  EXPECT_NE(Game.Engine->GetLevel(99), nullptr);

  EXPECT_TRUE(Game.BumpMappingSupported);
  EXPECT_EQ(Game.ScreenMode, 0);
  EXPECT_EQ(LogText(), "") << "a clean start logs nothing";
}

// The storm course's flash layer is the hook's once the course set is
// loaded.
TEST_F(StartupTest, TheDrawTileHookClaimsTheFlashLayerWhileTheFlashIsOn) {
  ASSERT_TRUE(StartGame());
  ASSERT_FALSE(Game.Engine->GetDrawTileFunc().IsNull());
  ASSERT_TRUE(SetUpCourseLevel());
  KGLayer* flashLayer = Game.Engine->GetLayer(12, 10);
  ASSERT_NE(flashLayer, nullptr);
  Game.Engine->SetCurrentLayer(flashLayer);
  // One request and one current layer serve both calls, so only LightningFlash can change the
  // answer: 0 leaves the layer to the engine, 1 claims it for the hook.
  KGDrawTileInfoD3D ask;
  ask.callKind = KGDrawTileAsk;
  Game.LightningFlash = 0.0f;
  EXPECT_EQ(Game.Engine->GetDrawTileFunc()(Game.Engine, &ask), 0);
  Game.LightningFlash = 1.0f;
  EXPECT_EQ(Game.Engine->GetDrawTileFunc()(Game.Engine, &ask), 1);
  // The layer was made current by hand, so it is cleared again before the test ends.
  Game.Engine->SetCurrentLayer(nullptr);
}

TEST_F(StartupTest, TheSoundsAreAddedInTheTableOrder) {
  ASSERT_TRUE(StartGame(Sound::kOn));
  KAudioEngine* audio = Game.AudioEngine;
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(audio->IsInitialized());
  // Stops the test on a wrong count, because the lookups below use fixed positions up to 26.
  // Position and id are different things: position 5 holds id 12.
  ASSERT_EQ(audio->NumResources(), 27);
  // Anchors: the title music first, the course music from the track table,
  // the laser last.
  EXPECT_EQ(audio->GetResource(0)->id, 0u);
  EXPECT_EQ(audio->GetResource(0)->loopSetting, 1);
  EXPECT_EQ(audio->GetResource(3)->id, 10u);
  EXPECT_EQ(audio->GetResource(5)->id, 12u);
  EXPECT_EQ(audio->GetResource(17)->id, 209u);
  EXPECT_EQ(audio->GetResource(17)->fadeOutTime, 400u);
  EXPECT_EQ(audio->GetResource(26)->id, 500u);
  EXPECT_EQ(audio->GetResource(26)->group, 1);
}

TEST_F(StartupTest, WithoutSoundTheAudioEngineExistsButLoadsNothing) {
  ASSERT_TRUE(StartGame(Sound::kOff));
  ASSERT_NE(Game.AudioEngine, nullptr);
  EXPECT_FALSE(Game.AudioEngine->IsInitialized());
  // No resources and an empty log together show that switched-off sound is treated as a choice and
  // not as a failure.
  EXPECT_EQ(Game.AudioEngine->NumResources(), 0);
  EXPECT_EQ(LogText(), "");
}

TEST_F(StartupTest, ADeviceWithoutBumpMappingIsNoticed) {
  // Must come before StartGame, as the support flag is expected to be settled during the start.
  platform::d3d::WithoutBumpMapping(platform::d3d::Adapter());
  ASSERT_TRUE(StartGame());
  EXPECT_FALSE(Game.BumpMappingSupported);
}

// Returns a std::string so that EXPECT_EQ against a literal compares the characters and not two
// addresses.
std::string OptionLine(int line) { return Screens.OptionsText->GetText(line); }

TEST_F(StartupTest, StartUpShowsEveryOptionsValue) {
  // Written before the start, so the texts below can only be right if start-up itself reads these
  // settings: MusicVolume 80 becomes "80%" and EffectsLevel 1 becomes "Low".
  Game.AccessibleMenus = true;
  Game.MusicVolume = 80;
  Game.EffectsLevel = 1;
  Game.FramerateCap = 25;
  ASSERT_TRUE(StartGame());
  struct Row {
    int line;
    const char* text;
  };
  const Row rows[] = {{1, "On"},  {3, "On"},  {5, "Optimal"}, {7, "80%"},
                      {9, "100%"}, {11, "Low"}, {13, "On"},      {15, "25"}};
  for (const Row& row : rows) EXPECT_EQ(OptionLine(row.line), row.text) << "line " << row.line;
  EXPECT_STREQ(Screens.MusicTrackNameText->GetText(0), "Morning Flight");
}

TEST_F(StartupTest, EachSetterShowsItsValue) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; a case that needs a
    // local variable would not convert.
    void (*set)();
    int line;
    const char* text;
  };
  // The cases run in order on one started game and nothing is reset between them. The clamped case
  // must stay the last one to set the effects level, as the check after the loop expects its 7 to
  // have been stored as 3.
  const Case cases[] = {
      {"accessible menus off", [] { SetAccessibleMenusOption(false); }, 1, "Off"},
      {"3D off", [] { SetAcceleration3DOption(false); }, 3, "Off"},
      {"refresh rate not listed", [] { SetRefreshRateText(59); }, 5, "Optimal"},
      {"refresh rate optimal", [] { SetRefreshRateText(0); }, 5, "Optimal"},
      {"music volume", [] { SetMusicVolumeOption(0); }, 7, "0%"},
      {"sound volume", [] { SetSoundVolumeOption(50); }, 9, "50%"},
      {"effects none", [] { SetEffectsLevelText(0); }, 11, "None"},
      {"effects medium", [] { SetEffectsLevelText(2); }, 11, "Medium"},
      {"effects high", [] { SetEffectsLevelText(3); }, 11, "High"},
      {"effects clamped", [] { SetEffectsLevelText(7); }, 11, "High"},
      {"smooth scrolling off", [] { SetSmoothScrollingOption(false); }, 13, "Off"},
      {"frame-rate cap none", [] { SetFramerateCapOption(0); }, 15, "None"},
      {"frame-rate cap 50", [] { SetFramerateCapOption(50); }, 15, "50"},
  };
  ASSERT_TRUE(StartGame());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    EXPECT_EQ(OptionLine(c.line), c.text);
  }
  EXPECT_EQ(Game.EffectsLevel, 3);
  KTVector<int>* rates = Game.Engine->GetRefreshRateList();
  // The device may list no refresh rates, so this part is skipped then. It complements the 59
  // above, which falls back to "Optimal" because it is not listed.
  if (rates != nullptr && rates->NumItems() > 0) {
    SetRefreshRateText(rates->Get(0));
    EXPECT_EQ(OptionLine(5), std::to_string(rates->Get(0))) << "a listed rate is shown and kept";
    EXPECT_EQ(Game.RefreshRate, static_cast<std::uint32_t>(rates->Get(0)));
  }
  SelectMusicTrack(2);
  EXPECT_STREQ(Screens.MusicTrackNameText->GetText(0), "Forbidden Horizon");
  EXPECT_EQ(Game.SelectedMusicTrack, 2);
}

TEST_F(StartupTest, TheSettersApplyVolumesAndSmoothScrolling) {
  ASSERT_TRUE(StartGame(Sound::kOn));
  SetMusicVolumeOption(30);
  SetSoundVolumeOption(60);
  SetSmoothScrollingOption(false);
  // The options hold percentages and the audio engine fractions, so 30 becomes 0.3. Group 0
  // follows the music option and group 1 the sound option.
  EXPECT_FLOAT_EQ(Game.AudioEngine->GetGroupVolume(0), 0.3f);
  EXPECT_FLOAT_EQ(Game.AudioEngine->GetGroupVolume(1), 0.6f);
  EXPECT_FALSE(Game.Engine->GetSmoothScrolling());
  SetSmoothScrollingOption(true);
  EXPECT_TRUE(Game.Engine->GetSmoothScrolling());
  EXPECT_EQ(LogText(), "");
}

TEST_F(StartupTest, ARefusedVolumeIsLoggedAndStillShown) {
  ASSERT_TRUE(StartGame(Sound::kOn));
  // 250 percent would be a group volume of 2.5. The audio engine refuses it and stays at 1.0,
  // while the setting and its text still take the 250.
  SetMusicVolumeOption(250);
  EXPECT_EQ(OptionLine(7), "250%");
  EXPECT_EQ(Game.MusicVolume, 250);
  EXPECT_FLOAT_EQ(Game.AudioEngine->GetGroupVolume(0), 1.0f);
  const std::string log = LogText();
  // Only the first 35 characters are compared, which is the time stamp and the "Audio Engine: "
  // prefix, so the error's own wording may change. With an empty log substr gives an empty string,
  // and the check fails without throwing.
  EXPECT_EQ(log.substr(0, 35), "     0.000 seconds - Audio Engine: ") << log;
}

TEST_F(StartupTest, StartUpLeavesNoGammaFade) {
  ASSERT_TRUE(StartGame());
  // Start-up is expected to leave no darkening behind, which would otherwise dim the first screen.
  EXPECT_EQ(Direct3D()->GetD3DObjects()->fadeLevel, 0);
}

}  // namespace
