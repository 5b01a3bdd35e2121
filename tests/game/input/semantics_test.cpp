// Control codes as semantics and device objects as names.
#include <gtest/gtest.h>

#include <ios>
#include <ostream>
#include <string>

#include "game/input/KInputSemantics.h"
#include "game/input/KInputTypes.h"
#include "tests/support/case_names.h"

namespace {

// Checks three input lookups against fixed expectations: controller type, genre and control code
// to a semantic, key code to scan code, and device object id to display name. The first and last
// run as parameterised suites, where each table row is one test and a PrintTo overload renders it
// with the help of ControllerName; the key codes run in plain loops. A controller type outside the
// four known ones prints as its number, so a row such as type 7 stays readable.
std::string ControllerName(int controllerType) {
  switch (controllerType) {
    case KIControllerKeyboard: return "keyboard";
    case KIControllerMouse: return "mouse";
    case KIControllerJoystick: return "joystick";
    case KIControllerGamepad: return "gamepad";
    default: return "controller type " + std::to_string(controllerType);
  }
}

struct SemanticCase {
  int controllerType;
  DWORD genre;
  int code;
  // 0 is the expected value for a control that has no semantic.
  DWORD semantic;
};

void PrintTo(const SemanticCase& c, std::ostream* os) {
  *os << ControllerName(c.controllerType) << " code " << c.code;
  // Joystick codes 1 and 12 stand in the table under two genres and would print alike without
  // this. std::hex stays set on the stream, so the decimal code has to be written before it.
  if (c.genre != kInputGenre) *os << " in genre 0x" << std::hex << std::uppercase << c.genre;
}

class SemanticTest : public ::testing::TestWithParam<SemanticCase> {};

TEST_P(SemanticTest, CodeBecomesSemantic) {
  const SemanticCase& c = GetParam();
  EXPECT_EQ(SemanticFor(c.controllerType, c.genre, c.code), c.semantic);
}

constexpr DWORD kGenre = kInputGenre;

// The genre matters for some joystick codes and not for others: code 12 gives 0x22000401 under
// kInputGenre but 0 under 0x23000000, while code 1 gives 0xFF014201 under both. The gamepad rows
// expect 0 for codes that do have a semantic on the joystick.
INSTANTIATE_TEST_SUITE_P(
    GameControls, SemanticTest,
    ::testing::Values(
        SemanticCase{KIControllerKeyboard, kGenre, 122, 0x8100042C}, SemanticCase{KIControllerKeyboard, kGenre, 32, 0x81000439},
        SemanticCase{KIControllerKeyboard, kGenre, 27, 0x81000401}, SemanticCase{KIControllerKeyboard, kGenre, 1018, 0x810004B7},
        SemanticCase{KIControllerKeyboard, kGenre, 119, 0x81000411}, SemanticCase{KIControllerKeyboard, kGenre, 1048, 0x810004CB},
        SemanticCase{KIControllerKeyboard, kGenre, 1049, 0x810004CD}, SemanticCase{KIControllerKeyboard, kGenre, 1050, 0x810004C8},
        SemanticCase{KIControllerKeyboard, kGenre, 1051, 0x810004D0}, SemanticCase{KIControllerKeyboard, kGenre, 1026, 0x81000438},
        SemanticCase{KIControllerKeyboard, kGenre, 1027, 0x810004B8}, SemanticCase{KIControllerKeyboard, kGenre, 13, 0x8100041C},
        SemanticCase{KIControllerKeyboard, kGenre, 1020, 0x810004C5}, SemanticCase{KIControllerKeyboard, kGenre, 200, 0},
        SemanticCase{KIControllerKeyboard, kGenre, 65, 0},  // upper case is not a code
        SemanticCase{KIControllerJoystick, kGenre, 0, 0xFF00C201}, SemanticCase{KIControllerJoystick, kGenre, 1, 0xFF014201},
        SemanticCase{KIControllerJoystick, kGenre, 2, 0xFF01C201}, SemanticCase{KIControllerJoystick, kGenre, 10, 0x22000402},
        SemanticCase{KIControllerJoystick, kGenre, 11, 0x22004406}, SemanticCase{KIControllerJoystick, kGenre, 12, 0x22000401},
        SemanticCase{KIControllerJoystick, kGenre, 13, 0x22000403}, SemanticCase{KIControllerJoystick, kGenre, 14, 0x22000404},
        SemanticCase{KIControllerJoystick, 0x23000000, 12, 0}, SemanticCase{KIControllerJoystick, 0x23000000, 1, 0xFF014201},
        SemanticCase{KIControllerJoystick, kGenre, 3, 0}, SemanticCase{KIControllerGamepad, kGenre, 0, 0},
        SemanticCase{KIControllerGamepad, kGenre, 12, 0}, SemanticCase{KIControllerMouse, kGenre, 0, 0x82000300},
        SemanticCase{KIControllerMouse, kGenre, 1, 0x82000304}, SemanticCase{KIControllerMouse, kGenre, 2, 0x82000308},
        SemanticCase{KIControllerMouse, kGenre, 10, 0x8200040C}, SemanticCase{KIControllerMouse, kGenre, 11, 0x8200040E},
        SemanticCase{KIControllerMouse, kGenre, 12, 0x8200040D}, SemanticCase{KIControllerMouse, kGenre, 13, 0},
        SemanticCase{7, kGenre, 0, 0}),
    test_support::ByPrintedCase());

TEST(KeyCodes, EveryLetterAndDigitHasAScanCode) {
  // A failed EXPECT does not stop the loop, so the streamed code is what tells which key has no
  // scan code.
  for (int code = 'a'; code <= 'z'; ++code) EXPECT_NE(ScanCodeForKeyCode(code), 0u) << code;
  for (int code = '0'; code <= '9'; ++code) EXPECT_NE(ScanCodeForKeyCode(code), 0u) << code;
  for (int code = 1000; code <= 1051; ++code) EXPECT_NE(ScanCodeForKeyCode(code), 0u) << code;
  EXPECT_EQ(ScanCodeForKeyCode('a'), 0x1Eu);
  // Scan codes follow the number row and not the digit's value: '1' is 0x02, but '0' comes after
  // '9' and is 0x0B, so code - '0' + 1 would be wrong for '0'.
  EXPECT_EQ(ScanCodeForKeyCode('1'), 0x02u);
  EXPECT_EQ(ScanCodeForKeyCode('0'), 0x0Bu);
  // 1052 is one past the last named key; an unknown code answers 0.
  EXPECT_EQ(ScanCodeForKeyCode(1052), 0u);
}

struct NameCase {
  // The low byte tells the kind of object and the next byte its index: 0x0502 is kind 0x02, index
  // 5.
  DWORD objectId;
  int controllerType;
  const char* name;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << ControllerName(c.controllerType) << " object 0x" << std::hex << std::uppercase << c.objectId;
}

class ControlNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ControlNameTest, ObjectIsNamed) {
  // The std::string makes this a comparison of texts; two char pointers would be compared by
  // address.
  EXPECT_EQ(std::string(ControlNameFor(GetParam().objectId, GetParam().controllerType)), GetParam().name);
}

