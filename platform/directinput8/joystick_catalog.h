// Internal to the input layer: the attached SDL joysticks as devices, with
// instance ids of their own, and an open stick for a device that reads one.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/directinput8/device_objects.h"
#include "platform/directinput8/input_source.h"

namespace platform::dinput {

struct AttachedJoystick {
  GUID instance;
  GUID product;
  std::string name;
};

std::vector<AttachedJoystick> AttachedJoysticks();

// Nothing for a GUID that names no attached joystick.
std::optional<SDL_JoystickID> AttachedJoystickOf(const GUID& instance);

// A joystick SDL knows as a game controller is read through its standard
// layout, any other through its raw axes and buttons.
class OpenJoystick {
 public:
  // Null when SDL cannot open it.
  static std::unique_ptr<OpenJoystick> Open(SDL_JoystickID joystick);
  ~OpenJoystick();
  OpenJoystick(const OpenJoystick&) = delete;
  OpenJoystick& operator=(const OpenJoystick&) = delete;

  Source source() const;
  DeviceObjects objects() const;

 private:
  OpenJoystick(SDL_JoystickID id, SDL_GameController* controller, SDL_Joystick* joystick)
      : id_(id), controller_(controller), joystick_(joystick) {}

  SDL_JoystickID id_;
  SDL_GameController* controller_;
  SDL_Joystick* joystick_;
};

}  // namespace platform::dinput
