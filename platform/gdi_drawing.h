// Internal to the platform: what the painting, text and control code share to
// draw into a window's device context.
#pragma once

#include <optional>

#include "platform/user_interface.h"

namespace platform {

std::optional<COLORREF> BrushColor(HGDIOBJ brush);
// The colour of a system-colour brush (COLOR_x + 1, or GetSysColorBrush).
std::optional<COLORREF> SystemBrushColor(HGDIOBJ brush);

Window* WindowOfContext(HDC deviceContext);

// Cuts a client rectangle to the client area and the paint rectangle; false
// when nothing is left.
bool VisiblePart(const Window& window, RECT& rect);

bool FillClientRect(Window& window, RECT rect, COLORREF color);

}  // namespace platform
