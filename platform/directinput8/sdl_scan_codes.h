// Internal to the input layer: SDL's physical key codes as the keyboard's
// scan codes (DIK values), so that key names follow the key the player
// pressed whatever the keyboard layout.
#pragma once

#include <SDL.h>

#include "platform/win_types.h"

namespace platform::dinput {

// 0 for a key that has no scan code.
DWORD ScanCodeOfSdl(SDL_Scancode key);

// Whether some SDL key produces the scan code.
bool IsProducedScanCode(DWORD scanCode);

}  // namespace platform::dinput
