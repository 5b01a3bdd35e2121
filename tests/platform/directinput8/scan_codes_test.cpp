// The keys the game binds and the key-name table rely on produce the scan
// codes the rest of the system knows them by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>

#include "platform/directinput8/sdl_scan_codes.h"
#include "tests/support/case_names.h"

namespace platform::dinput {
namespace {

// Checks the translation from SDL scancodes to the scan codes of the input devices, one test per
// key. Each case is checked both ways: the key must give its code, and the code must count as one
// that some key produces. The printed form of a case feeds the name generator, so a failure names
// the key. A separate test covers keys and codes without a counterpart.
struct KeyCase {
  SDL_Scancode key;
  DWORD scanCode;
};

// The key's own name, its punctuation spelt out ("Keypad *" -> "Keypad Multiply").
void PrintTo(const KeyCase& c, std::ostream* os) {
  // Punctuation becomes words because GoogleTest allows only letters, digits and underscores in a
  // parameterized test's name. Without this, keys such as '[' and ']' would have nothing usable to
  // tell them apart.
  static const std::pair<char, const char*> kSpoken[] = {
      {'[', "LeftBracket"}, {']', "RightBracket"}, {';', "Semicolon"}, {'\'', "Apostrophe"}, {'`', "Grave"},
      {'\\', "Backslash"}, {',', "Comma"}, {'.', "Period"}, {'/', "Slash"}, {'=', "Equals"}, {'-', "Minus"},
      {'*', "Multiply"}, {'+', "Plus"}};
  const std::string name = SDL_GetScancodeName(c.key);
  // Applies to the number row alone, as a keypad key's name is longer than one character. SDL's
  // "1" prints as "Digit 1". The cast is needed because isdigit is undefined for negative char
  // values.
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])) != 0) *os << "Digit ";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char ch = name[i];
    const auto* spoken =
        std::find_if(std::begin(kSpoken), std::end(kSpoken), [ch](const auto& p) { return p.first == ch; });
    // Letters, digits and spaces are not in the table and pass through unchanged.
    if (spoken == std::end(kSpoken))
      *os << ch;
    else
      *os << (i == 0 ? "" : " ") << spoken->second;
  }
}

class ScanCodeTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ScanCodeTest, KeyGivesItsScanCode) {
  EXPECT_EQ(ScanCodeOfSdl(GetParam().key), GetParam().scanCode);
  // The reverse check keeps the set of produced codes in step with the translation.
  EXPECT_TRUE(IsProducedScanCode(GetParam().scanCode));
}