// Low bytes 0x01 to 0x03 name an axis and 0x04 or 0x0C a button, while 0x00, 0x05, 0x08 and 0x0D
// are unrecognized. An index too high keeps its kind, so 0x0603 is "Unknown Axis" and 0x0904
// "Unknown Button". On the keyboard the index is the scan code: 0x1E04 is "A", and 0x1E is what
// 'a' maps to above.
INSTANTIATE_TEST_SUITE_P(
    Objects, ControlNameTest,
    ::testing::Values(NameCase{0x1E04, KIControllerKeyboard, "A"}, NameCase{0x2C0C, KIControllerKeyboard, "Z"},
                      NameCase{0x3904, KIControllerKeyboard, "Unrecognized Control Type"},
                      NameCase{0x0104, KIControllerKeyboard, "Escape"}, NameCase{0x1A04, KIControllerKeyboard, "{"},
                      NameCase{0x2B04, KIControllerKeyboard, "\\"}, NameCase{0x9104, KIControllerKeyboard, "@"},
                      NameCase{0xB504, KIControllerKeyboard, "NumPad '/'"},
                      NameCase{0xCB04, KIControllerKeyboard, "Left Arrow"},
                      NameCase{0xC804, KIControllerKeyboard, "Unrecognized Control Type"},
                      NameCase{0x0001, KIControllerMouse, "Axis 0"}, NameCase{0x0502, KIControllerJoystick, "Axis 5"},
                      NameCase{0x0603, KIControllerMouse, "Unknown Axis"},
                      NameCase{0x0004, KIControllerJoystick, "Button 0"}, NameCase{0x080C, KIControllerMouse, "Button 8"},
                      NameCase{0x0904, KIControllerGamepad, "Unknown Button"},
                      NameCase{0x0004, 9, "Unrecognized Control Type"},
                      NameCase{0x0000, KIControllerJoystick, "Unrecognized Control Type"},
                      NameCase{0x0005, KIControllerJoystick, "Unrecognized Control Type"},
                      NameCase{0x0008, KIControllerJoystick, "Unrecognized Control Type"},
                      NameCase{0x000D, KIControllerJoystick, "Unrecognized Control Type"}),
    test_support::ByPrintedCase());

}  // namespace
