// A small PNG writer for the reader tests, the differential test and the
// fuzz seeds: any row filter per row, image data split over several IDAT
// chunks, and chunks in any order, each with a correct CRC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_images {

using Bytes = std::vector<std::uint8_t>;

Bytes PngSignature();
// Length, type, data and the CRC over type and data.
Bytes PngChunk(const std::string& type, const Bytes& data);
Bytes PngHeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colorType,
                    std::uint8_t interlace = 0);

// Rows of rowSize bytes, each prefixed by its filter type and filtered with
// it; filters[y % filters.size()] is row y's. Unknown types copy the row.
Bytes FilterRows(const Bytes& pixels, std::size_t rowSize, std::size_t height, std::size_t pixelStep,
                 const std::vector<std::uint8_t>& filters);
Bytes Deflate(const Bytes& raw);

struct PngLayout {
  std::vector<std::uint8_t> filters{0};
  // Bytes of compressed data per IDAT chunk; 0 puts it all in one.
  std::size_t idatSize = 0;
  bool withIend = true;
};

// An 8-bit RGB (colour type 2) or RGBA (6) picture.
Bytes MakePng(const Bytes& pixels, std::uint32_t width, std::uint32_t height, std::uint8_t colorType,
              const PngLayout& layout = {});

// The IDAT chunks of already compressed data, idatSize bytes each (0: one).
Bytes IdatChunks(const Bytes& compressed, std::size_t idatSize);

}  // namespace test_images
