// Keeps each SDL window in step with the style words and rectangle of its
// window: frame, place, size, stacking, visibility, window or full screen.
#include <algorithm>

#include "platform/user_interface.h"
#include "platform/window_state.h"

namespace platform {
namespace {

// Copies the first mode of the window's display that has the program's full-screen size into
// `found`. SDL answers a negative display index on failure, which becomes display 0, and a
// negative mode count just skips the loop. `found` is left untouched when the result is false.
bool FindFullScreenMode(SDL_Window* sdl, SDL_DisplayMode* found) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(sdl));
  const int count = SDL_GetNumDisplayModes(display);
  for (int index = 0; index < count; ++index) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, index, &mode) == 0 && mode.w == kFullScreenWidth &&
        mode.h == kFullScreenHeight) {
      *found = mode;
      return true;
    }
  }
  return false;
}

// The order matters: SDL_WINDOW_FULLSCREEN switches to the mode stored on the window, so that mode
// has to be set first. A failure at one step stops the later ones.
bool SwitchDisplayMode(SDL_Window* sdl) {
  SDL_DisplayMode mode;
  return FindFullScreenMode(sdl, &mode) && SDL_SetWindowDisplayMode(sdl, &mode) == 0 &&
         SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0;
}

RECT DesktopFrame(SDL_Window* sdl) {
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(sdl)), &desktop) != 0) {
    return RECT{0, 0, kFullScreenWidth, kFullScreenHeight};
  }
  return ScaledCentredFrame(kFullScreenWidth, kFullScreenHeight, desktop.w, desktop.h);
}

// Where the driver cannot go full screen at all (SDL's dummy driver) the
// window still counts as full screen: the state is what the program set.
void EnterFullScreen(Window& window) {
  window.displayModeChanged = SwitchDisplayMode(window.sdl);
  if (window.displayModeChanged) {
    window.frameOnScreen = RECT{0, 0, kFullScreenWidth, kFullScreenHeight};
  } else {
    // Without a matching mode the window covers the desktop at its current resolution, and the
    // frame is scaled and centred in it.
    SDL_SetWindowFullscreen(window.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    window.frameOnScreen = DesktopFrame(window.sdl);
  }
  window.sdlFullScreen = true;
}

void LeaveFullScreen(Window& window) {
  SDL_SetWindowFullscreen(window.sdl, 0);
  window.sdlFullScreen = false;
  window.displayModeChanged = false;
  window.frameOnScreen = RECT{0, 0, 0, 0};
}

void PlaceWindowed(const Window& window) {
  const RECT insets = FrameInsets(window.style, window.menu != nullptr);
  // A style whose left and top insets are both 0 has no frame, so SDL's border goes too.
  const bool framed = insets.left > 0 || insets.top > 0;
  SDL_SetWindowBordered(window.sdl, framed ? SDL_TRUE : SDL_FALSE);
  const SIZE size = ClientSize(window);
  // An empty client area is raised to 1 by 1, because SDL refuses sizes below 1.
  SDL_SetWindowSize(window.sdl, std::max<LONG>(1, size.cx), std::max<LONG>(1, size.cy));
  const POINT origin = ClientOrigin(window);
  SDL_SetWindowPosition(window.sdl, origin.x, origin.y);
}

void ApplyVisibility(const Window& window) {
  const bool shown = (SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_SHOWN) != 0;
  const bool visible = (window.style & WS_VISIBLE) != 0;
  // Compared with SDL's own flag, so calling this again with the same style does nothing.
  if (visible && !shown) {
    SDL_ShowWindow(window.sdl);
  } else if (!visible && shown) {
    SDL_HideWindow(window.sdl);
  }
}

}  // namespace

void ApplyToSdl(Window& window) {
  const bool fullScreen = WantsFullScreen(window);
  // `sdlFullScreen` records what SDL shows, so the mode is switched on a change and not on each
  // call. Leaving comes before PlaceWindowed, which then sizes and places a window that is no
  // longer full screen.
  if (fullScreen && !window.sdlFullScreen) {
    EnterFullScreen(window);
  } else if (!fullScreen && window.sdlFullScreen) {
    LeaveFullScreen(window);
  }
  if (!fullScreen) {
    PlaceWindowed(window);
  }
  SDL_SetWindowAlwaysOnTop(window.sdl,
                           (window.exStyle & WS_EX_TOPMOST) != 0 ? SDL_TRUE : SDL_FALSE);
  ApplyVisibility(window);
}

}  // namespace platform
