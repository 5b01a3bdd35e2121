// Rows of pixels of 1, 2 or 4 bytes somewhere in memory, and the copies and
// fills between them: surfaces and the pictures windows show.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace platform::ddraw {

struct PixelView {
  std::uint8_t* pixels;
  int width;
  int height;
  int pitch;
  int bytesPerPixel;

  std::uint8_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * pitch; }
};

// Writes the low bytes of the value into every pixel of the rectangle, which
// lies inside the view.
void Fill(const PixelView& view, const RECT& rect, DWORD value);

// Stretches the source rectangle onto the destination rectangle by nearest
// pixel: destination pixel (x, y) of a w x h rectangle takes source pixel
// (floor((x + 0.5) * sw / w), floor((y + 0.5) * sh / h)) of the source
// rectangle. Only the part `clip` of the destination rectangle (inside the
// view) is written; clipping does not move the mapping. Both views have the
// same pixel size.
void StretchCopy(const PixelView& destination, const RECT& destRect, const RECT& clip,
                 const PixelView& source, const RECT& sourceRect);

}  // namespace platform::ddraw
