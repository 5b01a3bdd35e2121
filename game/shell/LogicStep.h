// One fixed 20 ms step of the game's logic.
#pragma once

#include "engine/core/KGError.h"

enum class StepOutcome {
  kContinue,
  // No further step and no rendering this frame; `failure` of the step may
  // say why.
  kEndFrame,
};

StepOutcome RunLogicStep(KGError* failure);
