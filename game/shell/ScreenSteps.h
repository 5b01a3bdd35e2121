// The parts of a logic step that belong to the screens: the full-screen
// toggle, the settings applied when the options are left, the screen-state
// rules and the per-screen functions.
#pragma once

#include "engine/core/KGError.h"

// False when the toggle failed fatally or the input engine could not be
// made again (the game has then been shut down).
bool ApplyFullScreenToggle();

enum class SettingsOutcome {
  kContinue,
  // The menu was rebuilt on another back end: the frame ends here.
  kRebuilt,
  // The game has been shut down; the error says why.
  kFailed,
};

// While the options are being left: a changed refresh rate, then a changed
// back end.
SettingsOutcome ApplyChangedSettings(KGError* failure);

// The hold rule, the logo timing and one step of the transitions.
void RunScreenStateRules();

// Each screen's per-step function, the screen read afresh before each.
void RunScreenFunctions();
