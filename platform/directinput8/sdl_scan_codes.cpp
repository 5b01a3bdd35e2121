// The table of SDL keys and their scan codes.
#include "platform/directinput8/sdl_scan_codes.h"

#include <algorithm>
#include <array>

namespace platform::dinput {
namespace {

// Translates between SDL's physical keys and keyboard scan codes through one constant table of
// pairs. ScanCodeOfSdl searches it by key, and IsProducedScanCode searches the same rows by scan
// code, so a row added or removed changes both answers together. Nothing is modified at run time,
// so there is no order of calls to keep. Zero stands for no scan code and must not be used in a
// row.
struct KeyScanCode {
  SDL_Scancode key;
  DWORD scanCode;
};

// The array's size is deduced from the rows, so a key can be added without changing a count. Each
// SDL key appears once, but a scan code may repeat: BACKSLASH and NONUSHASH both give 0x2B, which
// means a scan code cannot always be traced back to a single key. Keys that share a base code with
// another key are told apart by adding 0x80: LCTRL is 0x1D and RCTRL 0x9D, RETURN is 0x1C and
// KP_ENTER 0x9C, KP_7 is 0x47 and HOME 0xC7. The rows run in ascending scan code, though the
// searches do not depend on it.
constexpr std::array kKeys = {
    KeyScanCode{SDL_SCANCODE_ESCAPE, 0x01},       KeyScanCode{SDL_SCANCODE_1, 0x02},
    KeyScanCode{SDL_SCANCODE_2, 0x03},            KeyScanCode{SDL_SCANCODE_3, 0x04},
    KeyScanCode{SDL_SCANCODE_4, 0x05},            KeyScanCode{SDL_SCANCODE_5, 0x06},
    KeyScanCode{SDL_SCANCODE_6, 0x07},            KeyScanCode{SDL_SCANCODE_7, 0x08},
    KeyScanCode{SDL_SCANCODE_8, 0x09},            KeyScanCode{SDL_SCANCODE_9, 0x0A},
    KeyScanCode{SDL_SCANCODE_0, 0x0B},            KeyScanCode{SDL_SCANCODE_MINUS, 0x0C},
    KeyScanCode{SDL_SCANCODE_EQUALS, 0x0D},       KeyScanCode{SDL_SCANCODE_BACKSPACE, 0x0E},
    KeyScanCode{SDL_SCANCODE_TAB, 0x0F},          KeyScanCode{SDL_SCANCODE_Q, 0x10},
    KeyScanCode{SDL_SCANCODE_W, 0x11},            KeyScanCode{SDL_SCANCODE_E, 0x12},
    KeyScanCode{SDL_SCANCODE_R, 0x13},            KeyScanCode{SDL_SCANCODE_T, 0x14},
    KeyScanCode{SDL_SCANCODE_Y, 0x15},            KeyScanCode{SDL_SCANCODE_U, 0x16},
    KeyScanCode{SDL_SCANCODE_I, 0x17},            KeyScanCode{SDL_SCANCODE_O, 0x18},
    KeyScanCode{SDL_SCANCODE_P, 0x19},            KeyScanCode{SDL_SCANCODE_LEFTBRACKET, 0x1A},
    KeyScanCode{SDL_SCANCODE_RIGHTBRACKET, 0x1B}, KeyScanCode{SDL_SCANCODE_RETURN, 0x1C},
    KeyScanCode{SDL_SCANCODE_LCTRL, 0x1D},        KeyScanCode{SDL_SCANCODE_A, 0x1E},
    KeyScanCode{SDL_SCANCODE_S, 0x1F},            KeyScanCode{SDL_SCANCODE_D, 0x20},
    KeyScanCode{SDL_SCANCODE_F, 0x21},            KeyScanCode{SDL_SCANCODE_G, 0x22},
    KeyScanCode{SDL_SCANCODE_H, 0x23},            KeyScanCode{SDL_SCANCODE_J, 0x24},
    KeyScanCode{SDL_SCANCODE_K, 0x25},            KeyScanCode{SDL_SCANCODE_L, 0x26},
    KeyScanCode{SDL_SCANCODE_SEMICOLON, 0x27},    KeyScanCode{SDL_SCANCODE_APOSTROPHE, 0x28},
    KeyScanCode{SDL_SCANCODE_GRAVE, 0x29},        KeyScanCode{SDL_SCANCODE_LSHIFT, 0x2A},
    KeyScanCode{SDL_SCANCODE_BACKSLASH, 0x2B},    KeyScanCode{SDL_SCANCODE_NONUSHASH, 0x2B},
    KeyScanCode{SDL_SCANCODE_Z, 0x2C},            KeyScanCode{SDL_SCANCODE_X, 0x2D},
    KeyScanCode{SDL_SCANCODE_C, 0x2E},            KeyScanCode{SDL_SCANCODE_V, 0x2F},
    KeyScanCode{SDL_SCANCODE_B, 0x30},            KeyScanCode{SDL_SCANCODE_N, 0x31},
    KeyScanCode{SDL_SCANCODE_M, 0x32},            KeyScanCode{SDL_SCANCODE_COMMA, 0x33},
    KeyScanCode{SDL_SCANCODE_PERIOD, 0x34},       KeyScanCode{SDL_SCANCODE_SLASH, 0x35},
    KeyScanCode{SDL_SCANCODE_RSHIFT, 0x36},       KeyScanCode{SDL_SCANCODE_KP_MULTIPLY, 0x37},
    KeyScanCode{SDL_SCANCODE_LALT, 0x38},         KeyScanCode{SDL_SCANCODE_SPACE, 0x39},
    KeyScanCode{SDL_SCANCODE_CAPSLOCK, 0x3A},     KeyScanCode{SDL_SCANCODE_F1, 0x3B},
    KeyScanCode{SDL_SCANCODE_F2, 0x3C},           KeyScanCode{SDL_SCANCODE_F3, 0x3D},
    KeyScanCode{SDL_SCANCODE_F4, 0x3E},           KeyScanCode{SDL_SCANCODE_F5, 0x3F},
    KeyScanCode{SDL_SCANCODE_F6, 0x40},           KeyScanCode{SDL_SCANCODE_F7, 0x41},
    KeyScanCode{SDL_SCANCODE_F8, 0x42},           KeyScanCode{SDL_SCANCODE_F9, 0x43},
    KeyScanCode{SDL_SCANCODE_F10, 0x44},          KeyScanCode{SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    KeyScanCode{SDL_SCANCODE_SCROLLLOCK, 0x46},   KeyScanCode{SDL_SCANCODE_KP_7, 0x47},
    KeyScanCode{SDL_SCANCODE_KP_8, 0x48},         KeyScanCode{SDL_SCANCODE_KP_9, 0x49},
    KeyScanCode{SDL_SCANCODE_KP_MINUS, 0x4A},     KeyScanCode{SDL_SCANCODE_KP_4, 0x4B},
    KeyScanCode{SDL_SCANCODE_KP_5, 0x4C},         KeyScanCode{SDL_SCANCODE_KP_6, 0x4D},
    KeyScanCode{SDL_SCANCODE_KP_PLUS, 0x4E},      KeyScanCode{SDL_SCANCODE_KP_1, 0x4F},
    KeyScanCode{SDL_SCANCODE_KP_2, 0x50},         KeyScanCode{SDL_SCANCODE_KP_3, 0x51},
    KeyScanCode{SDL_SCANCODE_KP_0, 0x52},         KeyScanCode{SDL_SCANCODE_KP_PERIOD, 0x53},
    KeyScanCode{SDL_SCANCODE_NONUSBACKSLASH, 0x56}, KeyScanCode{SDL_SCANCODE_F11, 0x57},
    KeyScanCode{SDL_SCANCODE_F12, 0x58},          KeyScanCode{SDL_SCANCODE_F13, 0x64},
    KeyScanCode{SDL_SCANCODE_F14, 0x65},          KeyScanCode{SDL_SCANCODE_F15, 0x66},
    KeyScanCode{SDL_SCANCODE_KP_EQUALS, 0x8D},    KeyScanCode{SDL_SCANCODE_KP_ENTER, 0x9C},
    KeyScanCode{SDL_SCANCODE_RCTRL, 0x9D},        KeyScanCode{SDL_SCANCODE_MUTE, 0xA0},
    KeyScanCode{SDL_SCANCODE_VOLUMEDOWN, 0xAE},   KeyScanCode{SDL_SCANCODE_VOLUMEUP, 0xB0},
    KeyScanCode{SDL_SCANCODE_KP_COMMA, 0xB3},     KeyScanCode{SDL_SCANCODE_KP_DIVIDE, 0xB5},
    KeyScanCode{SDL_SCANCODE_PRINTSCREEN, 0xB7},  KeyScanCode{SDL_SCANCODE_RALT, 0xB8},
    KeyScanCode{SDL_SCANCODE_PAUSE, 0xC5},        KeyScanCode{SDL_SCANCODE_HOME, 0xC7},
    KeyScanCode{SDL_SCANCODE_UP, 0xC8},           KeyScanCode{SDL_SCANCODE_PAGEUP, 0xC9},
    KeyScanCode{SDL_SCANCODE_LEFT, 0xCB},         KeyScanCode{SDL_SCANCODE_RIGHT, 0xCD},
    KeyScanCode{SDL_SCANCODE_END, 0xCF},          KeyScanCode{SDL_SCANCODE_DOWN, 0xD0},
    KeyScanCode{SDL_SCANCODE_PAGEDOWN, 0xD1},     KeyScanCode{SDL_SCANCODE_INSERT, 0xD2},
    KeyScanCode{SDL_SCANCODE_DELETE, 0xD3},       KeyScanCode{SDL_SCANCODE_LGUI, 0xDB},
    KeyScanCode{SDL_SCANCODE_RGUI, 0xDC},         KeyScanCode{SDL_SCANCODE_APPLICATION, 0xDD},
    KeyScanCode{SDL_SCANCODE_POWER, 0xDE},        KeyScanCode{SDL_SCANCODE_SLEEP, 0xDF},
};

}  // namespace

// Looks the key up with a linear search over the key field, as the rows are not sorted by SDL key.
// SDL_SCANCODE_UP, for example, gives 0xC8. Since each key has one row, the first match is the
// only one.
DWORD ScanCodeOfSdl(SDL_Scancode key) {
  const auto found = std::ranges::find(kKeys, key, &KeyScanCode::key);
  // The end check must come before the dereference: a key with no row, such as
  // SDL_SCANCODE_UNKNOWN, leaves found at the end and yields 0.
  return found != kKeys.end() ? found->scanCode : 0;
}

// Searches the other column of the table and stops at the first match, which is enough for 0x2B
// with its two keys. 0x54 lies in a gap between rows and gives false.
bool IsProducedScanCode(DWORD scanCode) {
  // Zero is refused before the search because it is the answer for an unmapped key, so it stays
  // unproduced whatever the table holds.
  return scanCode != 0 && std::ranges::find(kKeys, scanCode, &KeyScanCode::scanCode) != kKeys.end();
}

}  // namespace platform::dinput
