// Message boxes. With a display, SDL's message box, which waits for the user;
// without one (no video, or SDL's dummy or offscreen driver) the caption and
// text go to standard error and the call returns at once, so a headless run
// never blocks on a box nobody can see.
#pragma once

#include "platform/win_types.h"

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr int IDOK = 1;

// Always an OK button; answers IDOK.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

inline int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}
