// Internal to the input layer: where an SDL input event came from and what
// it changed, in the device objects' terms.
#pragma once

#include <SDL.h>

#include "platform/win_types.h"

namespace platform::dinput {

enum class SourceKind { kKeyboard, kMouse, kJoystick };

// A joystick opened as a game controller reports through SDL's controller
// events, the same stick opened plainly through its joystick events.
struct Source {
  SourceKind kind;
  SDL_JoystickID joystick = -1;
  bool controller = false;

  bool operator==(const Source&) const = default;
};

struct ObjectChange {
  DWORD objectId;  // instance << 8 | DIDFT_PSHBUTTON, DIDFT_RELAXIS or DIDFT_ABSAXIS
  DWORD offset;    // the object's place in the device's data record
  LONG value;      // button 0x80 or 0; relative movement; absolute raw SDL position
  DWORD time;      // SDL's milliseconds
};

struct SourcedChange {
  Source source;
  ObjectChange change;
};

}  // namespace platform::dinput
