// Modal dialogs from the templates of the program's resources: the dialog
// units are those of the template's font (average character width and cell
// height, x * width / 4, y * height / 8), the dialog is centred on the
// screen, its owner takes no input while it runs, and a message loop of its
// own runs until EndDialog. Tab and Shift+Tab move between the controls with
// WS_TABSTOP, Enter clicks the default push button, the close box sends
// WM_CLOSE to the dialog procedure.
#pragma once

#include "platform/win_controls.h"

using INT_PTR = std::intptr_t;
using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr DWORD DS_MODALFRAME = 0x00000080;
inline constexpr DWORD DS_SETFONT = 0x00000040;
inline constexpr DWORD DS_CENTER = 0x00000800;

// -1 when the template does not exist or the dialog cannot be made;
// otherwise the EndDialog result.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter);
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);

namespace platform {

// The pixel size of dialog units for a template's font.
SIZE DialogBaseUnits(const char* fontFace, int pointSize);

}  // namespace platform
