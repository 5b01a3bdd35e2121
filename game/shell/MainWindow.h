// The main window: its class, its creation and its procedure.
#pragma once

#include "platform/win_types.h"

// The class atom; callers need not test it.
ATOM RegisterMainWindowClass(HINSTANCE instance);

// 1 when the window exists (then `Game.MainWindow`), 0 when it cannot be
// created. The show command is not used: the engine gives the window its
// final style, size and place.
int CreateMainWindow(HINSTANCE instance, int showCommand);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
