/*
 * Lays out a surface's pixels between guard bytes and checks that those bytes are unchanged. Clear
 * writes only real pixels, so it neither damages nor repairs guards.
 */
#include "platform/directdraw7/surface_memory.h"

#include <algorithm>
#include <cstring>

namespace platform::ddraw {

// Five 2-byte pixels need 10 bytes, rounded up to 16; padding of 8 gives a pitch of 24. Three rows
// plus four guard rows take 168 bytes.
SurfaceMemory::SurfaceMemory(int width, int height, int bytesPerPixel, int extraRowPadding)
    : width_(width),
      height_(height),
      bytesPerPixel_(bytesPerPixel),
      pitch_((width * bytesPerPixel + 15) / 16 * 16 + extraRowPadding),
      storage_(static_cast<std::size_t>(pitch_) * (height + 2 * kGuardRows), kGuardByte) {
  Clear();
}

void SurfaceMemory::Clear() {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * bytesPerPixel_;
  for (int y = 0; y < height_; ++y) {
    std::memset(Row(y), 0, rowBytes);
  }
}

bool SurfaceMemory::GuardsIntact() const {
  const auto guard = [](const std::uint8_t* begin, const std::uint8_t* end) {
    return std::all_of(begin, end, [](std::uint8_t byte) { return byte == kGuardByte; });
  };
  const std::uint8_t* start = storage_.data();
  if (!guard(start, start + GuardBytes()) ||
      !guard(start + GuardBytes() + bytes(), start + storage_.size())) {
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * bytesPerPixel_;
  for (int y = 0; y < height_; ++y) {
    // The tail of each row, from its last pixel to the pitch.
    if (!guard(Row(y) + rowBytes, Row(y) + pitch_)) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::ddraw
