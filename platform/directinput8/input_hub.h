// Internal to the input layer: the one place SDL's input events are taken
// from SDL's queue and handed to the devices reading their source. Window
// events stay in the queue for the window layer's PeekMessage; text and
// device-arrival events in the taken ranges are dropped, so they never fill
// the queue.
#pragma once

#include <vector>

#include "platform/directinput8/input_source.h"

namespace platform::dinput {

class Device;

class InputHub {
 public:
  static InputHub& Instance();

  void Add(Device* device);
  void Remove(Device* device);

  // First tells every device which window is active (foreground devices
  // lose their acquisition when it is not theirs), then delivers the queued
  // input events in order.
  void Pump();

  // The sequence number of the next item any device buffers.
  DWORD NextSequence() { return ++sequence_; }

  // Whether the holder has, or now takes, the source exclusively.
  bool HoldExclusive(const Source& source, const Device* holder);
  void DropExclusive(const Device* holder);

 private:
  InputHub() = default;

  void Deliver(const SDL_Event& event);

  std::vector<Device*> devices_;
  std::vector<std::pair<Source, const Device*>> exclusive_;
  DWORD sequence_ = 0;
};

}  // namespace platform::dinput
