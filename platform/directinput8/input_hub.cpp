// SDL's input events to the devices.
#include "platform/directinput8/input_hub.h"

#include <SDL.h>

#include <algorithm>

#include "platform/directinput8/device.h"
#include "platform/directinput8/sdl_event_translation.h"
#include "platform/event_script.h"
#include "platform/win_window.h"

namespace platform::dinput {
namespace {

// Takes input events out of SDL's queue and passes the changes they cause to the devices
// registered for the matching source. Pump drives this: it settles every device's window state,
// then drains the queue through Deliver, which handles a joystick's removal apart from ordinary
// input. The hub also records which device holds a source exclusively. It stores bare pointers in
// both lists, so a device must be removed before it is destroyed.
struct EventRange {
  Uint32 first;
  Uint32 last;
};

// Keyboard and mouse share one range, so their relative order is kept.
constexpr EventRange kInputRanges[] = {{SDL_KEYDOWN, SDL_MOUSEWHEEL},
                                       {SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE}};

}  // namespace

InputHub& InputHub::Instance() {
  static InputHub hub;
  return hub;
}

void InputHub::Add(Device* device) { devices_.push_back(device); }

void InputHub::Remove(Device* device) {
  std::erase(devices_, device);
  DropExclusive(device);
}

void InputHub::Pump() {
  const HWND active = GetActiveWindow();
  for (Device* device : devices_) device->NoteActiveWindow(active);
  // Devices have heard of the active window by now, so they follow focus even while SDL's event
  // subsystem is down.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  PlayDueScriptedEvents();
  SDL_PumpEvents();
  for (const EventRange& range : kInputRanges) {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, range.first, range.last) > 0) Deliver(event);
  }
}

void InputHub::Deliver(const SDL_Event& event) {
  if (event.type == SDL_JOYDEVICEREMOVED) {
    for (Device* device : devices_) {
      // For a removal, which is SDL's instance id, the same id Source carries. The controller flag
      // is left out of the comparison, so a stick is unplugged however it was opened.
      if (device->source().kind == SourceKind::kJoystick && device->source().joystick == event.jdevice.which) {
        device->Unplug();
      }
    }
    return;
  }
  for (const SourcedChange& sourced : TranslateSdlEvent(event)) {
    for (Device* device : devices_) {
      if (device->source() == sourced.source) device->Deliver(sourced.change);
    }
  }
}

bool InputHub::HoldExclusive(const Source& source, const Device* holder) {
  const auto found = std::ranges::find(exclusive_, source, &std::pair<Source, const Device*>::first);
  // Asking again as the current holder succeeds without adding an entry, so a source has one entry
  // at most.
  if (found != exclusive_.end()) return found->second == holder;
  exclusive_.emplace_back(source, holder);
  return true;
}

void InputHub::DropExclusive(const Device* holder) {
  std::erase_if(exclusive_, [holder](const auto& held) { return held.second == holder; });
}

}  // namespace platform::dinput
