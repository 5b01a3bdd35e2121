// What both back ends answer alike about their window and the display: the
// window's client area in client and in screen coordinates, and the colour
// depth the engine runs at (32 bits only).
#pragma once

#include "platform/win_types.h"

// GetClientRect of the window; a zero rectangle for a null window.
RECT ClientAreaOf(HWND window);
// The client area with its top-left and bottom-right corners each turned
// into screen coordinates.
RECT ClientScreenAreaOf(HWND window);

bool BackEndColorDepthSupported(int depth);
