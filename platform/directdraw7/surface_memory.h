// The pixels of one surface: rows `pitch` bytes apart (the row's bytes
// rounded up to 16, plus the driver's extra padding), between guard rows
// above and below. Everything outside the pixels themselves (guard rows and
// the tail of each row) holds a known byte, so that writes beside the
// pixels, which a sanitizer would not see inside one allocation, can be
// found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/directdraw7/pixel_view.h"

namespace platform::ddraw {

class SurfaceMemory {
 public:
  SurfaceMemory(int width, int height, int bytesPerPixel, int extraRowPadding);

  int width() const { return width_; }
  int height() const { return height_; }
  int bytesPerPixel() const { return bytesPerPixel_; }
  int pitch() const { return pitch_; }
  std::size_t bytes() const { return static_cast<std::size_t>(pitch_) * height_; }

  std::uint8_t* Row(int y) { return pixels() + static_cast<std::ptrdiff_t>(y) * pitch_; }
  const std::uint8_t* Row(int y) const {
    return pixels() + static_cast<std::ptrdiff_t>(y) * pitch_;
  }
  std::uint8_t* pixels() { return storage_.data() + GuardBytes(); }
  const std::uint8_t* pixels() const { return storage_.data() + GuardBytes(); }

  PixelView View() { return PixelView{pixels(), width_, height_, pitch_, bytesPerPixel_}; }

  // Zero pixels, guards intact.
  void Clear();
  bool GuardsIntact() const;

 private:
  static constexpr int kGuardRows = 2;
  static constexpr std::uint8_t kGuardByte = 0xA5;

  std::size_t GuardBytes() const { return static_cast<std::size_t>(pitch_) * kGuardRows; }

  int width_;
  int height_;
  int bytesPerPixel_;
  int pitch_;
  std::vector<std::uint8_t> storage_;
};

}  // namespace platform::ddraw
