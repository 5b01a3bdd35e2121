// Shows frames in the window's SDL surface, which the device layer presenting
// through it takes over from painting: stretched to the client area in a
// window, into the frame's place on the screen in full screen. Waiting for
// the display's next refresh period is the caller's choice (the window
// surface itself has no vertical sync). A per-channel look-up, when given,
// maps every pixel on the way; its result is kept, so that what the display
// would show can be read back. Under SDL's dummy driver nothing is shown and
// nothing waits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/channel_lookup.h"
#include "platform/win_types.h"

namespace platform {

// Rows of 0xAARRGGBB pixels, `pitch` bytes apart.
struct FrameView {
  const std::uint32_t* pixels;
  int width;
  int height;
  int pitch;
};

class Presenter {
 public:
  void Show(HWND window, const FrameView& frame, bool waitForRefresh,
            const ChannelLookup* lookup = nullptr);
  void WaitForRefresh(HWND window);

  // The last frame shown through a look-up (unpadded rows); empty when the
  // last frame was shown without one.
  const std::vector<std::uint32_t>& lookedUp() const { return lookedUp_; }

 private:
  FrameView LookUp(const FrameView& frame, const ChannelLookup& lookup);

  PixelMapper mapper_;
  std::vector<std::uint32_t> lookedUp_;
  std::uint64_t lastShown_ = 0;
};

}  // namespace platform
