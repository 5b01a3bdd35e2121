// The objects the hardware defaults choose for semantics, object ids a
// caller may write, and the dead zone and scaling of absolute axes.
#include <gtest/gtest.h>

#include <ios>
#include <ostream>

#include "platform/directinput8/device_objects.h"
#include "platform/directinput8/dinput8.h"
#include "tests/support/case_names.h"

namespace platform::dinput {
namespace {

// Joystick button semantics belong to this genre when they share its top byte: 0x22000401 does,
// 0x23000401 does not and gets no default.
constexpr DWORD kGenre = 0x22000000;

// An object id holds the instance from bit 8 up and the type in the low byte, so Button(3) is
// 0x304. The tests further down write some ids in that raw form.
DWORD Button(DWORD instance) { return DIDFT_MAKEINSTANCE(instance) | DIDFT_PSHBUTTON; }
DWORD RelAxis(DWORD instance) { return DIDFT_MAKEINSTANCE(instance) | DIDFT_RELAXIS; }
DWORD AbsAxis(DWORD instance) { return DIDFT_MAKEINSTANCE(instance) | DIDFT_ABSAXIS; }

// object is empty where the device must offer no default for the semantic.
struct DefaultCase {
  SourceKind kind;
  DWORD semantic;
  std::optional<DWORD> object;
};

void PrintTo(const DefaultCase& c, std::ostream* os) {
  // Indexed by the enum's value, so the order must follow SourceKind. The kind is printed along
  // with the semantic because 0x82000300 and 0x8100042C each appear for both keyboard and mouse.
  static const char* const kKinds[] = {"keyboard", "mouse", "joystick"};
  *os << kKinds[static_cast<int>(c.kind)] << " semantic 0x" << std::hex << std::uppercase << c.semantic;
}

class HardwareDefaultTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(HardwareDefaultTest, SemanticMapsToObject) {
  // The numbers are axes, then buttons: three axes for a mouse, four for the others, and buttons 0
  // to 4. A keyboard's keys do not depend on them, as Button(0x2C) is found all the same. Nothing
  // is taken yet, hence the empty list.
  const DeviceObjects objects(GetParam().kind, GetParam().kind == SourceKind::kMouse ? 3 : 4, 5);
  EXPECT_EQ(objects.DefaultFor(GetParam().semantic, kGenre, {}), GetParam().object);
}

// For keys the low byte of the semantic is the instance, if the keyboard has such a key. For
// buttons of the genre it counts from 1: 0x22000403 gives button 2 and 0x22004405 button 4.
// 0x22004406 would be button 5, which a five-button device lacks, so the first free one, button 0,
// is chosen. A semantic meant for another kind of device gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Semantics, HardwareDefaultTest,
    ::testing::Values(DefaultCase{SourceKind::kKeyboard, 0x8100042C, Button(0x2C)},
                      DefaultCase{SourceKind::kKeyboard, 0x810004B7, Button(0xB7)},
                      DefaultCase{SourceKind::kKeyboard, 0x81000454, std::nullopt},  // no such key
                      DefaultCase{SourceKind::kKeyboard, 0x82000300, std::nullopt},
                      DefaultCase{SourceKind::kMouse, 0x82000300, RelAxis(0)},
                      DefaultCase{SourceKind::kMouse, 0x82000304, RelAxis(1)},
                      DefaultCase{SourceKind::kMouse, 0x82000308, RelAxis(2)},
                      DefaultCase{SourceKind::kMouse, 0x8200040C, Button(0)},
                      DefaultCase{SourceKind::kMouse, 0x8200040D, Button(1)},
                      DefaultCase{SourceKind::kMouse, 0x8200040E, Button(2)},
                      DefaultCase{SourceKind::kMouse, 0x8100042C, std::nullopt},
                      DefaultCase{SourceKind::kJoystick, 0xFF00C201, AbsAxis(0)},
                      DefaultCase{SourceKind::kJoystick, 0xFF014201, AbsAxis(1)},
                      DefaultCase{SourceKind::kJoystick, 0xFF01C201, AbsAxis(2)},
                      DefaultCase{SourceKind::kJoystick, 0x22000401, Button(0)},
                      DefaultCase{SourceKind::kJoystick, 0x22000403, Button(2)},
                      DefaultCase{SourceKind::kJoystick, 0x22004405, Button(4)},
                      DefaultCase{SourceKind::kJoystick, 0x22004406, Button(0)},  // no button 5
                      DefaultCase{SourceKind::kJoystick, 0x23000401, std::nullopt},  // another genre
                      DefaultCase{SourceKind::kJoystick, 0, std::nullopt}),
    test_support::ByPrintedCase());

// Keys and axes have no substitute. When the one object they map to is taken or absent the result
// is empty, even though axis 1 is still free here.
TEST(HardwareDefaults, TakenObjectsAreNotChosenTwice) {
  const DeviceObjects keyboard(SourceKind::kKeyboard, 0, 0);
  EXPECT_EQ(keyboard.DefaultFor(0x8100042C, kGenre, {Button(0x2C)}), std::nullopt);
  const DeviceObjects joystick(SourceKind::kJoystick, 2, 2);
  EXPECT_EQ(joystick.DefaultFor(0xFF00C201, kGenre, {AbsAxis(0)}), std::nullopt);
  EXPECT_EQ(joystick.DefaultFor(0xFF01C201, kGenre, {}), std::nullopt);  // no z axis
}

// Three buttons, 0 to 2. 0x22000404 asks for button 3, which is absent, and 0 is taken, so 1 is
// chosen. 0x22000402 asks for button 1, which is taken, and the search starts from 0 again, not
// from the next one up. With all three taken there is no default.
TEST(HardwareDefaults, GenreButtonFallsBackToTheFirstFreeButton) {
  const DeviceObjects joystick(SourceKind::kJoystick, 2, 3);
  EXPECT_EQ(joystick.DefaultFor(0x22000404, kGenre, {Button(0)}), Button(1));
  EXPECT_EQ(joystick.DefaultFor(0x22000402, kGenre, {Button(1)}), Button(0));
  EXPECT_EQ(joystick.DefaultFor(0x22000401, kGenre, {Button(0), Button(1), Button(2)}), std::nullopt);
}

// DIDFT_BUTTON and DIDFT_AXIS each combine two type bits. Canonical accepts such an id and returns
// it with the single type the device really has: a relative axis for the mouse, an absolute one
// for the joystick. The instance must exist, so Button(5) fails on a mouse with buttons 0 to 4 and
// RelAxis(3) on one with axes 0 to 2.
TEST(DeviceObjectIds, AnyButtonOrAxisTypeNamesTheDevicesObject) {
  const DeviceObjects mouse(SourceKind::kMouse, 3, 5);
  EXPECT_EQ(mouse.Canonical(DIDFT_MAKEINSTANCE(1) | DIDFT_BUTTON), Button(1));
  EXPECT_EQ(mouse.Canonical(DIDFT_MAKEINSTANCE(2) | DIDFT_AXIS), RelAxis(2));
  EXPECT_EQ(mouse.Canonical(Button(5)), std::nullopt);
  EXPECT_EQ(mouse.Canonical(RelAxis(3)), std::nullopt);
  const DeviceObjects joystick(SourceKind::kJoystick, 2, 4);
  EXPECT_EQ(joystick.Canonical(DIDFT_MAKEINSTANCE(1) | DIDFT_AXIS), AbsAxis(1));
  EXPECT_EQ(joystick.Canonical(0x404), std::nullopt);  // it has buttons 0-3
  EXPECT_EQ(joystick.Canonical(0x304), Button(3));
  EXPECT_EQ(joystick.Canonical(0x10), std::nullopt);  // a point-of-view hat
  const DeviceObjects keyboard(SourceKind::kKeyboard, 0, 0);
  EXPECT_EQ(keyboard.Canonical(DIDFT_MAKEINSTANCE(0x2C) | DIDFT_BUTTON), Button(0x2C));
  EXPECT_EQ(keyboard.Canonical(Button(0x54)), std::nullopt);
}

// A raw stick position and the value it must take on a range of -1000 to 1000.
struct AxisCase {
  int raw;
  LONG position;
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << "raw " << c.raw; }

class AxisPositionTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisPositionTest, RawPositionScalesOntoTheRange) {
  EXPECT_EQ(AxisPosition(GetParam().raw, -1000, 1000), GetParam().position);
}

