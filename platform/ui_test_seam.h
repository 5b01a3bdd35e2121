// For tests of programs with windows: input handed in as the display would
// deliver it, and what a window shows read back, without the test touching
// SDL.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace platform {

// A key press or release of the virtual key on the top-level window, and a
// left-button press and release at a point of its client area. They reach
// the program at its next PeekMessage.
void InjectKey(HWND topLevel, int virtualKey, bool down);
void InjectClick(HWND topLevel, POINT clientPoint);
void InjectWheel(HWND topLevel, POINT clientPoint, int notches);

// The colour of a pixel of a window's client area as last drawn.
COLORREF ClientPixel(HWND window, POINT clientPoint);

// A top-level window's title, or a control's text.
std::string WindowText(HWND window);

// The first line an edit box shows.
int FirstVisibleLine(HWND edit);

}  // namespace platform
