// The input engine over fake devices: initialisation and enumeration, the
// binding rules, configuration of action maps, polling and dispatch.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "fake_direct_input.h"
#include "game/input/KIActionDI.h"
#include "game/input/KInputEngineDI.h"
#include "game/input/KInputErrorText.h"
#include "tests/support/case_names.h"

namespace input_test {
namespace {

// Checks the engine's rules by scripting fake devices and reading back both sides: the events its
// handler stored in this static list and the calls the devices recorded. The fixture wires five
// devices to a new engine that is not yet initialised, and Ready initialises it and adds the
// actions. Most tests then assign bindings, start the engine, queue device data and call Update.
// Assignments made before Start take effect there, while those made on a running engine
// reconfigure the devices at once.
std::vector<KIActionEvent>& Received() {
  static std::vector<KIActionEvent> received;
  return received;
}

void Record(KIActionEvent* event) { Received().push_back(*event); }

// Kind 0 is a button, whose events carry a state, and kind 1 an axis, whose events carry a value.
KIControlBinding* Binding(int controller, int kind, int code) {
  return new KIControlBinding{controller, KInputHandler(&Record), kind, code};
}

// Turns a null text into an empty string, as a std::string must not be built from a null pointer.
std::string Text(const KInputEngine& engine) {
  return engine.GetErrorText() != nullptr ? engine.GetErrorText() : "";
}

class InputEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Received().clear();
    // These globals outlive a test, so the failure a previous test set has to be undone here.
    createInputResult = DI_OK;
    currentInput = &input_;
    // The enumeration order fixes the controller indices. The keyboard comes first, and many tests
    // write it simply as controller 0.
    input_.devices = {&keyboard_, &mouse_, &joystick_, &gamepad_, &secondKeyboard_};
    // The null handles are enough because the fakes ignore them; the last argument puts
    // CreateFakeInput in place of the system's factory.
    engine_ = std::make_unique<KInputEngineDI>(nullptr, nullptr, &CreateFakeInput);
    engine_->SetAxisRange(640, 480);
    engine_->SetSingleDevicePerType(true);
  }

  // Initialised, with actions 0-3 named "a0" .. "a3".
  void Ready() {
    ASSERT_TRUE(engine_->Initialize()) << Text(*engine_);
    for (int id = 0; id < 4; ++id) engine_->AddAction(id, ("a" + std::to_string(id)).c_str());
  }

  int Index(KIControllerType type) { return engine_->FindFreeController(type); }

  FakeInput input_;
  FakeDevice keyboard_{DI8DEVTYPE_KEYBOARD, "Keyboard", 1};
  FakeDevice mouse_{DI8DEVTYPE_MOUSE, "Mouse", 2};
  FakeDevice joystick_{DI8DEVTYPE_JOYSTICK, "Stick", 3};
  FakeDevice gamepad_{DI8DEVTYPE_GAMEPAD, "Pad", 4};
  FakeDevice secondKeyboard_{DI8DEVTYPE_KEYBOARD, "Other Keyboard", 5};
  // Declared after the fakes and so destroyed before them: its destructor still calls Release on
  // them.
  std::unique_ptr<KInputEngineDI> engine_;
};

TEST_F(InputEngineTest, OperationsBeforeInitializeFailWithTheirText) {
  EXPECT_EQ(engine_->AddAction(0, "a"), nullptr);
  EXPECT_EQ(Text(*engine_), "Input Engine Not Initialized");
  // Clears the text, so that the last check proves a later call set it anew.
  engine_->SetErrorText(nullptr);
  EXPECT_EQ(engine_->FindAction(0), -1);
  EXPECT_EQ(engine_->FindFreeController(KIControllerKeyboard), -1);
  EXPECT_EQ(engine_->GetController(0), nullptr);
  EXPECT_FALSE(engine_->Start());
  EXPECT_FALSE(engine_->Stop());
  EXPECT_FALSE(engine_->Update());
  EXPECT_FALSE(engine_->AssignControl(0, 0, Binding(0, 0, 122)));
  EXPECT_EQ(Text(*engine_), "Input Engine Not Initialized");
}

