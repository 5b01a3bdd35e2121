// Internal to the input layer: SDL's keyboard, mouse, joystick and game
// controller events as changes of device objects. Key repeats, hats and
// events of no device object change nothing.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/directinput8/input_source.h"

namespace platform::dinput {

// The mouse's buttons as numbered here: left, right, middle, then the extras.
inline constexpr int kMouseButtons = 5;
inline constexpr int kMouseAxes = 3;
// One notch of the wheel, as the system counts it.
inline constexpr LONG kWheelNotch = 120;

std::vector<SourcedChange> TranslateSdlEvent(const SDL_Event& event);

}  // namespace platform::dinput
