// Window classes and top-level windows: creation, the style words, size,
// place, visibility, focus and the default window procedure. Every window is
// backed by one SDL window; its style words decide how that window is shown:
//   WS_POPUP together with WS_EX_TOPMOST   full screen, the 640 x 480 frame
//                                           as a real display mode where the
//                                           display offers one, else on the
//                                           desktop, scaled and centred
//   anything else                           a window whose client area has the
//                                           size the window rectangle leaves
//                                           inside the frame of its style
// The frame sizes are those of the classic Windows look (sizing frame 4,
// fixed frame 3, border 1, caption 19, menu bar 19), so the rectangles that
// AdjustWindowRectEx computes and those the window reports agree. Child
// windows (WS_CHILD with a parent) are described in platform/win_controls.h.
// WM_CREATE reaches the procedure before CreateWindowExA returns; an answer
// of -1 destroys the window and the call answers null.
#pragma once

#include "platform/win_types.h"

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// Window styles (GWL_STYLE).
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Extended window styles (GWL_EXSTYLE).
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;

// Class styles: repaint the whole client area when its size changes.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

// Asks CreateWindowEx for the default place (x; y is then ignored) or the
// default size (width; height is then ignored).
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;

// The z-order places of SetWindowPos.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
// The frame always follows the style words; SWP_FRAMECHANGED only says so.
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;

struct WNDCLASSEXA {
  UINT cbSize;  // must be sizeof(WNDCLASSEXA)
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;  // becomes the SDL window icon
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;  // the icon when the class has no large one
};
using WNDCLASSEX = WNDCLASSEXA;

// 0 when the record's size is wrong, it has no procedure or name, or a class
// of that name (compared without regard to case) exists.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);

// Null for an unknown class, a parent without WS_CHILD, or when SDL has no
// video.
// A window created with WS_VISIBLE is shown and becomes the active window.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID parameter);

// Sends WM_DESTROY, then removes the window and every message queued for it.
BOOL DestroyWindow(HWND window);

// Returns whether the window was visible before. Every command but SW_HIDE
// shows the window and activates it.
BOOL ShowWindow(HWND window, int showCommand);

// Gives the window the keyboard focus and activates it; returns the window
// that had the focus.
HWND SetFocus(HWND window);

// The window the program last activated, or that holds the display's focus;
// null while another program has it.
HWND GetActiveWindow();

// Style words only; other indexes read and change nothing and answer 0.
// Changing a style word re-applies the window's frame, visibility and the
// choice between window and full screen.
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG newLong);

// HWND_TOPMOST and HWND_NOTOPMOST set and clear WS_EX_TOPMOST; any other
// place leaves the stacking as it is.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// The client rectangle: origin 0, 0 and the client size. In full screen the
// client area is the frame (640 x 480) with its origin at the screen's.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);

// Grows a client rectangle into the window rectangle of the style. Extended
// styles add no frame.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

HMENU GetMenu(HWND window);

// The whole screen: its client rectangle is the desktop's display mode.
HWND GetDesktopWindow();

// WM_CLOSE destroys the window; WM_PAINT validates it (after BeginPaint and
// EndPaint); everything else answers 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline ATOM RegisterClassEx(const WNDCLASSEXA* windowClass) {
  return RegisterClassExA(windowClass);
}
inline HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menu,
                           HINSTANCE instance, LPVOID parameter) {
  return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                         instance, parameter);
}
inline LONG GetWindowLong(HWND window, int index) { return GetWindowLongA(window, index); }
inline LONG SetWindowLong(HWND window, int index, LONG newLong) {
  return SetWindowLongA(window, index, newLong);
}
inline LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
