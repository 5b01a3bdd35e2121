// One fixed 20 ms step of the game's logic.
#pragma once

enum class StepOutcome {
  kContinue,
  // The game is quitting: no further step and no rendering this frame.
  kEndFrame,
};

StepOutcome RunLogicStep();
