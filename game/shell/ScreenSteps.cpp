/*
 * Carries one logic step through the screens, working on the shared `Game` and `Screens` state.
 * Options that need the engine changed are applied while the options page fades back to the main
 * page. A new refresh rate is set on the running engine, but a new back end means tearing the game
 * down and building it again, so pointers to engine objects kept across that call are stale. When
 * either change fails, the game is shut down and the quit message posted before the error is
 * handed back.
 */
#include "game/shell/ScreenSteps.h"

#include "engine/core/KGraphicsEngine.h"
#include "game/effects/ScreenTint.h"
#include "game/input/KInputEngine.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/CreditsScroll.h"
#include "game/shell/EndingCredits.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/InitialsEntry.h"
#include "game/shell/InputActions.h"
#include "game/shell/Instructions.h"
#include "game/shell/LogoScreen.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"
#include "game/shell/Startup.h"
#include "game/shell/Transitions.h"
#include "platform/win_messages.h"

namespace {

constexpr int kStepMilliseconds = 20;
constexpr std::uint8_t kMenuTint = 128;

bool ApplyRefreshRate(KGError* failure) {
  if (static_cast<int>(Game.RefreshRate) == Game.AppliedRefreshRate) return true;
  // Recorded before the call, so a rate is tried once and later steps of the same fade return
  // early.
  Game.AppliedRefreshRate = static_cast<int>(Game.RefreshRate);
  const KGError error = Game.Engine->ChangeRefreshRate(static_cast<int>(Game.RefreshRate));
  if (!error.IsError()) return true;
  ShutdownGame(false);
  PostQuitMessage(0);
  *failure = KGError("Failed to Change Refresh Rate\nCause: %s", TextOrEmpty(error.GetErrorMessage()));
  return false;
}

// InitializeGame ends with the screens hidden, so the menu is put straight into its end state. The
// idle state also keeps ApplyChangedSettings from acting again on the old fade.
void ShowMenuAfterRebuild() {
  Game.MinFrameInterval = 1;
  Game.TransitionState = kTransitionIdle;
  Game.MenuPage = kMainPage;
  Game.MenuCursor = 0;
  DeleteLogoEffect();
  ShowOptionsMenu(true);
  SetShown(Screens.ScreenTint, kMenuTint);
}

}  // namespace

bool ApplyFullScreenToggle() {
  if (!Game.FullScreenToggleRequested) return true;
  Game.FullScreenToggleRequested = false;
  // The input engine does not live through the switch. The held flags are cleared with it, since a
  // key released in between would go unnoticed and seem stuck.
  delete Game.InputEngine;
  Game.InputEngine = nullptr;
  Game.AltHeld = false;
  Game.EnterHeld = false;
  if (CheckFatal(Game.Engine->ToggleFullScreenMode())) return false;
  if (!StartInputEngine()) return false;
  // Saved after the toggle because SaveConfig asks the engine for its current mode.
  SaveConfigOrLogFailure();
  return true;
}

SettingsOutcome ApplyChangedSettings(KGError* failure) {
  if (Game.TransitionState != kTransitionOptionsToMain) return SettingsOutcome::kContinue;
  if (!ApplyRefreshRate(failure)) return SettingsOutcome::kFailed;
  if (Game.TransitionState != kTransitionOptionsToMain || Game.Acceleration3D == Game.Acceleration3DOption) {
    return SettingsOutcome::kContinue;
  }
  const bool asked = Game.Acceleration3DOption;
  Game.Acceleration3D = asked;
  // True keeps the audio engine, which StartAudio then finds and leaves as it is.
  ShutdownGame(true);
  // A failed attempt flips `Acceleration3D`; the message names the one asked for.
  if (!InitializeGame(true)) {
    ShutdownGame(false);
    PostQuitMessage(0);
    *failure = KGError("Failed to Switch to %s Acceleration Mode", asked ? "3D" : "2D");
    return SettingsOutcome::kFailed;
  }
  ShowMenuAfterRebuild();
  return SettingsOutcome::kRebuilt;
}

void RunScreenStateRules() {
  ApplyHoldRule();
  StepLogoScreen();
  StepTransition();
}

void RunScreenFunctions() {
  // The mode is tested afresh on each line, so an update that switches screens lets a later line
  // run for the new screen in the same step.
  if (Game.ScreenMode == kScreenMenu) ColourMenuRows(kStepMilliseconds);
  if (Game.ScreenMode == kScreenTitle) PulseOverlayAlpha(kStepMilliseconds);
  if (Game.ScreenMode == kScreenCourseSelect) UpdateCourseSelect(kStepMilliseconds);
  if (Game.ScreenMode == kScreenCredits) UpdateCreditsScroll(kStepMilliseconds);
  if (Game.ScreenMode == kScreenEnding) UpdateEndingCredits(kStepMilliseconds);
  if (Game.ScreenMode == kScreenInstructions) UpdateInstructions(kStepMilliseconds);
  if (Game.ScreenMode == kScreenHighScores) UpdateHighScoreTable(kStepMilliseconds);
  if (Game.ScreenMode == kScreenInitials) UpdateInitialsEntry(kStepMilliseconds);
  switch (Game.ScreenMode) {
    case kScreenTitle:
    case kScreenMenu:
    case kScreenCourseSelect:
    case kScreenCredits:
    case kScreenInstructions:
      AnimateTitleLetters(kStepMilliseconds);
      break;
    default:
      break;
  }
}
