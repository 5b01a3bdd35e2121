// The message queue of a thread and the messages the programs handle.
// PeekMessage never waits. Before it looks at the queue it takes the display's
// window events from SDL and turns them into messages: the program gaining or
// losing the focus into WM_ACTIVATEAPP for every window, an exposed window into
// WM_PAINT, a close request into WM_CLOSE. Keyboard, mouse and joystick events
// stay in SDL's queue for the input layer, except those of a window with child
// windows (platform/win_controls.h), which become messages for its controls.
#pragma once

#include "platform/win_types.h"

inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;  // wParam TRUE: the program is now active
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSCHAR = 0x0106;  // a character typed with Alt held
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

struct MSG {
  HWND hwnd;  // null for a message to the thread, such as WM_QUIT
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // timeGetTime when it was posted
  POINT pt;
};

// The oldest message for the window (any window or the thread when null)
// within the range (0, 0: every message). Posted messages come in the order
// they were posted, WM_QUIT among them; when none is waiting, a WM_PAINT for
// a visible window that needs painting, which stays until it is painted.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);

// False for a window that does not exist; null posts to the thread.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_QUIT with the exit code as wParam, behind what is already queued.
void PostQuitMessage(int exitCode);

// Calls the window's procedure at once; 0 for a window that does not exist.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Calls the procedure of the message's window; 0 for a thread message.
LRESULT DispatchMessageA(const MSG* message);

// Character messages come only from the keyboard, which the input layer reads
// instead, so there is nothing to translate: always FALSE.
BOOL TranslateMessage(const MSG* message);

inline BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax,
                        UINT removeFlags) {
  return PeekMessageA(message, window, filterMin, filterMax, removeFlags);
}
inline BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(window, message, wParam, lParam);
}
inline LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(window, message, wParam, lParam);
}
inline LRESULT DispatchMessage(const MSG* message) { return DispatchMessageA(message); }
