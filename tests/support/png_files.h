// Pictures for tests, written as PNG files by libpng, so that the engine's
// reader is fed files it did not write itself.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// RGB or RGBA bytes, row after row.
inline bool WritePngBytes(const std::string& path, int width, int height, bool alpha,
                          const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// Pixels are 0xAARRGGBB, row after row.
inline bool WriteArgbPng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(pixels.size() * 4);
  for (std::uint32_t argb : pixels) {
    for (int shift : {16, 8, 0, 24}) bytes.push_back(static_cast<std::uint8_t>(argb >> shift));
  }
  return WritePngBytes(path, width, height, true, bytes);
}

}  // namespace test_support
