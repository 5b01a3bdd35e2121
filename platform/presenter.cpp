// Presentation through the SDL window surface.
#include "platform/presenter.h"

#include <SDL.h>

#include <cstring>

#include "platform/event_script.h"
#include "platform/sdl_window.h"
#include "platform/window_state.h"

namespace platform {
namespace {

// Copies a frame to the window's SDL surface and then updates the screen from it. Show maps the
// frame through LookUp if a table is given, blits it, and may call WaitForRefresh just before the
// update. lookedUp_ keeps the mapped pixels after the call, and lastShown_ carries the time from
// one wait to the next.
bool DummyVideo() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "dummy") == 0;
}

SDL_Rect Destination(HWND window, const SDL_Surface& screen) {
  const std::optional<WindowState> state = ReadWindowState(window);
  if (state && state->fullScreen) {
    const RECT& frame = state->frameOnScreen;
    // An empty frame rectangle falls back to the whole surface.
    if (frame.right > frame.left && frame.bottom > frame.top) {
      return SDL_Rect{frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
    }
  }
  return SDL_Rect{0, 0, screen.w, screen.h};
}

}  // namespace

void Presenter::Show(HWND window, const FrameView& frame, bool waitForRefresh,
                     const ChannelLookup* lookup) {
  NoteFramePresented();
  const FrameView shown = lookup != nullptr ? LookUp(frame, *lookup) : frame;
  if (lookup == nullptr) {
    lookedUp_.clear();
  }
  SDL_Window* sdl = SdlWindowOf(window);
  SDL_Surface* screen = sdl != nullptr ? SDL_GetWindowSurface(sdl) : nullptr;
  // Tested after the look-up, so lookedUp_ is filled even when nothing can be shown.
  if (screen == nullptr || DummyVideo()) {
    return;
  }
  // SDL only reads the source of a blit.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(shown.pixels), shown.width, shown.height, 32, shown.pitch,
      SDL_PIXELFORMAT_ARGB8888);
  if (source == nullptr) {
    return;
  }
  // SDL blends surfaces with an alpha channel by default; this copies the pixels whatever their
  // alpha.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_Rect destination = Destination(window, *screen);
  if (destination.w == shown.width && destination.h == shown.height) {
    SDL_BlitSurface(source, nullptr, screen, &destination);
  } else {
    SDL_BlitScaled(source, nullptr, screen, &destination);
  }
  // Frees only the wrapper; the pixels stay with their owner.
  SDL_FreeSurface(source);
  if (waitForRefresh) {
    WaitForRefresh(window);
  }
  SDL_UpdateWindowSurface(sdl);
}

FrameView Presenter::LookUp(const FrameView& frame, const ChannelLookup& lookup) {
  mapper_.Prepare(lookup);
  lookedUp_.resize(static_cast<std::size_t>(frame.width) * frame.height);
  std::uint32_t* out = lookedUp_.data();
  for (int y = 0; y < frame.height; ++y) {
    // The pitch counts bytes, so rows are stepped through a byte pointer. With width 640 and pitch
    // 2624, source rows start 2624 bytes apart while the output rows take 2560.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        reinterpret_cast<const std::uint8_t*>(frame.pixels) +
        static_cast<std::ptrdiff_t>(y) * frame.pitch);
    mapper_.MapRow(row, out, frame.width);
    out += frame.width;
  }
  return FrameView{lookedUp_.data(), frame.width, frame.height,
                   static_cast<int>(frame.width * sizeof(std::uint32_t))};
}

void Presenter::WaitForRefresh(HWND window) {
  SDL_DisplayMode mode;
  if (DummyVideo()) {
    return;
  }
  if (SDL_GetWindowDisplayMode(SdlWindowOf(window), &mode) != 0 || mode.refresh_rate <= 0) {
    return;
  }
  const std::uint64_t period = SDL_GetPerformanceFrequency() / mode.refresh_rate;
  const std::uint64_t due = lastShown_ + period;
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (lastShown_ != 0 && now < due) {
    // SDL_Delay may oversleep, so it gets one millisecond less and the loop spins for the rest:
    // with 5.4 ms left this is 5, and it sleeps 4.
    const std::uint64_t milliseconds = (due - now) * 1000 / SDL_GetPerformanceFrequency();
    if (milliseconds > 1) {
      SDL_Delay(static_cast<Uint32>(milliseconds - 1));
    }
    while ((now = SDL_GetPerformanceCounter()) < due) {
    }
  }
  // Stores the actual time, not the due time, so a late frame does not shorten the next wait.
  lastShown_ = now;
}

}  // namespace platform
