/*
 * Reads a window's client area and switches the window between full-screen and framed styles
 * through Win32 calls. For a mode change, the styles go on first; the placing step then takes the
 * style as an argument but reads the extended style back from the window, and uses both to work
 * out the frame. No state is kept here, so each call asks the window again.
 */
#include "engine/core/BackEndWindowQueries.h"

#include "platform/win_user.h"

RECT ClientAreaOf(HWND window) {
  RECT client{0, 0, 0, 0};
  if (window != nullptr) GetClientRect(window, &client);
  return client;
}

RECT ClientScreenAreaOf(HWND window) {
  const RECT client = ClientAreaOf(window);
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  // Without a window the corners stay at zero, so the result is the same empty rectangle.
  if (window != nullptr) {
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
  }
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

bool BackEndColorDepthSupported(int depth) { return depth == 32; }

namespace {

constexpr DWORD kFullScreenStyleMask = 0xFF30FFFF;
constexpr DWORD kWindowStyleMask = 0x7F30FFFF;

}  // namespace

DWORD ApplyScreenModeStyles(HWND window, bool fullScreen) {
  DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
  if (fullScreen) {
    // The mask drops the bits it has clear before the new mode's are added; other style bits carry
    // over.
    style = (style & kFullScreenStyleMask) | WS_POPUP;
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(exStyle | WS_EX_TOPMOST));
    return style;
  }
  style = (style & kWindowStyleMask) | WS_OVERLAPPEDWINDOW;
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
  SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(exStyle & ~WS_EX_TOPMOST));
  // The flags make the zero position and size ignored. SWP_FRAMECHANGED is needed for Windows to
  // recalculate the frame after the style change.
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
  return style;
}

RECT CentreAndShowWindow(HWND window, DWORD style, int width, int height) {
  RECT adjusted{0, 0, width, height};
  AdjustWindowRectEx(&adjusted, style, GetMenu(window) != nullptr,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  RECT desktop{};
  GetClientRect(GetDesktopWindow(), &desktop);
  const int x = desktop.right / 2 - adjusted.right / 2;
  const int y = desktop.bottom / 2 - adjusted.bottom / 2;
  // The adjusted left and top can be negative, so the outer size is a difference: -8 to 808 is 816
  // wide.
  MoveWindow(window, x, y, adjusted.right - adjusted.left, adjusted.bottom - adjusted.top, TRUE);
  ShowWindow(window, SW_SHOWNORMAL);
  // UpdateWindow paints at once only when an area is invalid, so the invalidation has to come
  // first.
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  return desktop;
}
