// Internal to the input layer: a hold on SDL's event, joystick and game
// controller subsystems for as long as an input object lives. Without
// joystick support the keyboard and mouse still work.
#pragma once

namespace platform::dinput {

class SdlInputSubsystems {
 public:
  SdlInputSubsystems();
  ~SdlInputSubsystems();
  SdlInputSubsystems(const SdlInputSubsystems&) = delete;
  SdlInputSubsystems& operator=(const SdlInputSubsystems&) = delete;

  bool events() const { return events_; }
  bool joysticks() const { return joysticks_; }

 private:
  bool events_;
  bool joysticks_;
};

}  // namespace platform::dinput
