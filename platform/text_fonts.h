// Internal to the platform: fonts selected into device contexts, and text
// drawn by the controls.
#pragma once

#include <string_view>

#include "platform/user_interface.h"
#include "platform/win_text.h"

namespace platform {

bool IsFont(HGDIOBJ object);
HGDIOBJ SelectFont(DeviceContext& context, HGDIOBJ font);
bool DeleteFont(HGDIOBJ font);

// The font of controls and dialogs: "MS Shell Dlg" at 8 points.
HFONT ControlFont();

// The cell height of a font (the control font for null).
int CellHeight(HFONT font);
int TextWidth(HFONT font, std::string_view text);
// Draws in the window's text colour, clipped to `clip` and the paint area.
void DrawTextLine(Window& window, HFONT font, int x, int y, std::string_view text, const RECT& clip);

}  // namespace platform
