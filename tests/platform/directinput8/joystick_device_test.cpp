// Joysticks over SDL's virtual joysticks: absolute axes with their dead
// zone, buttons, game controllers, exclusive use and unplugging.
#include "input_device_fixture.h"

namespace dinput_test {
namespace {

// Plugs a virtual SDL stick in, finds it by enumeration as a DirectInput device and moves it
// through SDL while reading through the device. Attach leaves behind both ends: the returned
// device to read and stick_ to move. The tests then map actions, change axes or buttons and
// compare the buffered items. One virtual stick per test is tracked in attached_, which decides
// whether TearDown still has to detach it.
constexpr DWORD kAnyX = 0xFF00C201;
constexpr DWORD kAnyY = 0xFF014201;

class JoystickTest : public InputDeviceTest {
 protected:
  void TearDown() override {
    // The devices are released first, while the stick they use is still attached.
    InputDeviceTest::TearDown();
    if (attached_ >= 0) SDL_JoystickDetachVirtual(attached_);
  }

  // The device of a new virtual stick, and the stick to move.
  IDirectInputDevice8A* Attach(SDL_JoystickType type, int axes, int buttons) {
    // SDL returns a device index here, which can shift as sticks come and go, so the lasting
    // instance id is fetched from it.
    attached_ = SDL_JoystickAttachVirtual(type, axes, buttons, 0);
    EXPECT_GE(attached_, 0);
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(attached_);
    GUID instance{};
    input_->EnumDevices(DI8DEVCLASS_GAMECTRL, &LastInstance, &instance, DIEDFL_ATTACHEDONLY);
    IDirectInputDevice8A* device = Create(instance, kForegroundExclusive);
    // SDL finds only opened sticks by instance id, so this lookup has to follow Create.
    stick_ = SDL_JoystickFromInstanceID(id);
    EXPECT_NE(stick_, nullptr);
    return device;
  }

  static BOOL LastInstance(const DIDEVICEINSTANCEA* device, LPVOID context) {
    *static_cast<GUID*>(context) = device->guidInstance;
    // Carrying on makes each stick overwrite the previous one, so the last enumerated instance
    // remains.
    return DIENUM_CONTINUE;
  }

  // SDL applies virtual values at its next joystick update, not within this call.
  void MoveAxis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(stick_, axis, value); }
  void SetButton(int button, bool down) { SDL_JoystickSetVirtualButton(stick_, button, down ? 1 : 0); }

  // Device index for SDL, or -1 when there is nothing to detach.
  int attached_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

TEST_F(JoystickTest, AxesReportScaledChangesAndZeroInsideTheDeadZone) {
  IDirectInputDevice8A* joystick = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4);
  ActionFormat format{{{11, kAnyX}, {12, kAnyY}}};
  Map(joystick, format);
  EXPECT_EQ(format[0].dwObjID, 0x002u);
  // The low byte is the object's type and the bits above it the instance: 0x102 is axis 1.
  EXPECT_EQ(format[1].dwObjID, 0x102u);
  // Each step must change the position, since exactly one item is expected. 16384 * 1000 / 32767
  // gives 500, so the dead zone is not subtracted from larger values; 1000 lies inside it and
  // reads 0.
  const std::pair<Sint16, LONG> steps[] = {{32767, 1000}, {1000, 0}, {16384, 500}, {-32768, -1000}};
  for (const auto& [raw, position] : steps) {
    MoveAxis(0, raw);
    const Reading reading = ReadAll(joystick);
    ASSERT_EQ(reading.items.size(), 1u) << raw;
    EXPECT_EQ(reading.items[0].uAppData, 11u);
    EXPECT_EQ(static_cast<LONG>(reading.items[0].dwData), position);
  }
  MoveAxis(1, 3000);  // jitter inside the dead zone: no change
  EXPECT_TRUE(ReadAll(joystick).items.empty());
}

TEST_F(JoystickTest, ForcedButtonObjectsAreTheOnesReported) {
  IDirectInputDevice8A* joystick = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4);
  ActionFormat format{{{0, 0x22000402}}};
  ASSERT_EQ(joystick->BuildActionMap(format.get(), nullptr, DIDBAM_HWDEFAULTS), DI_OK);
  EXPECT_EQ(format[0].dwObjID, 0x104u);
  // Moves the action from button 1 to button 3. Both are pressed below, and only button 3 may
  // appear.
  format[0].dwObjID = 0x304;
  ASSERT_EQ(joystick->SetActionMap(format.get(), nullptr, 0), DI_OK);
  ASSERT_EQ(joystick->Acquire(), DI_OK);
  SetButton(1, true);
  SetButton(3, true);
  const Reading reading = ReadAll(joystick);
  ASSERT_EQ(reading.items.size(), 1u);
  // Buttons start at byte 48 of the joystick state, after eight 4-byte axes and four 4-byte hats.
  EXPECT_EQ(reading.items[0].dwOfs, 48u + 3u);
  EXPECT_EQ(reading.items[0].dwData & 0x80, 0x80u);
}

