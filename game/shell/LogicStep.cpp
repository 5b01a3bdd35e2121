/*
 * Runs the clocks, input, engine update and screen rules in a fixed order, with the full-screen
 * toggle and changed settings applied between them. Either of those can end the frame, so the
 * screen rules run only once both have passed. A pause stops the clocks and everything after the
 * quitting test.
 */
#include "game/shell/LogicStep.h"

#include <algorithm>

#include "engine/core/KGraphicsEngine.h"
#include "game/input/KInputEngine.h"
#include "game/shell/GameState.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenSteps.h"

namespace {

constexpr int kStepMilliseconds = 20;
constexpr int kQuitting = 11;

void AdvanceClocks() {
  Game.GameTime += kStepMilliseconds;
  Game.AutoAdvanceDelay = std::max(0, Game.AutoAdvanceDelay - kStepMilliseconds);
}

void AdvanceScene() {
  Game.Engine->SetTime(Game.GameTime);
  Game.Engine->UpdateFrame();
  Game.Engine->Interpolate(1.0f);
}

}  // namespace

StepOutcome RunLogicStep(KGError* failure) {
  if (!Game.Paused) AdvanceClocks();
  // Input is polled before the pause test, so it is still read while the game is paused.
  if (Game.InputEngine != nullptr) Game.InputEngine->Update();
  if (Game.ScreenMode == kQuitting) return StepOutcome::kEndFrame;
  if (Game.Paused) return StepOutcome::kContinue;
  RepeatHeldDirections(kStepMilliseconds);
  if (!ApplyFullScreenToggle()) return StepOutcome::kEndFrame;
  AdvanceScene();
  if (ApplyChangedSettings(failure) != SettingsOutcome::kContinue) return StepOutcome::kEndFrame;
  RunScreenStateRules();
  RunScreenFunctions();
  return StepOutcome::kContinue;
}
