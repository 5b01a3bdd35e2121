// PCX test files: header fields, line-local runs and the palette block.
#include "pcx_test_writer.h"

#include <algorithm>

namespace test_images {

namespace {

// Builds PCX files in memory from interleaved pixels. MakePcxFile joins a 128-byte header, the
// run-length codes of each plane line and, for a single plane, a palette block. The header and run
// builders can also be called alone, so a test can change a field or the line length before
// joining the parts.
void PutLittle16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A byte of 192 or more marks a count in its low six bits, so runs end at 63 and a lone pixel of
// 192 or more needs a count of 1. Seventy fives become 255, 5, 199, 5; a single 200 becomes 193,
// 200.
void EncodeLine(const std::vector<std::uint8_t>& line, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < line.size();) {
    std::size_t run = 1;
    while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
    if (run > 1 || line[i] >= 192) out.push_back(static_cast<std::uint8_t>(192 | run));
    out.push_back(line[i]);
    i += run;
  }
}

}  // namespace

// The maxima are inclusive, so a width of 320 gives xMax 319.
PcxHeaderFields PcxHeaderFor(int width, int height, int planes) {
  PcxHeaderFields fields;
  fields.xMax = static_cast<std::uint16_t>(width - 1);
  fields.yMax = static_cast<std::uint16_t>(height - 1);
  fields.planes = static_cast<std::uint8_t>(planes);
  fields.bytesPerLine = static_cast<std::uint16_t>(width);
  return fields;
}

// Writes the fields unchecked, so deliberately wrong values reach the file; bytes without a field
// stay zero.
std::vector<std::uint8_t> MakePcxHeader(const PcxHeaderFields& fields) {
  std::vector<std::uint8_t> header(128, 0);
  header[0] = fields.manufacturer;
  header[1] = fields.version;
  header[2] = fields.encoding;
  header[3] = fields.bitsPerPlane;
  PutLittle16(header, 4, fields.xMin);
  PutLittle16(header, 6, fields.yMin);
  PutLittle16(header, 8, fields.xMax);
  PutLittle16(header, 10, fields.yMax);
  header[65] = fields.planes;
  PutLittle16(header, 66, fields.bytesPerLine);
  PutLittle16(header, 68, fields.paletteType);
  return header;
}

// lineBytes must be at least width, because line[x] is written without a bounds check.
std::vector<std::uint8_t> EncodePcxRuns(const std::vector<std::uint8_t>& pixels, int width, int height, int planes,
                                        int lineBytes) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
  for (int y = 0; y < height; ++y) {
    for (int p = 0; p < planes; ++p) {
      std::fill(line.begin(), line.end(), 0);
      for (int x = 0; x < width; ++x) line[x] = pixels[(static_cast<std::size_t>(y) * width + x) * planes + p];
      EncodeLine(line, out);
    }
  }
  return out;
}

std::vector<std::uint8_t> PcxPaletteBlock(const std::vector<std::uint8_t>& palette768) {
  std::vector<std::uint8_t> block{12};
  Append(block, palette768);
  // Pads a short palette with zeros and cuts a long one, so an empty palette still gives 769
  // bytes.
  block.resize(769, 0);
  return block;
}

std::vector<std::uint8_t> MakePcxFile(const std::vector<std::uint8_t>& pixels, int width, int height, int planes,
                                      const std::vector<std::uint8_t>& palette768) {
  std::vector<std::uint8_t> file = MakePcxHeader(PcxHeaderFor(width, height, planes));
  Append(file, EncodePcxRuns(pixels, width, height, planes, width));
  if (planes == 1) Append(file, PcxPaletteBlock(palette768));
  return file;
}

// The two arguments must be different vectors, since insert may not copy a range from its own
// vector.
void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace test_images