// The fifth device repeats the keyboard type, so four controllers remain and its level stays at
// the 0 it was built with, never having been set.
TEST_F(InputEngineTest, EnumerationKeepsTheFirstDeviceOfEachTypeWithItsLevel) {
  Ready();
  EXPECT_EQ(input_.enumFlags, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(engine_->GetNumControllers(), 4);
  EXPECT_EQ(Index(KIControllerKeyboard), 0);
  EXPECT_EQ(Index(KIControllerMouse), 1);
  EXPECT_EQ(Index(KIControllerJoystick), 2);
  EXPECT_EQ(Index(KIControllerGamepad), 3);
  EXPECT_EQ(keyboard_.level, 6u);
  EXPECT_EQ(mouse_.level, 6u);
  EXPECT_EQ(joystick_.level, 5u);
  EXPECT_EQ(gamepad_.level, 5u);
  EXPECT_EQ(secondKeyboard_.level, 0u);
  // A second call is refused and leaves a text, though the engine is in working order.
  EXPECT_FALSE(engine_->Initialize());
  EXPECT_EQ(Text(*engine_), "Input Engine Already Initialized");
}

TEST_F(InputEngineTest, WithoutTheSingleFlagEveryDeviceIsKept) {
  engine_->SetSingleDevicePerType(false);
  Ready();
  EXPECT_EQ(engine_->GetNumControllers(), 5);
}

TEST_F(InputEngineTest, MissingControllerTypeIsNotFound) {
  input_.devices = {&keyboard_};
  Ready();
  EXPECT_EQ(Index(KIControllerJoystick), -1);
  EXPECT_EQ(Text(*engine_), "Could Not Find Free Controller");
}

// One scripted result for each stage of Initialize, in the order the stages run. Every row fails a
// single stage and leaves the others at DI_OK, so the expected text belongs to that stage alone.
struct InitFailure {
  const char* what;
  HRESULT createInput;
  HRESULT enumerate;
  HRESULT createDevice;
  HRESULT level;
  const char* text;
};

void PrintTo(const InitFailure& c, std::ostream* os) { *os << c.what; }

class InitializeFailureTest : public InputEngineTest, public ::testing::WithParamInterface<InitFailure> {};

TEST_P(InitializeFailureTest, LeavesTheEngineUninitialisedWithTheText) {
  const InitFailure& failure = GetParam();
  createInputResult = failure.createInput;
  input_.enumResult = failure.enumerate;
  input_.createResult = failure.createDevice;
  // The keyboard is enumerated first, which is why the texts of the device stages name it.
  keyboard_.levelResult = failure.level;
  EXPECT_FALSE(engine_->Initialize());
  EXPECT_EQ(Text(*engine_), failure.text);
  EXPECT_FALSE(engine_->IsInitialized());
  EXPECT_EQ(engine_->GetNumControllers(), 0);
  EXPECT_EQ(keyboard_.references, 1u);  // the test's own: a device refused is released
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InitializeFailureTest,
    ::testing::Values(
        InitFailure{"create", DIERR_OLDDIRECTINPUTVERSION, DI_OK, DI_OK, DI_OK, "Failed to create Direct Input object."},
        InitFailure{"enumerate", DI_OK, DIERR_INVALIDPARAM, DI_OK, DI_OK,
                    "Failed to enumerate available Direct Input devices."},
        InitFailure{"device", DI_OK, DI_OK, static_cast<HRESULT>(0x80070005), DI_OK,
                    "Failed to create Direct Input device.\n\nDevice: Keyboard\n\nError Code: Other Application Has "
                    "Priority"},
        InitFailure{"level", DI_OK, DI_OK, DI_OK, DIERR_INVALIDPARAM,
                    "Failed to set Direct Input device cooperative level.\n\nDevice: Keyboard\n\nError Code: Invalid "
                    "Parameters"}),
    test_support::ByPrintedCase());

// The parts are joined by blank lines in the order message, detail, code. An empty detail or a
// code of 0 drops out together with its separator, and a code without a name reads "Unknown
// Error".
TEST(InputErrorText, NamesTheCodesAndLeavesOutWhatIsEmpty) {
  EXPECT_EQ(MakeInputErrorText("M.", 0, ""), "M.");
  EXPECT_EQ(MakeInputErrorText("M.", 0, "D"), "M.\n\nD");
  EXPECT_EQ(MakeInputErrorText("M.", static_cast<HRESULT>(0x80070015), ""), "M.\n\nError Code: Not Initialized");
  EXPECT_EQ(MakeInputErrorText("M.", static_cast<HRESULT>(0x8007001E), "D"), "M.\n\nD\n\nError Code: Unknown Error");
}

// Each call has a single thing wrong, so each text can be tied to its own check.
TEST_F(InputEngineTest, AssignControlChecksActionBindingAndController) {
  Ready();
  EXPECT_FALSE(engine_->AssignControl(9, 0, Binding(0, 0, 122)));
  EXPECT_EQ(Text(*engine_), "Action Not Found");
  EXPECT_FALSE(engine_->AssignControl(0, 0, nullptr));
  EXPECT_EQ(Text(*engine_), "Control Pointer Is NULL");
  // A default-made handler holds no function; the binding itself is valid otherwise.
  EXPECT_FALSE(engine_->AssignControl(0, 0, new KIControlBinding{0, KInputHandler(), 0, 122}));
  EXPECT_EQ(Text(*engine_), "Control's Event Handler Is NULL");
  EXPECT_FALSE(engine_->AssignControl(0, 0, Binding(7, 0, 122)));
  EXPECT_EQ(Text(*engine_), "Controller Not Found");
  EXPECT_EQ(engine_->FindAction(42), -1);
  EXPECT_EQ(Text(*engine_), "Action Not Found");
}

TEST_F(InputEngineTest, AssignmentsBeforeStartTouchNoDevice) {
  Ready();
  EXPECT_TRUE(engine_->AssignControl(0, 0, Binding(0, 0, 122)));
  EXPECT_TRUE(engine_->AssignControl(1, 0, Binding(0, 0, 122)));  // a conflict, removed
  EXPECT_EQ(keyboard_.unacquires + keyboard_.acquires, 0);
  // The later assignment wins: action 0 loses its binding to action 1, which asked for the same
  // code in the same slot.
  EXPECT_EQ(engine_->GetAction(0)->GetNumControls(), 0);
  ASSERT_TRUE(engine_->Start());
  EXPECT_EQ(keyboard_.acquires, 1);
  EXPECT_EQ(mouse_.acquires, 0);  // no binding: never acquired
  ASSERT_EQ(keyboard_.mapped.size(), 1u);
  // The entry carries the id of its action, and the device hands this number back with each event
  // so that dispatch can find the action.
  EXPECT_EQ(keyboard_.mapped[0].uAppData, 1u);
  EXPECT_EQ(keyboard_.mapped[0].dwSemantic, 0x8100042Cu);
  EXPECT_EQ(keyboard_.mapped[0].dwFlags, DIA_APPFIXED);
  EXPECT_STREQ(keyboard_.mapped[0].lptszActionName, "a1");
  EXPECT_EQ(keyboard_.buildFlags, DIDBAM_HWDEFAULTS);
  EXPECT_EQ(keyboard_.bufferSize, 32u);
  EXPECT_FALSE(engine_->Start());
  EXPECT_EQ(Text(*engine_), "Engine Already Running");
}

// A conflict needs the same slot, controller and code; on the joystick the kind must match too, on
// the keyboard it does not count. The last assignment therefore takes code 122 in slot 0 from
// action 0, which keeps only slot 1. Action 2 keeps both of its bindings: one is in slot 1, and
// the other is a button where action 1 has an axis.
TEST_F(InputEngineTest, OnlyTrueConflictsAreRemoved) {
  Ready();
  const int keyboard = Index(KIControllerKeyboard);
  const int joystick = Index(KIControllerJoystick);
  engine_->AssignControl(0, 0, Binding(keyboard, 0, 122));
  engine_->AssignControl(0, 1, Binding(keyboard, 0, 32));
  engine_->AssignControl(1, 0, Binding(joystick, 1, 0));
  engine_->AssignControl(2, 1, Binding(keyboard, 1, 122));  // another slot: kept
  engine_->AssignControl(2, 0, Binding(joystick, 0, 0));    // another kind on a joystick: kept
  engine_->AssignControl(3, 0, Binding(keyboard, 1, 122));  // a keyboard code whatever the kind
  EXPECT_EQ(engine_->GetAction(0)->GetNumControls(), 1);
  EXPECT_EQ(engine_->GetAction(0)->FindControl(0), nullptr);
  EXPECT_EQ(engine_->GetAction(1)->GetNumControls(), 1);
  EXPECT_EQ(engine_->GetAction(2)->GetNumControls(), 2);
}

TEST_F(InputEngineTest, SecondBindingInASlotReplacesTheFirstAndReconfiguresBothDevices) {
  Ready();
  ASSERT_TRUE(engine_->Start());
  engine_->AssignControl(0, 0, Binding(Index(KIControllerKeyboard), 0, 122));
  // The engine is running, so the map reached the keyboard without another Start.
  ASSERT_EQ(keyboard_.mapped.size(), 1u);
  // The slot moves from one device to another, so the old device must lose the entry and the new
  // one gain it; both are mapped again.
  EXPECT_TRUE(engine_->AssignControl(0, 0, Binding(Index(KIControllerMouse), 0, 10)));
  EXPECT_EQ(engine_->GetAction(0)->GetNumControls(), 1);
  EXPECT_EQ(keyboard_.unacquires, 3);  // start, first and second assignment
  EXPECT_EQ(mouse_.mapped.size(), 1u);
  EXPECT_EQ(mouse_.mapped[0].dwSemantic, 0x8200040Cu);
}

TEST_F(InputEngineTest, JoystickGenreButtonsAreForcedAfterTheBuild) {
  Ready();
  const int joystick = Index(KIControllerJoystick);
  // Pairs a binding code with the object id it must end up with. The instance is in the second
  // byte and the button type in the low one, so 0x204 is instance 2.
  const std::pair<int, DWORD> forced[] = {{12, 0x004}, {11, 0x104}, {10, 0x204}, {14, 0x404}};
  for (int slot = 0; slot < 4; ++slot) engine_->AssignControl(0, slot, Binding(joystick, 0, forced[slot].first));
  engine_->AssignControl(1, 0, Binding(joystick, 0, 13));
  ASSERT_TRUE(engine_->Start());
  ASSERT_EQ(joystick_.mapped.size(), 5u);
  // The fake's build writes 0x104 into entry 0, yet 0x004 is expected: the engine has to overwrite
  // the ids after the build and before attaching the map.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(joystick_.mapped[i].dwObjID, forced[i].second) << i;
  EXPECT_EQ(joystick_.mapped[4].dwObjID, DIDFT_MAKEINSTANCE(5) | DIDFT_PSHBUTTON);  // the build's choice
  auto* control = static_cast<KIControlDI*>(engine_->GetAction(0)->GetControl(1));
  // Entry 1 was built as 0x204 and forced to 0x104, so the name shows that it is taken from the
  // forced id.
  EXPECT_STREQ(control->GetControlName(), "Button 1");
}

struct ConfigureFailure {
  // A pointer to member, so that one test body can make any of the device's scripted results fail.
  HRESULT FakeDevice::*result;
  const char* text;
};

void PrintTo(const ConfigureFailure& c, std::ostream* os) { *os << c.text; }

class ConfigureFailureTest : public InputEngineTest, public ::testing::WithParamInterface<ConfigureFailure> {};

TEST_P(ConfigureFailureTest, ReportsTheStepThatFailed) {
  Ready();
  ASSERT_TRUE(engine_->Start());
  // Set only after Start, which must succeed; the assignment on the running engine then goes
  // through build, attach and acquire and stops at the failing one.
  keyboard_.*GetParam().result = DIERR_INVALIDPARAM;
  EXPECT_FALSE(engine_->AssignControl(0, 0, Binding(0, 0, 122)));
  EXPECT_EQ(Text(*engine_), GetParam().text);
  EXPECT_EQ(engine_->GetAction(0)->GetNumControls(), 1);  // the binding stays
}

INSTANTIATE_TEST_SUITE_P(Steps, ConfigureFailureTest,
                         ::testing::Values(ConfigureFailure{&FakeDevice::buildResult, "Failed to build Direct Input action map."},
                                           ConfigureFailure{&FakeDevice::setResult,
                                                            "Failed to attach Direct Input action map to device."},
                                           ConfigureFailure{&FakeDevice::acquireResult,
                                                            "Failed to acquire Direct Input device."}),
                         test_support::ByPrintedCase());

TEST_F(InputEngineTest, UpdateWhileStoppedReadsAndDispatchesNothing) {
  Ready();
  engine_->AssignControl(0, 0, Binding(0, 0, 122));
  ASSERT_TRUE(engine_->Start());
  ASSERT_TRUE(engine_->Stop());
  EXPECT_FALSE(engine_->Stop());
  EXPECT_EQ(Text(*engine_), "Engine Already Stopped");
  keyboard_.Queue(0, 0x80);
  // Taken after Stop, so an equal count later shows that Update did not even poll the device.
  const int reads = keyboard_.reads;
  EXPECT_FALSE(engine_->Update());
  EXPECT_EQ(Text(*engine_), "Input Engine Not Running");
  EXPECT_EQ(keyboard_.reads, reads);
  EXPECT_TRUE(Received().empty());
}

TEST_F(InputEngineTest, ButtonEventsCarryTheActionAndBit7State) {
  Ready();
  engine_->AssignControl(engine_->FindAction(2), 0, Binding(0, 0, 122));
  ASSERT_TRUE(engine_->Start());
  keyboard_.Queue(2, 0x80);
  // 0x7F has every bit below bit 7 set and still counts as a release, so a test for non-zero data
  // would be wrong.
  keyboard_.Queue(2, 0x7F);
  ASSERT_TRUE(engine_->Update());
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_EQ(Received()[0].actionId, 2);
  EXPECT_EQ(Received()[0].reserved, -1);
  EXPECT_EQ(Received()[0].kind, 0);
  EXPECT_EQ(Received()[0].state, 0);
  EXPECT_EQ(Received()[1].state, 1);
}

TEST_F(InputEngineTest, DispatchUsesTheFirstActionWithTheIdAndItsFirstLiveBinding) {
  Ready();
  // This fifth action sits at index 4 but shares id 2 with the one at index 2. Assignments go by
  // index and can tell them apart; events carry only the id and cannot.
  engine_->AddAction(2, "duplicate id");
  engine_->AssignControl(2, 0, Binding(Index(KIControllerJoystick), 1, 0));  // axis, first in slot order
  engine_->AssignControl(2, 1, Binding(0, 0, 122));
  engine_->AssignControl(4, 0, Binding(0, 0, 32));
  ASSERT_TRUE(engine_->Start());
  keyboard_.Queue(2, 500);  // the Z key, delivered as the joystick axis binding says
  ASSERT_TRUE(engine_->Update());
  ASSERT_EQ(Received().size(), 1u);
  // The event came from a key, but the kind is that of slot 0, the axis binding. Its scaling
  // applies as well: 500 / 1000 = 0.5.
  EXPECT_EQ(Received()[0].kind, 1);
  EXPECT_DOUBLE_EQ(Received()[0].value, 0.5);
  keyboard_.Queue(9, 0x80);  // an action nobody registered
  ASSERT_TRUE(engine_->Update());
  EXPECT_EQ(Received().size(), 1u);
}

TEST_F(InputEngineTest, JoystickAxesAreScaledToPlusMinusOne) {
  Ready();
  engine_->AssignControl(1, 0, Binding(Index(KIControllerJoystick), 1, 0));
  ASSERT_TRUE(engine_->Start());
  // The device data is unsigned, so negative movement travels as its two's complement and must be
  // read back as signed.
  joystick_.Queue(1, static_cast<DWORD>(-1000));
  joystick_.Queue(1, 1000);
  ASSERT_TRUE(engine_->Update());
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_DOUBLE_EQ(Received()[0].value, -1.0);
  EXPECT_DOUBLE_EQ(Received()[1].value, 1.0);
}

TEST_F(InputEngineTest, MousePositionsAccumulateAndClampToTheExtent) {
  Ready();
  const int mouse = Index(KIControllerMouse);
  engine_->AssignControl(1, 0, Binding(mouse, 1, 0));
  engine_->AssignControl(2, 0, Binding(mouse, 1, 1));
  engine_->AssignControl(3, 0, Binding(mouse, 1, 2));
  ASSERT_TRUE(engine_->Start());
  for (const int dx : {100, -30, -500, 2000}) mouse_.Queue(1, static_cast<DWORD>(dx));
  mouse_.Queue(2, static_cast<DWORD>(479));
  mouse_.Queue(2, static_cast<DWORD>(5));
  mouse_.Queue(3, static_cast<DWORD>(-120));
  ASSERT_TRUE(engine_->Update());
  std::vector<double> values;
  for (const KIActionEvent& event : Received()) values.push_back(event.value);
  // The first axis adds up from 0: 100, then 70, then -430 held at 0, then 2000 held at 639, one
  // below the extent of 640. The second reaches 479 and stays there, as 484 is too far. The third
  // is not clamped, so -120 comes through.
  EXPECT_EQ(values, (std::vector<double>{100, 70, 0, 639, 479, 479, -120}));
}

TEST_F(InputEngineTest, LostOrNeverAcquiredDevicesAreAcquiredAndReadAgain) {
  Ready();
  engine_->AssignControl(0, 0, Binding(0, 0, 122));
  ASSERT_TRUE(engine_->Start());
  for (const HRESULT lost : {DIERR_INPUTLOST, DIERR_NOTACQUIRED}) {
    Received().clear();
    const int acquires = keyboard_.acquires;
    // One failure and one waiting item: the first read fails, the engine acquires the device and
    // reads again, and the same Update delivers the event.
    keyboard_.readResults = {lost};
    keyboard_.Queue(0, 0x80);
    ASSERT_TRUE(engine_->Update());
    EXPECT_EQ(keyboard_.acquires, acquires + 1);
    EXPECT_EQ(Received().size(), 1u);
  }
  keyboard_.readResults = {DIERR_INPUTLOST, DIERR_INPUTLOST};  // still lost: the step reads nothing
  keyboard_.Queue(0, 0x80);
  Received().clear();
  // The read and its retry both fail, and the item stays queued. Update still returns true, so a
  // device that remains lost is not an error for the caller.
  EXPECT_TRUE(engine_->Update());
  EXPECT_TRUE(Received().empty());
}

TEST_F(InputEngineTest, ControlNamesFollowTheBuiltMapAndClearWhenItGoes) {
  Ready();
  engine_->AssignControl(0, 0, Binding(0, 0, 122));
  auto* control = static_cast<KIControlDI*>(engine_->GetAction(0)->GetControl(0));
  // The name comes from the built map, and none exists before Start.
  EXPECT_EQ(control->GetControlName(), nullptr);
  ASSERT_TRUE(engine_->Start());
  EXPECT_STREQ(control->GetControlName(), "Escape");  // the fake maps entry 0 to object 0x0104
  // The pointer fetched earlier is read again below, which relies on the control object staying in
  // place when its slot gets a new binding.
  engine_->AssignControl(0, 0, Binding(Index(KIControllerMouse), 0, 10));
  EXPECT_STREQ(control->GetControlName(), "Button 1");
}

TEST_F(InputEngineTest, DestructionReleasesEveryDevice) {
  Ready();
  engine_->AssignControl(0, 0, Binding(0, 0, 122));
  ASSERT_TRUE(engine_->Start());
  engine_.reset();
  EXPECT_EQ(keyboard_.references, 1u);  // the test's own
  // The mouse had no binding and was never acquired, yet the engine held a reference from creating
  // it and has to give that back too.
  EXPECT_EQ(mouse_.references, 1u);
  EXPECT_FALSE(keyboard_.acquired);
  // 0 rather than 1, because the engine was given the object's initial reference and not an
  // additional one.
  EXPECT_EQ(input_.references, 0u);
}

}  // namespace
}  // namespace input_test
