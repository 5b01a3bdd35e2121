// A small PNG writer for screen captures: 8-bit RGB, one zlib-compressed
// image data chunk, no filtering. Alpha is dropped, since captured frames
// carry none that means anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3d {

// `argb` holds `height` rows of `width` pixels, `rowPixels` apart. Empty on
// failure.
std::vector<std::uint8_t> EncodePng(const std::uint32_t* argb, int width, int height,
                                    int rowPixels);

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace platform::d3d