// Raw values up to 8191 either way fall in the dead zone and give 0. Outside it the scale still
// runs from the centre, not from the zone's edge, so the result jumps from 0 to 250 at 8192, a
// quarter of the travel, and 16384 gives 500. Both ends reach the limits exactly, although the raw
// range has one more step below zero than above.
INSTANTIATE_TEST_SUITE_P(Positions, AxisPositionTest,
                         ::testing::Values(AxisCase{0, 0}, AxisCase{8191, 0}, AxisCase{-8191, 0},
                                           AxisCase{8192, 250}, AxisCase{-8192, -250},
                                           AxisCase{32767, 1000}, AxisCase{-32768, -1000},
                                           AxisCase{16384, 500}),
                         test_support::ByPrintedCase());

// With a range from 0 to 65535 the dead zone must rest at the middle, not at 0. The expected value
// comes from AxisCentre because the exact middle, 32767.5, is not a whole number.
TEST(AxisPositions, AnAsymmetricRangeKeepsItsCentreInsideTheDeadZone) {
  EXPECT_EQ(AxisPosition(100, 0, 65535), AxisCentre(0, 65535));
  EXPECT_EQ(AxisPosition(32767, 0, 65535), 65535);
  EXPECT_EQ(AxisPosition(-32768, 0, 65535), 0);
}

}  // namespace
}  // namespace platform::dinput