TEST_F(JoystickTest, GameControllersReportTheirStandardLayout) {
  // Six axes and fifteen buttons reach from the left stick to the right trigger and from A to the
  // d-pad, so SDL's controller enums serve as raw indices.
  IDirectInputDevice8A* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15);
  ActionFormat format{{{11, kAnyX}, {0, 0x22000401}}};
  Map(pad, format);
  MoveAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SetButton(SDL_CONTROLLER_BUTTON_A, true);
  const Reading reading = ReadAll(pad);
  ASSERT_EQ(reading.items.size(), 2u);
  EXPECT_EQ(reading.items[0].uAppData, 11u);
  EXPECT_EQ(static_cast<LONG>(reading.items[0].dwData), -1000);
  EXPECT_EQ(reading.items[1].uAppData, 0u);
}

TEST_F(JoystickTest, FocusLossCentresAxesAndReleasesButtons) {
  IDirectInputDevice8A* joystick = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4);
  ActionFormat format{{{11, kAnyX}, {0, 0x22000401}}};
  Map(joystick, format);
  MoveAxis(0, 32767);
  SetButton(0, true);
  // Empties the buffer, so the two items read next can come only from the focus loss.
  ASSERT_EQ(ReadAll(joystick).items.size(), 2u);
  ChangeFocus(platform::WindowEvent::kFocusLost);
  const Reading reading = ReadAll(joystick);
  ASSERT_EQ(reading.items.size(), 2u);
  EXPECT_EQ(reading.items[0].dwData, 0u);
  EXPECT_EQ(reading.items[1].dwData, 0u);
  EXPECT_EQ(reading.last, DIERR_INPUTLOST);
}

TEST_F(JoystickTest, ExclusiveUseGoesToTheFirstAcquirer) {
  IDirectInputDevice8A* first = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4);
  GUID instance{};
  input_->EnumDevices(DI8DEVCLASS_GAMECTRL, &LastInstance, &instance, DIEDFL_ATTACHEDONLY);
  IDirectInputDevice8A* second = Create(instance, kForegroundExclusive);
  ActionFormat format{{{11, kAnyX}}};
  Map(first, format);
  // The format Map built for the first device fits the second, as both stand for the same stick.
  ASSERT_EQ(second->SetActionMap(format.get(), nullptr, 0), DI_OK);
  EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
  first->Unacquire();
  EXPECT_EQ(second->Acquire(), DI_OK);
}

TEST_F(JoystickTest, UnpluggedStickReportsInputLostAndStaysQuiet) {
  IDirectInputDevice8A* joystick = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4);
  ActionFormat format{{{11, kAnyX}}};
  Map(joystick, format);
  SDL_JoystickDetachVirtual(attached_);
  // Keeps TearDown from detaching an index that is no longer this test's stick.
  attached_ = -1;
  EXPECT_EQ(ReadAll(joystick).last, DIERR_INPUTLOST);
  EXPECT_EQ(joystick->Acquire(), DIERR_UNPLUGGED);
  EXPECT_EQ(ReadAll(joystick).last, DIERR_NOTACQUIRED);
}

}  // namespace
}  // namespace dinput_test
