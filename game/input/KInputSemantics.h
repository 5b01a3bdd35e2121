// Control codes of bindings as action-map semantics, and display names of
// the device objects the action map chose.
//
// Keyboard codes: printable keys by their unshifted US character (8, 9, 13,
// 27, 32, 39, 44-57, 59, 61, 91-93, 96, 97-122); other keys 1000-1051:
// Insert, Home, Delete, End, Page Up, Page Down (1000-1005), F1-F12
// (1006-1017), SysRq, Scroll Lock, Pause (1018-1020), Caps Lock (1021), left
// and right Shift, Ctrl, Alt, Windows (1022-1029), the application key
// (1030), Num Lock (1031), the numeric pad's divide, multiply, subtract,
// add, Enter, decimal point (1032-1037) and 0-9 (1038-1047), and the arrows
// left, right, up, down (1048-1051).
// Joystick codes: axes x, y, z (0-2); genre buttons (10-14). Mouse codes:
// axes x, y, wheel (0-2); left, right, middle button (10, 12, 11).
// Gamepads have no codes.
#pragma once

#include "platform/win_types.h"

// The action-map genre the engine's formats use (arcade platform games).
inline constexpr DWORD kInputGenre = 0x22000000;

// 0 for a code the controller type does not know.
DWORD SemanticFor(int controllerType, DWORD genre, int code);

// The keyboard's scan code for a keyboard control code; 0 for none.
DWORD ScanCodeForKeyCode(int code);

// The name of the object an action map chose, by its object id and the type
// of the controller it is on.
const char* ControlNameFor(DWORD objectId, int controllerType);
