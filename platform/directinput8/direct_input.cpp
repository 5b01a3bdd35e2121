// The input object: device enumeration and creation, and its creation.
#include <cstring>
#include <vector>

#include "platform/directinput8/device.h"
#include "platform/directinput8/dinput8.h"
#include "platform/directinput8/joystick_catalog.h"
#include "platform/directinput8/sdl_event_translation.h"
#include "platform/directinput8/sdl_input_subsystems.h"

namespace platform::dinput {
namespace {

// Makes the input object and, through it, the devices. DirectInput8Create hands out a DirectInput
// only once its SDL subsystems report ready; the caller then enumerates devices and passes a
// chosen instance GUID to CreateDevice. Nothing but that GUID links the two steps: NewDevice
// compares it with the fixed keyboard and mouse GUIDs and otherwise asks the joystick catalog
// again, so a stick that is gone by then yields DIERR_DEVICENOTREG.
DIDEVICEINSTANCEA Instance(const GUID& instance, const GUID& product, DWORD type, const std::string& name) {
  DIDEVICEINSTANCEA device{};
  device.dwSize = sizeof device;
  device.guidInstance = instance;
  device.guidProduct = product;
  device.dwDevType = type;
  // The copy stops one byte short of the field, and the structure was zeroed above, so a name of
  // 259 characters or more is cut but still terminated.
  std::strncpy(device.tszInstanceName, name.c_str(), DI_MAX_PATH - 1);
  std::strncpy(device.tszProductName, name.c_str(), DI_MAX_PATH - 1);
  return device;
}

bool InClass(DWORD deviceClass, DWORD type) {
  switch (deviceClass) {
    case DI8DEVCLASS_ALL: return true;
    case DI8DEVCLASS_POINTER: return type == DI8DEVTYPE_MOUSE;
    case DI8DEVCLASS_KEYBOARD: return type == DI8DEVTYPE_KEYBOARD;
    // AttachedDevices gives every joystick this one type, pads included, so the game-controller
    // class has no other type to match.
    case DI8DEVCLASS_GAMECTRL: return type == DI8DEVTYPE_JOYSTICK;
    default: return false;
  }
}

class DirectInput final : public ComObject<IDirectInput8A> {
 public:
  bool ready() const { return subsystems_.events(); }

  HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device, IUnknown* outer) override {
    if (device == nullptr) return DIERR_INVALIDPARAM;
    *device = nullptr;
    // The result is already null at this point, so each failure from here on leaves the caller
    // with a null pointer.
    if (outer != nullptr) return DIERR_NOAGGREGATION;
    *device = NewDevice(instance);
    return *device != nullptr ? DI_OK : DIERR_DEVICENOTREG;
  }

  HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID context,
                      DWORD) override {
    if (callback == nullptr) return DIERR_INVALIDPARAM;
    // The list is built in full before the first callback, so devices coming or going meanwhile do
    // not disturb the loop. The callback gets a pointer into this temporary list and must copy
    // whatever it wants to keep after EnumDevices returns.
    for (const DIDEVICEINSTANCEA& device : AttachedDevices()) {
      if (InClass(deviceClass, device.dwDevType) && callback(&device, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

 private:
  bool AnswersTo(REFIID interfaceId) const override { return interfaceId == IID_IDirectInput8A; }

  static std::vector<DIDEVICEINSTANCEA> AttachedDevices() {
    std::vector<DIDEVICEINSTANCEA> devices{
        Instance(GUID_SysKeyboard, GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, "Keyboard"),
        Instance(GUID_SysMouse, GUID_SysMouse, DI8DEVTYPE_MOUSE, "Mouse")};
    for (const AttachedJoystick& joystick : AttachedJoysticks()) {
      devices.push_back(Instance(joystick.instance, joystick.product, DI8DEVTYPE_JOYSTICK, joystick.name));
    }
    return devices;
  }

  static Device* NewDevice(const GUID& instance) {
    if (instance == GUID_SysKeyboard) {
      return new Device({instance, "Keyboard"}, DeviceObjects(SourceKind::kKeyboard, 0, 0),
                        Source{SourceKind::kKeyboard}, nullptr);
    }
    if (instance == GUID_SysMouse) {
      return new Device({instance, "Mouse"}, DeviceObjects(SourceKind::kMouse, kMouseAxes, kMouseButtons),
                        Source{SourceKind::kMouse}, nullptr);
    }
    const std::optional<SDL_JoystickID> joystick = AttachedJoystickOf(instance);
    if (!joystick) return nullptr;
    std::unique_ptr<OpenJoystick> open = OpenJoystick::Open(*joystick);
    if (open == nullptr) return nullptr;
    // Both are read into locals before the call because the order in which arguments are evaluated
    // is not fixed: the move could otherwise empty the pointer before it was used.
    const DeviceObjects objects = open->objects();
    const Source source = open->source();
    return new Device({instance, "Joystick"}, objects, source, std::move(open));
  }

  SdlInputSubsystems subsystems_;
};

}  // namespace
}  // namespace platform::dinput

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID interfaceId, LPVOID* object,
                           IUnknown* outer) {
  if (object == nullptr) return DIERR_INVALIDPARAM;
  *object = nullptr;
  if (outer != nullptr) return DIERR_NOAGGREGATION;
  if (version < DIRECTINPUT_VERSION_0800) return DIERR_OLDDIRECTINPUTVERSION;
  if (!(interfaceId == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  auto* input = new platform::dinput::DirectInput();
  // Readiness can be asked only of a constructed object, since its member holds the subsystems. On
  // failure the creation reference is released and the caller's pointer stays null.
  if (!input->ready()) {
    input->Release();
    return DIERR_NOTINITIALIZED;
  }
  *object = static_cast<IDirectInput8A*>(input);
  return DI_OK;
}
