// Child windows and the two system control classes the uninstaller uses:
// "BUTTON" (push buttons and the automatic check box, in the classic look) and
// "EDIT" (the read-only multi-line box with a vertical scroll bar). A child
// window has no SDL window of its own: it is drawn inside its parent's client
// area. The key and mouse events of a top-level window that has child windows
// become window messages (key-down to the focus window, the mouse to the
// control under the pointer); every other window leaves them to the input
// layer. Selecting and copying the edit box's text is not offered, nor is
// dragging the scroll bar's thumb.
#pragma once

#include <cstdint>

#include "platform/win_messages.h"
#include "platform/win_window.h"

using LONG_PTR = std::intptr_t;

inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;

inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;

inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr int WHEEL_DELTA = 120;

inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_DOWN = 0x28;

inline constexpr int GWLP_WNDPROC = -4;

constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(low | (static_cast<DWORD>(high) << 16)); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(low | (static_cast<DWORD>(high) << 16)); }

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
HWND GetParent(HWND window);
HWND GetFocus();
// The high bit is set while the key is held.
short GetKeyState(int virtualKey);

// GWLP_WNDPROC only: the window's procedure, which a program may replace to
// subclass a control.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR newLong);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A top-level window's title becomes its SDL window's title; a control's
// text is its label or contents.
BOOL SetWindowTextA(HWND window, LPCSTR text);
// Screen coordinates; the desktop window's is the desktop's size.
BOOL GetWindowRect(HWND window, RECT* rect);

namespace platform {

// The part of CreateWindowExA for WS_CHILD windows.
HWND CreateChildWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                       int height, HWND parent, HMENU menu);

// Hands the key and mouse events of windows with children to them; leaves
// every other event where it is.
void TakeControlInput();

// The child of a top-level window at a point of its client area, or the
// window itself.
HWND WindowAtPoint(HWND topLevel, POINT clientPoint);

// Drops what the control classes keep of a window being destroyed.
void ForgetControl(HWND window);

}  // namespace platform
