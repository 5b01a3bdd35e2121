// Reading a window's state back and making display events happen.
#include "platform/window_state.h"

#include "platform/user_interface.h"

namespace platform {
namespace {

// Gives outside code a snapshot of a window and lets it inject display events. Both entry points
// look the handle up first and report an unknown window through their result. Events go through
// SDL's own queue and not straight to the window, so they are handled only when that queue is next
// read.
SDL_WindowEventID SdlEventOf(WindowEvent event) {
  switch (event) {
    case WindowEvent::kFocusGained:
      return SDL_WINDOWEVENT_FOCUS_GAINED;
    case WindowEvent::kFocusLost:
      return SDL_WINDOWEVENT_FOCUS_LOST;
    case WindowEvent::kExposed:
      return SDL_WINDOWEVENT_EXPOSED;
    case WindowEvent::kCloseRequested:
      return SDL_WINDOWEVENT_CLOSE;
  }
  return SDL_WINDOWEVENT_NONE;
}

}  // namespace

std::optional<WindowState> ReadWindowState(HWND handle) {
  const Window* window = FindWindow(handle);
  if (window == nullptr) {
    return std::nullopt;
  }
  // ClientOrigin and ClientSize already cover children and full screen, so the rectangle below
  // needs no cases of its own.
  const POINT origin = ClientOrigin(*window);
  const SIZE size = ClientSize(*window);
  return WindowState{
      .style = window->style,
      .exStyle = window->exStyle,
      .windowRect = window->windowRect,
      .clientRect = RECT{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy},
      .visible = (window->style & WS_VISIBLE) != 0,
      .fullScreen = window->sdlFullScreen,
      .displayModeChanged = window->displayModeChanged,
      .frameOnScreen = window->frameOnScreen,
  };
}

bool PushWindowEvent(HWND handle, WindowEvent event) {
  const Window* window = FindWindow(handle);
  if (window == nullptr) {
    return false;
  }
  SDL_Event sdlEvent{};
  sdlEvent.type = SDL_WINDOWEVENT;
  sdlEvent.window.windowID = SDL_GetWindowID(window->sdl);
  sdlEvent.window.event = static_cast<Uint8>(SdlEventOf(event));
  // SDL_PushEvent answers 1 only when the event was queued; 0 means an event filter dropped it and
  // a negative value is an error, so both of these also give false.
  return SDL_PushEvent(&sdlEvent) == 1;
}

}  // namespace platform
