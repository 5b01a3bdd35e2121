// Builds PCX files byte by byte for the reader tests and the fuzz seeds, so
// every header field and every run can be set exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace test_images {

struct PcxHeaderFields {
  std::uint8_t manufacturer = 10;
  std::uint8_t version = 5;
  std::uint8_t encoding = 1;
  std::uint8_t bitsPerPlane = 8;
  std::uint16_t xMin = 0;
  std::uint16_t yMin = 0;
  std::uint16_t xMax = 0;
  std::uint16_t yMax = 0;
  std::uint8_t planes = 1;
  std::uint16_t bytesPerLine = 0;
  std::uint16_t paletteType = 1;
};

// A header for a width x height picture with line length = width.
PcxHeaderFields PcxHeaderFor(int width, int height, int planes);

std::vector<std::uint8_t> MakePcxHeader(const PcxHeaderFields& fields);

// Run-length codes for interleaved pixels, row by row and plane by plane,
// each plane line padded with zeros to lineBytes. Runs stay inside a line.
std::vector<std::uint8_t> EncodePcxRuns(const std::vector<std::uint8_t>& pixels, int width, int height, int planes,
                                        int lineBytes);

// The palette block of 8-bit pictures: marker 12 and 768 bytes.
std::vector<std::uint8_t> PcxPaletteBlock(const std::vector<std::uint8_t>& palette768);

// A whole file: header, runs and, for one plane, the palette block.
std::vector<std::uint8_t> MakePcxFile(const std::vector<std::uint8_t>& pixels, int width, int height, int planes,
                                      const std::vector<std::uint8_t>& palette768 = {});

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes);

}  // namespace test_images
