/*
 * Keeps one 32-bit picture per window: callers set its size with Resize, write through View, then
 * call Present. A change of size replaces the buffer, so a view taken earlier must not be used
 * afterwards.
 */
#include "platform/directdraw7/screen.h"

#include <algorithm>
#include <map>

namespace platform::ddraw {

void Screen::Resize(int width, int height) {
  if (width == width_ && height == height_) {
    return;
  }
  // The vector starts zeroed, which makes newly exposed parts black.
  std::vector<std::uint32_t> resized(static_cast<std::size_t>(width) * height);
  const int rows = std::min(height, height_);
  const int columns = std::min(width, width_);
  for (int y = 0; y < rows; ++y) {
    std::copy_n(picture_.begin() + static_cast<std::ptrdiff_t>(y) * width_, columns,
                resized.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  picture_ = std::move(resized);
  width_ = width;
  height_ = height;
}

PixelView Screen::View() {
  return PixelView{reinterpret_cast<std::uint8_t*>(picture_.data()), width_, height_,
                   width_ * 4, 4};
}

void Screen::Present(HWND window, bool waitForRefresh, const ChannelLookup* lookup) {
  // Counted before the empty check, so presented() turns true even for a picture without pixels.
  ++presents_;
  if (picture_.empty()) {
    return;
  }
  presenter_.Show(window, FrameView{picture_.data(), width_, height_, width_ * 4}, waitForRefresh,
                  lookup);
}

const std::vector<std::uint32_t>& Screen::shown() const {
  return presenter_.lookedUp().empty() ? picture_ : presenter_.lookedUp();
}

namespace {

// Map nodes stay put, so references from ScreenOf survive later insertions.
std::map<HWND, Screen>& Screens() {
  static std::map<HWND, Screen> screens;
  return screens;
}

}  // namespace

Screen& ScreenOf(HWND window) { return Screens()[window]; }

// Uses find, since operator[] would create a screen.
const Screen* PresentedScreen(HWND window) {
  const auto found = Screens().find(window);
  return found != Screens().end() && found->second.presented() ? &found->second : nullptr;
}

}  // namespace platform::ddraw
