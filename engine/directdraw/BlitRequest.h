// One call of the blitter with its switches decoded, and the part of its
// rectangle that survives clipping: what both blitter implementations share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace blitter {

struct BlitRequest {
  std::byte* destination = nullptr;
  int32_t destinationPitch = 0;
  int32_t destinationX = 0;
  int32_t destinationY = 0;
  int32_t clipLeft = 0;
  int32_t clipTop = 0;
  int32_t clipRight = 0;
  int32_t clipBottom = 0;
  const std::byte* source = nullptr;
  int32_t sourcePitch = 0;
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool horizontalMirror = false;
  bool verticalMirror = false;
  bool colourKey = false;
  uint32_t translucency = 0;
  bool perPixelAlpha = false;
  uint32_t fillColour = 0;
};

// The drawn rectangle in destination coordinates, and how many columns and
// rows clipping cut off its left and top edges.
struct ClippedArea {
  int32_t destinationX = 0;
  int32_t destinationY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t cutLeft = 0;
  int32_t cutTop = 0;
};

// Nothing when the call draws nothing: a size below 1, or a rectangle that
// lies wholly outside the clip rectangle.
std::optional<ClippedArea> ClipBlitArea(const BlitRequest& request);

// Address of pixel (x, y) of a buffer; 64-bit arithmetic, so that large
// rows times pitches cannot overflow.
template <class Byte>
Byte* PixelAddress(Byte* origin, int32_t pitch, int32_t x, int32_t y) {
  return origin + static_cast<std::ptrdiff_t>(y) * pitch +
         static_cast<std::ptrdiff_t>(x) * 4;
}

}  // namespace blitter
