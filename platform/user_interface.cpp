// The process's window table and SDL's video.
#include "platform/user_interface.h"

#include <strings.h>

#include <algorithm>

#include "platform/message_queue.h"
#include "platform/sdl_window.h"

namespace platform {

// Orders class names without case, so looking up "button" finds "BUTTON" and the two cannot both
// be keys.
bool CaseInsensitiveLess::operator()(const std::string& left, const std::string& right) const {
  return strcasecmp(left.c_str(), right.c_str()) < 0;
}

UserInterface& UserInterface::Instance() {
  static UserInterface instance;
  return instance;
}

// The SDL windows are destroyed while the video subsystem they depend on is still running.
UserInterface::~UserInterface() {
  for (auto& [handle, window] : windows) {
    SDL_DestroyWindow(window->sdl);
  }
  windows.clear();
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool UserInterface::EnsureVideo() {
  if (!videoStarted_) {
    // Ctrl+C and kill must end the program as they do elsewhere, not become
    // an event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A failed start leaves the flag false, so the next call tries again.
    videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  return videoStarted_;
}

HWND UserInterface::NewHandle() {
  const HWND handle = reinterpret_cast<HWND>(nextHandle_);
  // Handles only grow and are not handed out twice. The window map is sorted by handle, so this is
  // also what keeps it in creation order. The first value, 0x10000, lies above the desktop's
  // 0x1000.
  nextHandle_ += 4;
  return handle;
}

HWND DesktopHandle() { return reinterpret_cast<HWND>(0x1000); }

Window* FindWindow(HWND handle) {
  auto& windows = UserInterface::Instance().windows;
  const auto found = windows.find(handle);
  return found != windows.end() ? found->second.get() : nullptr;
}

HWND WindowOfSdlId(Uint32 sdlWindowId) {
  for (const auto& [handle, window] : UserInterface::Instance().windows) {
    if (SDL_GetWindowID(window->sdl) == sdlWindowId) {
      return handle;
    }
  }
  return nullptr;
}

void ActivateWindow(HWND window) {
  UserInterface& ui = UserInterface::Instance();
  const bool wasActive = ui.active != nullptr;
  ui.active = window;
  const bool isActive = window != nullptr;
  // Moving from one window of the program to another leaves both flags true, so nothing is sent;
  // only a change from or to "none active" goes further.
  if (wasActive == isActive) {
    return;
  }
  for (const auto& [handle, other] : ui.windows) {
    Enqueue(handle, WM_ACTIVATEAPP, isActive ? TRUE : FALSE, 0);
  }
}

void InvalidateClient(Window& window, const RECT* rect, bool erase) {
  const SIZE size = ClientSize(window);
  const RECT whole{0, 0, size.cx, size.cy};
  RECT added = rect != nullptr ? *rect : whole;
  added.left = std::max(added.left, whole.left);
  added.top = std::max(added.top, whole.top);
  added.right = std::min(added.right, whole.right);
  added.bottom = std::min(added.bottom, whole.bottom);
  // Nothing is left after clipping to the client area, so neither the update region nor the erase
  // flag changes.
  if (added.left >= added.right || added.top >= added.bottom) {
    return;
  }
  // The region is kept as one bounding rectangle: {0, 0, 10, 10} joined with {50, 50, 60, 60}
  // becomes {0, 0, 60, 60}, the space between included.
  if (window.update) {
    RECT& update = *window.update;
    added.left = std::min(added.left, update.left);
    added.top = std::min(added.top, update.top);
    added.right = std::max(added.right, update.right);
    added.bottom = std::max(added.bottom, update.bottom);
  }
  window.update = added;
  // An erase once asked for stays asked for, even if a later call passes false.
  window.eraseRequested = window.eraseRequested || erase;
  // Children are drawn over their parent, so they are painted again after it.
  if (window.parent == nullptr) {
    for (const auto& [handle, child] : UserInterface::Instance().windows) {
      // The child is repainted whole, wherever the changed rectangle lay. The recursion stops
      // there because a child has a parent.
      if (FindWindow(child->parent) == &window) InvalidateClient(*child, nullptr, erase);
    }
  }
}

SDL_Window* SdlWindowOf(HWND window) {
  const Window* found = FindWindow(window);
  return found != nullptr ? found->sdl : nullptr;
}

// Counts whole bytes, so a format with 24 colour bits stored in 4 bytes gives 32.
DWORD BitsPerPixelOfFormat(Uint32 sdlPixelFormat) { return SDL_BYTESPERPIXEL(sdlPixelFormat) * 8; }

}  // namespace platform
