// Internal to the platform: the SDL window behind a window handle, for the
// input and device layers inside platform/. Painting through GDI draws into
// the SDL window's surface; a layer that presents differently takes the
// window over.
#pragma once

#include <SDL.h>

#include "platform/win_types.h"

namespace platform {

// Null for a handle that names no window.
SDL_Window* SdlWindowOf(HWND window);

}  // namespace platform
