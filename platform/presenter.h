// Shows presented frames in the window's SDL surface, which the device takes
// over from painting: stretched to the client area in a window, into the
// frame's place on the screen in full screen. With the vertical-sync
// interval the presenter waits for the display's next refresh period (the
// window surface itself has no vertical sync). Under SDL's dummy driver
// nothing is shown and nothing waits.
#pragma once

#include <cstdint>

#include "platform/direct3d9/pixel_buffer.h"

namespace platform::d3d {

class Presenter {
 public:
  void Show(HWND window, const PixelBuffer& frame, UINT presentationInterval);

 private:
  void WaitForRefresh(HWND window);

  std::uint64_t lastShown_ = 0;
};

}  // namespace platform::d3d
