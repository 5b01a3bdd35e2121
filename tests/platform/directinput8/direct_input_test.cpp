// Creating the input object and its devices, and enumerating them.
#include <ostream>
#include <string>

#include "input_device_fixture.h"
#include "tests/support/case_names.h"

namespace dinput_test {
namespace {

// Arguments for one DirectInput8Create call that must fail, and the error it must give.
struct CreateCase {
  const char* name;
  DWORD version;
  const IID* interfaceId;
  // Whether an outer object is passed, which asks for aggregation.
  bool outer;
  HRESULT expected;
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class DirectInputCreateTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(DirectInputCreateTest, RefusesWhatItCannotMake) {
  IUnknown* outer = nullptr;
  // Any non-null address will do. It fills object beforehand, so the null check proves that the
  // failed call cleared it, and it also poses as the outer object. No real interface lies behind
  // it, so the call has to refuse without calling through it.
  void* sentinel = &outer;
  void* object = sentinel;
  const CreateCase& c = GetParam();
  EXPECT_EQ(DirectInput8Create(nullptr, c.version, *c.interfaceId, &object,
                               c.outer ? reinterpret_cast<IUnknown*>(sentinel) : nullptr),
            c.expected);
  EXPECT_EQ(object, nullptr);
}

// Each case gets one argument wrong and keeps the others valid, so the error names that argument
// alone.
INSTANTIATE_TEST_SUITE_P(Failures, DirectInputCreateTest,
                         ::testing::Values(CreateCase{"OlderVersion", 0x0700, &IID_IDirectInput8A, false,
                                                      DIERR_OLDDIRECTINPUTVERSION},
                                           CreateCase{"OtherInterface", 0x0800, &IID_IUnknown, false,
                                                      DIERR_NOINTERFACE},
                                           CreateCase{"Aggregated", 0x0800, &IID_IDirectInput8A, true,
                                                      DIERR_NOAGGREGATION}),
                         test_support::ByPrintedCase());

// Passed to Collect as its context, so a fresh one is needed for each enumeration.
struct Enumerated {
  std::vector<DWORD> types;
  std::vector<std::string> names;
  // The number of devices after which Collect stops. A count never equals -1, so the default lets
  // the enumeration run to its end.
  int stopAfter = -1;
};

// Records the device before it decides, so stopAfter = 1 leaves exactly one entry. The low byte of
// dwDevType is the device type; the subtype above it is masked off so that the tests can compare
// with the plain DI8DEVTYPE values.
BOOL Collect(const DIDEVICEINSTANCEA* device, LPVOID context) {
  auto* seen = static_cast<Enumerated*>(context);
  seen->types.push_back(device->dwDevType & 0xFF);
  seen->names.push_back(device->tszInstanceName);
  return static_cast<int>(seen->types.size()) == seen->stopAfter ? DIENUM_STOP : DIENUM_CONTINUE;
}

using DirectInputTest = InputDeviceTest;

TEST_F(DirectInputTest, KeyboardAndMouseAreAlwaysAttached) {
  Enumerated seen;
  ASSERT_EQ(input_->EnumDevices(DI8DEVCLASS_ALL, &Collect, &seen, DIEDFL_ATTACHEDONLY), DI_OK);
  // Guards the two index reads below. It is a lower bound because joysticks attached to the
  // machine are listed as well.
  ASSERT_GE(seen.types.size(), 2u);
  EXPECT_EQ(seen.types[0], DI8DEVTYPE_KEYBOARD);
  EXPECT_EQ(seen.types[1], DI8DEVTYPE_MOUSE);
}

TEST_F(DirectInputTest, JoysticksFollowAndTheCallbackCanStop) {
  // A virtual joystick with 6 axes, 15 buttons and no hat, so the test does not depend on real
  // hardware. The result is a device index, or negative on failure.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  ASSERT_GE(index, 0);
  Enumerated all;
  input_->EnumDevices(DI8DEVCLASS_ALL, &Collect, &all, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(all.types.back(), DI8DEVTYPE_JOYSTICK);
  Enumerated games;
  input_->EnumDevices(DI8DEVCLASS_GAMECTRL, &Collect, &games, DIEDFL_ATTACHEDONLY);
  // Compares with a list of the same length holding only joysticks. An empty list would pass this
  // too, which is why the next check is needed.
  EXPECT_EQ(games.types, std::vector<DWORD>(games.types.size(), DI8DEVTYPE_JOYSTICK));
  EXPECT_FALSE(games.types.empty());
  Enumerated first;
  first.stopAfter = 1;
  input_->EnumDevices(DI8DEVCLASS_ALL, &Collect, &first, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(first.types.size(), 1u);
  // Detached again so that the joystick does not turn up in the enumerations of later tests.
  SDL_JoystickDetachVirtual(index);
}

TEST_F(DirectInputTest, CreateDeviceRefusesUnknownInstancesAndAggregation) {
  // Non-null to begin with, so that the null check shows the failed call cleared it. As in the
  // create tests, the value is only compared, not used as a device.
  IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(this);
  // An interface id serves as an instance GUID that belongs to no device.
  EXPECT_EQ(input_->CreateDevice(IID_IDirectInput8A, &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(input_->CreateDevice(GUID_SysKeyboard, &device, reinterpret_cast<IUnknown*>(this)),
            DIERR_NOAGGREGATION);
  EXPECT_EQ(input_->CreateDevice(GUID_SysKeyboard, nullptr, nullptr), DIERR_INVALIDPARAM);
}

// Flags and window for one SetCooperativeLevel call, and the result it must give.
struct LevelCase {
  DWORD flags;
  bool withWindow;
  HRESULT expected;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << "flags " << c.flags << (c.withWindow ? " with window" : " without window");
}

class CooperativeLevelTest : public InputDeviceTest, public ::testing::WithParamInterface<LevelCase> {};

// Runs on the system keyboard, which needs no hardware set-up. The device is released here by the
// test itself.
TEST_P(CooperativeLevelTest, ChecksFlagsAndWindow) {
  IDirectInputDevice8A* device = nullptr;
  ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
  EXPECT_EQ(device->SetCooperativeLevel(GetParam().withWindow ? window_ : nullptr, GetParam().flags),
            GetParam().expected);
  device->Release();
}

// 6 is nonexclusive with foreground and 5 exclusive with foreground. Both need a window and give
// E_HANDLE without one, while nonexclusive with background does without. Flags must pick one of
// exclusive and nonexclusive, and also foreground or background: the last two cases break one rule
// each, and a valid window does not help them.
INSTANTIATE_TEST_SUITE_P(Levels, CooperativeLevelTest,
                         ::testing::Values(LevelCase{6, true, DI_OK}, LevelCase{5, true, DI_OK},
                                           LevelCase{DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, false, DI_OK},
                                           LevelCase{6, false, E_HANDLE}, LevelCase{5, false, E_HANDLE},
                                           LevelCase{DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND,
                                                     true, DIERR_INVALIDPARAM},
                                           LevelCase{DISCL_NONEXCLUSIVE, true, DIERR_INVALIDPARAM}),
                         test_support::ByPrintedCase());

}  // namespace
}  // namespace dinput_test
