// The memory behind every surface: rows of 32-bit A8R8G8B8 (or X8R8G8B8)
// pixels, or of 16-bit V8U8 bump texels (two signed bytes, du then dv), each
// row padded so that the pitch is a multiple of 16 bytes, as a driver's would
// be; code that locks a surface must honour the pitch.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/direct3d9/direct3d9.h"

namespace platform::d3d {

class PixelBuffer {
 public:
  PixelBuffer(int width, int height, D3DFORMAT format)
      : width_(width),
        height_(height),
        format_(format),
        pitch_((width * BytesPerPixel(format) + 15) / 16 * 16),
        bytes_(static_cast<std::size_t>(pitch_) * height) {}

  static int BytesPerPixel(D3DFORMAT format) { return format == D3DFMT_V8U8 ? 2 : 4; }

  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  D3DFORMAT format() const { return format_; }
  // X8R8G8B8 pixels carry no alpha: they read as opaque.
  bool opaque() const { return format_ == D3DFMT_X8R8G8B8; }
  bool bumpTexels() const { return format_ == D3DFMT_V8U8; }

  std::uint32_t* Row(int y) {
    return reinterpret_cast<std::uint32_t*>(bytes_.data() + static_cast<std::size_t>(y) * pitch_);
  }
  const std::uint32_t* Row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(bytes_.data() +
                                                  static_cast<std::size_t>(y) * pitch_);
  }
  std::uint8_t* bytes() { return bytes_.data(); }
  std::uint8_t* RowBytes(int y) { return bytes_.data() + static_cast<std::size_t>(y) * pitch_; }
  const std::int8_t* SignedRow(int y) const {
    return reinterpret_cast<const std::int8_t*>(bytes_.data() +
                                                static_cast<std::size_t>(y) * pitch_);
  }

  // Copies the overlapping top-left part of another buffer of the same
  // pixel size.
  void CopyFrom(const PixelBuffer& source) {
    const int rows = std::min(height_, source.height_);
    const int rowBytes = std::min(width_, source.width_) * BytesPerPixel(format_);
    for (int y = 0; y < rows; ++y) {
      std::memcpy(Row(y), source.Row(y), rowBytes);
    }
  }

 private:
  int width_;
  int height_;
  D3DFORMAT format_;
  int pitch_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace platform::d3d
