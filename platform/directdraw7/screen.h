// What each window's display holds, before gamma: in a window a client-sized
// picture that blits onto the window primary write, in full screen a copy
// of the flip chain's front buffer. Presenting shows that picture through
// the shared presenter, through the gamma look-up unless it is the
// identity, and counts.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/directdraw7/pixel_view.h"
#include "platform/presenter.h"

namespace platform::ddraw {

class Screen {
 public:
  // Keeps the overlapping part of the picture; new parts are black.
  void Resize(int width, int height);
  PixelView View();

  void Present(HWND window, bool waitForRefresh, const ChannelLookup* lookup);
  void WaitForRefresh(HWND window) { presenter_.WaitForRefresh(window); }

  bool presented() const { return presents_ > 0; }
  int presents() const { return presents_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint32_t>& picture() const { return picture_; }
  // After gamma.
  const std::vector<std::uint32_t>& shown() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> picture_;
  Presenter presenter_;
  int presents_ = 0;
};

// The screen of a window, made on first use.
Screen& ScreenOf(HWND window);
// Null when nothing was ever presented in the window.
const Screen* PresentedScreen(HWND window);

}  // namespace platform::ddraw
