// Internal to the platform: the process's windows and window classes behind
// the window, message and painting calls, and the SDL video they live on.
// Only code inside platform/ includes this (it needs SDL's headers).
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/win_window.h"

namespace platform {

struct WindowClass {
  UINT style;
  WNDPROC procedure;
  HICON icon;
  HBRUSH background = nullptr;  // erases the update region; null: no erase
};

// The drawing state of a window's device context.
struct DeviceContext {
  HGDIOBJ selectedBrush = nullptr;  // null: the stock white brush
  COLORREF brushColor = 0x00FFFFFF;
  std::optional<RECT> clip;  // the paint rectangle while painting
  bool drawn = false;
  HGDIOBJ selectedFont = nullptr;  // null: the control font
  COLORREF textColor = 0;
  bool transparentText = false;
};

struct Window {
  WNDPROC procedure;
  UINT classStyle;
  SDL_Window* sdl;  // null for a child window, which draws into its top window's
  DWORD style;
  DWORD exStyle;
  RECT windowRect;  // screen coordinates, frame included
  HMENU menu;
  std::optional<RECT> update;  // bounds of the update region, client coordinates
  bool eraseRequested = false;
  DeviceContext deviceContext;
  bool destroying = false;
  // What the SDL window currently shows.
  bool sdlFullScreen = false;
  bool displayModeChanged = false;
  RECT frameOnScreen{};
  // Child windows (WS_CHILD): the parent, the control id, the window rectangle
  // in the parent's client coordinates.
  HWND parent = nullptr;
  int controlId = 0;
  HBRUSH background = nullptr;
  std::string text;
  bool disabled = false;
};

struct CaseInsensitiveLess {
  bool operator()(const std::string& left, const std::string& right) const;
};

class UserInterface {
 public:
  static UserInterface& Instance();

  ~UserInterface();

  // Starts SDL's video the first time; false when there is none.
  bool EnsureVideo();

  std::map<std::string, WindowClass, CaseInsensitiveLess> classes;
  std::map<HWND, std::unique_ptr<Window>> windows;  // in creation order
  HWND active = nullptr;
  HWND focus = nullptr;

  HWND NewHandle();

 private:
  UserInterface() = default;

  bool videoStarted_ = false;
  std::uintptr_t nextHandle_ = 0x10000;
};

// The handle of the desktop window.
HWND DesktopHandle();

// Null for the desktop and for handles that name no window.
Window* FindWindow(HWND handle);

// Null when no window has that SDL window id.
HWND WindowOfSdlId(Uint32 sdlWindowId);

// Makes the window active (null: none). When the program as a whole becomes
// active or inactive by it, every window gets WM_ACTIVATEAPP.
void ActivateWindow(HWND window);

// Adds a client rectangle (null: the whole client area) to the update region.
void InvalidateClient(Window& window, const RECT* rect, bool erase);

// The SDL window follows the window's style words and rectangle.
void ApplyToSdl(Window& window);

// The frame's width on each side for a style; `top` includes the caption and
// menu bar.
RECT FrameInsets(DWORD style, bool menu);

// The client size and its top-left corner on the screen.
SIZE ClientSize(const Window& window);
POINT ClientOrigin(const Window& window);

bool WantsFullScreen(const Window& window);

// The top-level window a window belongs to (itself when it has no parent).
Window& TopLevelOf(Window& window);
// Where the window's client area lies in its top-level window's client area.
POINT OffsetInTopLevel(const Window& window);
// True when some child window has this parent.
bool HasChildren(HWND window);

// Bits per pixel of an SDL pixel format as Windows counts them: those the
// pixel occupies.
DWORD BitsPerPixelOfFormat(Uint32 sdlPixelFormat);

}  // namespace platform
