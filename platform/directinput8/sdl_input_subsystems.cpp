// SDL's subsystems count their users, so every holder starts and quits its own.
#include "platform/directinput8/sdl_input_subsystems.h"

#include <SDL.h>

namespace platform::dinput {

SdlInputSubsystems::SdlInputSubsystems() {
  // Ctrl+C must end the program, not become an event nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Foreground rules are the devices' own; SDL must not drop joystick events
  // while it thinks no window has the keyboard (as under the dummy driver).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  events_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  joysticks_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInputSubsystems::~SdlInputSubsystems() {
  if (joysticks_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace platform::dinput
