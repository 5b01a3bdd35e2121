// Joystick instance GUIDs carry SDL's instance id, so a device stays tied to
// the stick it was made for while sticks come and go.
#include "platform/directinput8/joystick_catalog.h"

#include <cstring>

namespace platform::dinput {
namespace {

// Lists the attached joysticks under GUIDs, and turns such a GUID back into an open stick. Callers
// pass an instance GUID to AttachedJoystickOf and the resulting id to OpenJoystick::Open. SDL
// opens by device index, which shifts as sticks come and go, so Open looks the index up afresh
// from the id. The OpenJoystick it returns owns one SDL handle, a controller's or a plain
// joystick's, and closes it on destruction.
constexpr GUID kJoystickInstanceBase = {
    0, 0x5744, 0x4A53, {0x8E, 0x2B, 0x1D, 0x6A, 0x4C, 0x90, 0x37, 0xF1}};

GUID InstanceGuid(SDL_JoystickID id) {
  GUID guid = kJoystickInstanceBase;
  guid.Data1 = static_cast<DWORD>(id);
  return guid;
}

GUID ProductGuid(int deviceIndex) {
  const SDL_JoystickGUID sdl = SDL_JoystickGetDeviceGUID(deviceIndex);
  GUID guid;
  static_assert(sizeof guid == sizeof sdl.data);
  // The bytes are copied as they are, so sticks to which SDL gives the same GUID share a product
  // GUID; only the instance GUID tells them apart.
  std::memcpy(&guid, sdl.data, sizeof guid);
  return guid;
}

std::optional<int> DeviceIndexOf(SDL_JoystickID id) {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (SDL_JoystickGetDeviceInstanceID(index) == id) return index;
  }
  return std::nullopt;
}

}  // namespace

std::vector<AttachedJoystick> AttachedJoysticks() {
  std::vector<AttachedJoystick> attached;
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return attached;
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    const char* name = SDL_JoystickNameForIndex(index);
    attached.push_back(AttachedJoystick{InstanceGuid(SDL_JoystickGetDeviceInstanceID(index)),
                                        ProductGuid(index), name != nullptr ? name : "Joystick"});
  }
  return attached;
}

std::optional<SDL_JoystickID> AttachedJoystickOf(const GUID& instance) {
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return std::nullopt;
  // With Data1 cleared, only the fixed part is left to compare, which rejects GUIDs of other
  // devices. Data1 itself is the id, so 3 there means SDL's instance 3, provided it is still
  // attached.
  GUID base = instance;
  base.Data1 = 0;
  if (!(base == kJoystickInstanceBase)) return std::nullopt;
  const auto id = static_cast<SDL_JoystickID>(instance.Data1);
  return DeviceIndexOf(id) ? std::optional(id) : std::nullopt;
}

std::unique_ptr<OpenJoystick> OpenJoystick::Open(SDL_JoystickID id) {
  const std::optional<int> index = DeviceIndexOf(id);
  if (!index) return nullptr;
  // This choice decides which SDL events the device hears, since source() reports it in the
  // controller flag. A controller that fails to open gives null; there is no second try as a plain
  // joystick.
  if (SDL_IsGameController(*index)) {
    SDL_GameController* controller = SDL_GameControllerOpen(*index);
    return controller != nullptr ? std::unique_ptr<OpenJoystick>(new OpenJoystick(id, controller, nullptr))
                                 : nullptr;
  }
  SDL_Joystick* joystick = SDL_JoystickOpen(*index);
  return joystick != nullptr ? std::unique_ptr<OpenJoystick>(new OpenJoystick(id, nullptr, joystick))
                             : nullptr;
}

OpenJoystick::~OpenJoystick() {
  if (controller_ != nullptr) SDL_GameControllerClose(controller_);
  if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
}

Source OpenJoystick::source() const {
  return Source{SourceKind::kJoystick, id_, controller_ != nullptr};
}

DeviceObjects OpenJoystick::objects() const {
  if (controller_ != nullptr) {
    // A controller gets the full size of SDL's standard layout whatever the pad has, so some of
    // these objects may never report anything.
    return DeviceObjects(SourceKind::kJoystick, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
  }
  return DeviceObjects(SourceKind::kJoystick, SDL_JoystickNumAxes(joystick_),
                       SDL_JoystickNumButtons(joystick_));
}

}  // namespace platform::dinput
