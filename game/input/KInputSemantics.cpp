// The semantic and key-name tables.
#include "game/input/KInputSemantics.h"

#include <algorithm>
#include <array>

#include "game/input/KInputTypes.h"

namespace {

// Added to a scan code to form a keyboard semantic: code 97 has scan code 0x1E, which gives
// 0x8100041E.
constexpr DWORD kKeyboardBase = 0x81000400;

struct CodeScan {
  int code;
  DWORD scanCode;
};

// Searched from the front, so the order of rows does not matter, but a code must appear only once,
// as a second row would never be reached. No row may have scan code 0, because 0 is the answer for
// an unknown code. Capital letters (65-90) have no rows; letters are bound by their lower-case
// codes.
constexpr std::array kKeyCodes = {
    CodeScan{8, 0x0E},     CodeScan{9, 0x0F},     CodeScan{13, 0x1C},    CodeScan{27, 0x01},
    CodeScan{32, 0x39},    CodeScan{39, 0x28},    CodeScan{44, 0x33},    CodeScan{45, 0x0C},
    CodeScan{46, 0x34},    CodeScan{47, 0x35},    CodeScan{48, 0x0B},    CodeScan{49, 0x02},
    CodeScan{50, 0x03},    CodeScan{51, 0x04},    CodeScan{52, 0x05},    CodeScan{53, 0x06},
    CodeScan{54, 0x07},    CodeScan{55, 0x08},    CodeScan{56, 0x09},    CodeScan{57, 0x0A},
    CodeScan{59, 0x27},    CodeScan{61, 0x0D},    CodeScan{91, 0x1A},    CodeScan{92, 0x2B},
    CodeScan{93, 0x1B},    CodeScan{96, 0x29},    CodeScan{97, 0x1E},    CodeScan{98, 0x30},
    CodeScan{99, 0x2E},    CodeScan{100, 0x20},   CodeScan{101, 0x12},   CodeScan{102, 0x21},
    CodeScan{103, 0x22},   CodeScan{104, 0x23},   CodeScan{105, 0x17},   CodeScan{106, 0x24},
    CodeScan{107, 0x25},   CodeScan{108, 0x26},   CodeScan{109, 0x32},   CodeScan{110, 0x31},
    CodeScan{111, 0x18},   CodeScan{112, 0x19},   CodeScan{113, 0x10},   CodeScan{114, 0x13},
    CodeScan{115, 0x1F},   CodeScan{116, 0x14},   CodeScan{117, 0x16},   CodeScan{118, 0x2F},
    CodeScan{119, 0x11},   CodeScan{120, 0x2D},   CodeScan{121, 0x15},   CodeScan{122, 0x2C},
    CodeScan{1000, 0xD2},  CodeScan{1001, 0xC7},  CodeScan{1002, 0xD3},  CodeScan{1003, 0xCF},
    CodeScan{1004, 0xC9},  CodeScan{1005, 0xD1},  CodeScan{1006, 0x3B},  CodeScan{1007, 0x3C},
    CodeScan{1008, 0x3D},  CodeScan{1009, 0x3E},  CodeScan{1010, 0x3F},  CodeScan{1011, 0x40},
    CodeScan{1012, 0x41},  CodeScan{1013, 0x42},  CodeScan{1014, 0x43},  CodeScan{1015, 0x44},
    CodeScan{1016, 0x57},  CodeScan{1017, 0x58},  CodeScan{1018, 0xB7},  CodeScan{1019, 0x46},
    CodeScan{1020, 0xC5},  CodeScan{1021, 0x3A},  CodeScan{1022, 0x2A},  CodeScan{1023, 0x36},
    CodeScan{1024, 0x1D},  CodeScan{1025, 0x9D},  CodeScan{1026, 0x38},  CodeScan{1027, 0xB8},
    CodeScan{1028, 0xDB},  CodeScan{1029, 0xDC},  CodeScan{1030, 0xDD},  CodeScan{1031, 0x45},
    CodeScan{1032, 0xB5},  CodeScan{1033, 0x37},  CodeScan{1034, 0x4A},  CodeScan{1035, 0x4E},
    CodeScan{1036, 0x9C},  CodeScan{1037, 0x53},  CodeScan{1038, 0x52},  CodeScan{1039, 0x4F},
    CodeScan{1040, 0x50},  CodeScan{1041, 0x51},  CodeScan{1042, 0x4B},  CodeScan{1043, 0x4C},
    CodeScan{1044, 0x4D},  CodeScan{1045, 0x47},  CodeScan{1046, 0x48},  CodeScan{1047, 0x49},
    CodeScan{1048, 0xCB},  CodeScan{1049, 0xCD},  CodeScan{1050, 0xC8},  CodeScan{1051, 0xD0},
};

struct CodeSemantic {
  int code;
  DWORD semantic;
};

constexpr CodeSemantic kJoystickAxes[] = {{0, 0xFF00C201}, {1, 0xFF014201}, {2, 0xFF01C201}};
// These semantics carry the genre in their top byte, 0x22, as kInputGenre does, so SemanticFor
// gives them out only for that genre.
constexpr CodeSemantic kJoystickGenreButtons[] = {
    {10, 0x22000402}, {11, 0x22004406}, {12, 0x22000401}, {13, 0x22000403}, {14, 0x22000404}};
// Codes 11 and 12 stand against the order of their semantics, because 11 is the middle button and
// 12 the right one. Sorting either column alone would swap the two buttons.
constexpr CodeSemantic kMouse[] = {{0, 0x82000300},  {1, 0x82000304},  {2, 0x82000308},
                                   {10, 0x8200040C}, {11, 0x8200040E}, {12, 0x8200040D}};

// Zero for a missing code is unambiguous as long as no row has semantic 0. The array is taken by
// reference, so its size comes from the table and new rows need no other change.
template <std::size_t N>
DWORD Lookup(const CodeSemantic (&table)[N], int code) {
  const auto found = std::ranges::find(table, code, &CodeSemantic::code);
  return found != std::end(table) ? found->semantic : 0;
}

struct KeyName {
  DWORD scanCode;
  const char* name;
};

// Keyed by the same scan codes as kKeyCodes, written in decimal here: 30 is 0x1E, the scan code of
// key code 97, and gives "A". A key without a row is shown with the unrecognized text.
constexpr KeyName kKeyNames[] = {
    {1, "Escape"},       {2, "1"},           {3, "2"},           {4, "3"},           {5, "4"},
    {6, "5"},            {7, "6"},           {8, "7"},           {9, "8"},           {10, "9"},
    {11, "0"},           {12, "-"},          {13, "="},          {14, "Backspace"},  {16, "Q"},
    {17, "W"},           {18, "E"},          {19, "R"},          {20, "T"},          {21, "Y"},
    {22, "U"},           {23, "I"},          {24, "O"},          {25, "P"},          {26, "{"},
    {29, "Left Control"}, {30, "A"},         {31, "S"},          {32, "D"},          {33, "F"},
    {34, "G"},           {35, "H"},          {36, "J"},          {37, "K"},          {38, "L"},
    {40, "'"},           {42, "Left Shift"}, {43, "\\"},         {44, "Z"},          {45, "X"},
    {46, "C"},           {47, "V"},          {48, "B"},          {49, "N"},          {50, "M"},
    {51, ","},           {55, "NumPad '*'"}, {56, "Left Alt"},   {71, "NumPad '7'"}, {72, "NumPad '8'"},
    {73, "NumPad '9'"},  {75, "NumPad '4'"}, {76, "NumPad '5'"}, {77, "NumPad '6'"}, {78, "+"},
    {79, "NumPad '1'"},  {80, "NumPad '2'"}, {81, "NumPad '3'"}, {82, "NumPad '0'"}, {145, "@"},
    {146, ":"},          {181, "NumPad '/'"}, {199, "Home"},     {203, "Left Arrow"}, {207, "End"},
    {208, "Down Arrow"}, {210, "Insert"},    {211, "Delete"},
};

// All names are string literals, so the pointers handed out stay valid for the whole run and must
// not be freed.
constexpr const char* kUnrecognized = "Unrecognized Control Type";
constexpr const char* kAxisNames[] = {"Axis 0", "Axis 1", "Axis 2", "Axis 3", "Axis 4", "Axis 5"};
// Nine names, so instance 8 is the last with its own text; ButtonNameFor answers "Unknown Button"
// from 9 on. The bound comes from the array's size, so a name can be added at the end without
// touching the code.
constexpr const char* kButtonNames[] = {"Button 0", "Button 1", "Button 2", "Button 3", "Button 4",
                                        "Button 5", "Button 6", "Button 7", "Button 8"};

const char* KeyNameFor(DWORD scanCode) {
  const auto found = std::ranges::find(kKeyNames, scanCode, &KeyName::scanCode);
  return found != std::end(kKeyNames) ? found->name : kUnrecognized;
}

// The instance means different things by controller: on a keyboard it is a scan code to look up,
// on the other types a button number that indexes the names directly.
const char* ButtonNameFor(DWORD instance, int controllerType) {
  switch (controllerType) {
    case KIControllerKeyboard:
      return KeyNameFor(instance);
    case KIControllerJoystick:
    case KIControllerGamepad:
    case KIControllerMouse:
      return instance < std::size(kButtonNames) ? kButtonNames[instance] : "Unknown Button";
    default:
      return kUnrecognized;
  }
}

}  // namespace

