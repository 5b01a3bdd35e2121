// How each kind of SDL input event becomes object changes.
#include "platform/directinput8/sdl_event_translation.h"

#include "platform/directinput8/dinput8.h"
#include "platform/directinput8/sdl_scan_codes.h"

namespace platform::dinput {
namespace {

// Offsets in the keyboard, mouse and joystick data records.
constexpr DWORD kMouseButtonOffset = 12;
// Buttons take one byte each from here on, so joystick button 3 is reported at offset 48 + 3 = 51.
constexpr DWORD kJoystickButtonOffset = 48;

DWORD Button(int instance) { return DIDFT_MAKEINSTANCE(instance) | DIDFT_PSHBUTTON; }
DWORD RelativeAxis(int instance) { return DIDFT_MAKEINSTANCE(instance) | DIDFT_RELAXIS; }
DWORD AbsoluteAxis(int instance) { return DIDFT_MAKEINSTANCE(instance) | DIDFT_ABSAXIS; }
// A held button is the high bit of its byte, 0x80, not 1.
LONG ButtonState(bool down) { return down ? 0x80 : 0; }

// The scan code serves as both the object's instance and its offset, since the keyboard record has
// one byte per key. Q, scan code 0x10, gives instance 16 at offset 16, with 0x80 when pressed and
// 0 when released.
std::vector<SourcedChange> FromKey(const SDL_KeyboardEvent& key) {
  const DWORD scanCode = ScanCodeOfSdl(key.keysym.scancode);
  // Repeats of a held key are dropped so that one press makes one change; 0 is the answer of
  // ScanCodeOfSdl for a key outside its table.
  if (key.repeat != 0 || scanCode == 0) return {};
  const ObjectChange change{Button(scanCode), scanCode, ButtonState(key.state == SDL_PRESSED),
                            key.timestamp};
  return {SourcedChange{Source{SourceKind::kKeyboard}, change}};
}

// One motion event yields zero, one or two changes, x before y, both with the event's timestamp.
// The values are relative movement, and an axis that did not move is left out.
std::vector<SourcedChange> FromMouseMotion(const SDL_MouseMotionEvent& motion) {
  const Source mouse{SourceKind::kMouse};
  std::vector<SourcedChange> changes;
  if (motion.xrel != 0) changes.push_back({mouse, {RelativeAxis(0), 0, motion.xrel, motion.timestamp}});
  if (motion.yrel != 0) changes.push_back({mouse, {RelativeAxis(1), 4, motion.yrel, motion.timestamp}});
  return changes;
}

std::vector<SourcedChange> FromMouseWheel(const SDL_MouseWheelEvent& wheel) {
  // SDL negates the wheel values under a flipped direction, so negating again restores the usual
  // sign: a flipped y of 2 becomes -2 notches and is sent as -240.
  const int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  if (notches == 0) return {};
  const ObjectChange change{RelativeAxis(2), 8, notches * kWheelNotch, wheel.timestamp};
  return {SourcedChange{Source{SourceKind::kMouse}, change}};
}

// SDL counts left, middle, right, x1, x2 from 1; here the right button is 1.
int MouseButtonInstance(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

std::vector<SourcedChange> FromMouseButton(const SDL_MouseButtonEvent& button) {
  const int instance = MouseButtonInstance(button.button);
  // Buttons beyond the five known ones have no object here and must not reach the offset sum
  // below.
  if (instance < 0) return {};
  const ObjectChange change{Button(instance), kMouseButtonOffset + static_cast<DWORD>(instance),
                            ButtonState(button.state == SDL_PRESSED), button.timestamp};
  return {SourcedChange{Source{SourceKind::kMouse}, change}};
}

// Each axis is a four-byte value at the start of the record, so axis 2 lies at offset 8. The
// controller flag goes into the source because SDL can report the same stick both raw and through
// the controller layout, with different numbering.
SourcedChange JoystickAxis(SDL_JoystickID which, bool controller, int axis, int value, Uint32 time) {
  const ObjectChange change{AbsoluteAxis(axis), 4 * static_cast<DWORD>(axis), value, time};
  return SourcedChange{Source{SourceKind::kJoystick, which, controller}, change};
}

SourcedChange JoystickButton(SDL_JoystickID which, bool controller, int button, bool down,
                             Uint32 time) {
  const ObjectChange change{Button(button), kJoystickButtonOffset + static_cast<DWORD>(button),
                            ButtonState(down), time};
  return SourcedChange{Source{SourceKind::kJoystick, which, controller}, change};
}

}  // namespace

// Only the union member that matches event.type is read. Raw joystick events pass false and
// controller events true, which keeps the two numberings apart for whoever receives the changes.
std::vector<SourcedChange> TranslateSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return FromKey(event.key);
    case SDL_MOUSEMOTION:
      return FromMouseMotion(event.motion);
    case SDL_MOUSEWHEEL:
      return FromMouseWheel(event.wheel);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return FromMouseButton(event.button);
    case SDL_JOYAXISMOTION:
      return {JoystickAxis(event.jaxis.which, false, event.jaxis.axis, event.jaxis.value,
                           event.jaxis.timestamp)};
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      return {JoystickButton(event.jbutton.which, false, event.jbutton.button,
                             event.jbutton.state == SDL_PRESSED, event.jbutton.timestamp)};
    case SDL_CONTROLLERAXISMOTION:
      return {JoystickAxis(event.caxis.which, true, event.caxis.axis, event.caxis.value,
                           event.caxis.timestamp)};
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return {JoystickButton(event.cbutton.which, true, event.cbutton.button,
                             event.cbutton.state == SDL_PRESSED, event.cbutton.timestamp)};
    default:
      return {};
  }
}

}  // namespace platform::dinput
