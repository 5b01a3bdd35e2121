// The fixture of the screen tests: the game started in a window on the
// software device, vertical sync off so that every 20 ms frame runs exactly
// one logic step, and helpers that press the game's controls through SDL's
// queue or hand an action straight to the game's handler.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/audio/KAudioEngine.h"
#include "game/input/KInputTypes.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/InputActions.h"
#include "tests/game/shell/game_fixture.h"

namespace shell_test {

class ScreensTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(StartGame(Sounds()));
    Game.VerticalSync = false;
    ASSERT_FALSE(RunFrame().IsError());
  }

  // The tests that count the sounds started turn them on.
  virtual Sound Sounds() const { return Sound::kOff; }

  // One frame of exactly one logic step.
  KGError Step() {
    AdvanceMilliseconds(20);
    return RunFrame();
  }

  void Steps(int count) {
    for (int k = 0; k < count; ++k) ASSERT_FALSE(Step().IsError());
  }

  static void PushKey(SDL_Scancode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    SDL_PushEvent(&event);
  }

  static void Act(int action, bool pressed) {
    KIActionEvent event;
    event.actionId = action;
    event.state = pressed ? 0 : 1;
    OnInputAction(&event);
  }

  static void Axis(int action, double value) {
    KIActionEvent event;
    event.actionId = action;
    event.kind = KIControlAxis;
    event.value = value;
    OnInputAction(&event);
  }

  // How many times the sound has been started so far.
  static unsigned int TimesPlayed(unsigned int sound) {
    const KAResource* resource = Game.AudioEngine->FindResource(sound);
    return resource != nullptr ? resource->nextInstanceId : 0;
  }

  // The screen fade the device draws, as an amount: 0 normal, 1 black.
  static double GammaAmount() {
    auto* engine = dynamic_cast<KGraphicsEngineDirect3D*>(Game.Engine);
    return engine->GetD3DObjects()->GetFadeLevel() / 255.0;
  }
};

}  // namespace shell_test