// Several keys that share a legend with another differ from it by 0x80: Return is 0x1C and keypad
// Enter 0x9C, left Ctrl 0x1D and right Ctrl 0x9D. Right Shift breaks the pattern with its own
// code, 0x36. Printed names have to stay distinct, because GoogleTest rejects duplicate test names
// in a suite.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScanCodeTest,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_ESCAPE, 0x01}, KeyCase{SDL_SCANCODE_1, 0x02}, KeyCase{SDL_SCANCODE_0, 0x0B},
        KeyCase{SDL_SCANCODE_MINUS, 0x0C}, KeyCase{SDL_SCANCODE_EQUALS, 0x0D},
        KeyCase{SDL_SCANCODE_BACKSPACE, 0x0E}, KeyCase{SDL_SCANCODE_TAB, 0x0F}, KeyCase{SDL_SCANCODE_Q, 0x10},
        KeyCase{SDL_SCANCODE_W, 0x11}, KeyCase{SDL_SCANCODE_P, 0x19}, KeyCase{SDL_SCANCODE_LEFTBRACKET, 0x1A},
        KeyCase{SDL_SCANCODE_RIGHTBRACKET, 0x1B}, KeyCase{SDL_SCANCODE_RETURN, 0x1C},
        KeyCase{SDL_SCANCODE_LCTRL, 0x1D}, KeyCase{SDL_SCANCODE_A, 0x1E}, KeyCase{SDL_SCANCODE_L, 0x26},
        KeyCase{SDL_SCANCODE_SEMICOLON, 0x27}, KeyCase{SDL_SCANCODE_APOSTROPHE, 0x28},
        KeyCase{SDL_SCANCODE_GRAVE, 0x29}, KeyCase{SDL_SCANCODE_LSHIFT, 0x2A},
        KeyCase{SDL_SCANCODE_BACKSLASH, 0x2B}, KeyCase{SDL_SCANCODE_Z, 0x2C}, KeyCase{SDL_SCANCODE_M, 0x32},
        KeyCase{SDL_SCANCODE_COMMA, 0x33}, KeyCase{SDL_SCANCODE_PERIOD, 0x34}, KeyCase{SDL_SCANCODE_SLASH, 0x35},
        KeyCase{SDL_SCANCODE_RSHIFT, 0x36}, KeyCase{SDL_SCANCODE_KP_MULTIPLY, 0x37},
        KeyCase{SDL_SCANCODE_LALT, 0x38}, KeyCase{SDL_SCANCODE_SPACE, 0x39}, KeyCase{SDL_SCANCODE_CAPSLOCK, 0x3A},
        KeyCase{SDL_SCANCODE_F1, 0x3B}, KeyCase{SDL_SCANCODE_F10, 0x44}, KeyCase{SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
        KeyCase{SDL_SCANCODE_SCROLLLOCK, 0x46}, KeyCase{SDL_SCANCODE_KP_7, 0x47}, KeyCase{SDL_SCANCODE_KP_9, 0x49},
        KeyCase{SDL_SCANCODE_KP_MINUS, 0x4A}, KeyCase{SDL_SCANCODE_KP_4, 0x4B}, KeyCase{SDL_SCANCODE_KP_6, 0x4D},
        KeyCase{SDL_SCANCODE_KP_PLUS, 0x4E}, KeyCase{SDL_SCANCODE_KP_1, 0x4F}, KeyCase{SDL_SCANCODE_KP_3, 0x51},
        KeyCase{SDL_SCANCODE_KP_0, 0x52}, KeyCase{SDL_SCANCODE_KP_PERIOD, 0x53}, KeyCase{SDL_SCANCODE_F11, 0x57},
        KeyCase{SDL_SCANCODE_F12, 0x58}, KeyCase{SDL_SCANCODE_KP_ENTER, 0x9C}, KeyCase{SDL_SCANCODE_RCTRL, 0x9D},
        KeyCase{SDL_SCANCODE_KP_DIVIDE, 0xB5}, KeyCase{SDL_SCANCODE_PRINTSCREEN, 0xB7},
        KeyCase{SDL_SCANCODE_RALT, 0xB8}, KeyCase{SDL_SCANCODE_PAUSE, 0xC5}, KeyCase{SDL_SCANCODE_HOME, 0xC7},
        KeyCase{SDL_SCANCODE_UP, 0xC8}, KeyCase{SDL_SCANCODE_PAGEUP, 0xC9}, KeyCase{SDL_SCANCODE_LEFT, 0xCB},
        KeyCase{SDL_SCANCODE_RIGHT, 0xCD}, KeyCase{SDL_SCANCODE_END, 0xCF}, KeyCase{SDL_SCANCODE_DOWN, 0xD0},
        KeyCase{SDL_SCANCODE_PAGEDOWN, 0xD1}, KeyCase{SDL_SCANCODE_INSERT, 0xD2},
        KeyCase{SDL_SCANCODE_DELETE, 0xD3}, KeyCase{SDL_SCANCODE_LGUI, 0xDB}, KeyCase{SDL_SCANCODE_RGUI, 0xDC},
        KeyCase{SDL_SCANCODE_APPLICATION, 0xDD}),
    test_support::ByPrintedCase());

TEST(ScanCodes, KeysWithoutScanCodeGiveZero) {
  EXPECT_EQ(ScanCodeOfSdl(SDL_SCANCODE_UNKNOWN), 0u);
  EXPECT_EQ(ScanCodeOfSdl(SDL_SCANCODE_AC_BOOKMARKS), 0u);
  // Zero means that a key has no code, so it must never count as a produced one.
  EXPECT_FALSE(IsProducedScanCode(0));
  // A gap in the codes: the cases above go from 0x53 to 0x57, and no key may claim 0x54.
  EXPECT_FALSE(IsProducedScanCode(0x54));
}

}  // namespace
}  // namespace platform::dinput