DWORD ScanCodeForKeyCode(int code) {
  const auto found = std::ranges::find(kKeyCodes, code, &CodeScan::code);
  return found != kKeyCodes.end() ? found->scanCode : 0;
}

DWORD SemanticFor(int controllerType, DWORD genre, int code) {
  switch (controllerType) {
    case KIControllerKeyboard: {
      const DWORD scanCode = ScanCodeForKeyCode(code);
      // The zero test has to come before the addition; otherwise an unknown key would return the
      // bare base, which is not 0 and would pass for a real semantic.
      return scanCode != 0 ? kKeyboardBase + scanCode : 0;
    }
    case KIControllerJoystick: {
      const DWORD axis = Lookup(kJoystickAxes, code);
      // Axes are valid in any genre and are returned at once. For another genre the axis is 0
      // here, so the same return also reports an unknown code: code 10 gives 0x22000402 under
      // kInputGenre and 0 under any other.
      if (axis != 0 || genre != kInputGenre) return axis;
      return Lookup(kJoystickGenreButtons, code);
    }
    case KIControllerMouse:
      return Lookup(kMouse, code);
    // Gamepads end here too, so each of their codes gives 0.
    default:
      return 0;
  }
}

// Splits the object id into a kind in the low byte and an instance number in the 16 bits above it.
// Id 0x1E04 on a keyboard is kind 4, instance 30, so "A"; id 0x0201 is kind 1, instance 2, so
// "Axis 2".
const char* ControlNameFor(DWORD objectId, int controllerType) {
  const DWORD type = objectId & 0xFF;
  const DWORD instance = (objectId >> 8) & 0xFFFF;
  switch (type) {
    // Relative axes are 1, absolute axes 2, and 3 is both bits together.
    case 1:
    case 2:
    case 3:
      return instance < std::size(kAxisNames) ? kAxisNames[instance] : "Unknown Axis";
    // Push buttons are 4; 12 is the push and toggle bits together.
    case 4:
    case 12:
      return ButtonNameFor(instance, controllerType);
    default:
      return kUnrecognized;
  }
}
