// What both back ends answer and do alike about their window and the
// display: the window's client area in client and in screen coordinates, the
// colour depth the engine runs at (32 bits only), and the window's styles
// and place for a screen mode.
#pragma once

#include "platform/win_types.h"

// GetClientRect of the window; a zero rectangle for a null window.
RECT ClientAreaOf(HWND window);
// The client area with its top-left and bottom-right corners each turned
// into screen coordinates.
RECT ClientScreenAreaOf(HWND window);

bool BackEndColorDepthSupported(int depth);

// Full screen: a topmost pop-up without a frame; a window: an overlapped
// window that is not topmost. Answers the style set.
DWORD ApplyScreenModeStyles(HWND window, bool fullScreen);
// Sizes the window so that its client area is width x height, centres it on
// the desktop, shows it and repaints it. Answers the desktop's client area.
RECT CentreAndShowWindow(HWND window, DWORD style, int width, int height);
