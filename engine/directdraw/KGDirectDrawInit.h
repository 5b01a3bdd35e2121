// The start-up record of the DirectDraw back end. The game fills it and
// passes it by value, so the order and widths of the fields are shared with
// it: a window handle, then a flag in a 32-bit word.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct KGDirectDrawInit {
  // Null: the window active when the device initialises.
  HWND window = nullptr;
  // Sends surfaces created without keeping their memory kind to system
  // memory while the engine checks video memory.
  std::int32_t systemMemorySurfaces = 1;
};
