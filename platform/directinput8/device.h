// Internal to the input layer: one input device object over one SDL source,
// with its cooperative level, action map, acquisition and item buffer.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/com_object.h"
#include "platform/directinput8/device_objects.h"
#include "platform/directinput8/dinput8.h"
#include "platform/directinput8/input_source.h"
#include "platform/directinput8/joystick_catalog.h"
#include "platform/directinput8/sdl_input_subsystems.h"

namespace platform::dinput {

struct DeviceIdentity {
  GUID instance;
  std::string name;
};

class Device final : public ComObject<IDirectInputDevice8A> {
 public:
  // The joystick is null for the keyboard and the mouse.
  Device(DeviceIdentity identity, DeviceObjects objects, Source source,
         std::unique_ptr<OpenJoystick> joystick);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT GetDeviceData(DWORD objectDataSize, DIDEVICEOBJECTDATA* data, DWORD* inOut,
                        DWORD flags) override;
  HRESULT BuildActionMap(DIACTIONFORMATA* format, LPCSTR userName, DWORD flags) override;
  HRESULT SetActionMap(DIACTIONFORMATA* format, LPCSTR userName, DWORD flags) override;

  // From the hub.
  const Source& source() const { return source_; }
  void Deliver(const ObjectChange& change);
  void NoteActiveWindow(HWND active);
  void Unplug();

 private:
  bool AnswersTo(REFIID interfaceId) const override { return interfaceId == IID_IDirectInputDevice8A; }
  bool IsForeground() const { return (cooperation_ & DISCL_FOREGROUND) != 0; }
  bool IsExclusive() const { return (cooperation_ & DISCL_EXCLUSIVE) != 0; }
  LONG AxisCentre() const { return dinput::AxisCentre(axisMin_, axisMax_); }
  void Append(DWORD offset, LONG data, DWORD time, UINT_PTR appData);
  void NoteRestState(DWORD objectId, DWORD offset, bool atRest);
  void ReleaseHeldControls();
  void LoseAcquisition();
  void ForgetControlStates();
  DWORD ReadItems(DIDEVICEOBJECTDATA* data, DWORD wanted, bool peek);

  // Declared first so SDL outlives the open joystick.
  SdlInputSubsystems subsystems_;
  std::unique_ptr<OpenJoystick> joystick_;
  DeviceIdentity identity_;
  DeviceObjects objects_;
  Source source_;

  HWND window_ = nullptr;
  DWORD cooperation_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool hasActionMap_ = false;
  std::map<DWORD, UINT_PTR> actionMap_;  // object id to the entry's uAppData
  DWORD bufferSize_ = 0;
  LONG axisMin_ = 0;
  LONG axisMax_ = 0;

  bool acquired_ = false;
  bool inputLostPending_ = false;
  bool unplugged_ = false;
  bool overflowed_ = false;
  std::deque<DIDEVICEOBJECTDATA> buffer_;
  std::map<DWORD, DWORD> offRest_;        // buttons down, axes off centre: id to offset
  std::map<DWORD, LONG> axisPositions_;   // the last position each axis reported
};

}  // namespace platform::dinput
