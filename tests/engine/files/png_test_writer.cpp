// PNG test files: chunk framing with CRCs, forward row filters and zlib.
#include "png_test_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace test_images {

namespace {

// Builds PNG files in memory from raw pixels. MakePng passes the pixels through FilterRows,
// Deflate and IdatChunks, and PngChunk frames each part with its length and CRC. The steps can
// also be called one by one, which lets a test assemble chunks in another order or with other
// data.
void PutBig32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For 12, 9, 10 the
// estimate is 11: a and c are both 1 away, so the result is 12. The estimate can leave the byte
// range, hence int.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

int Predict(std::uint8_t filter, int left, int above, int upperLeft) {
  switch (filter) {
    case 1:
      return left;
    case 2:
      return above;
    case 3:
      return (left + above) / 2;
    case 4:
      return Paeth(left, above, upperLeft);
    default:
      return 0;
  }
}

}  // namespace

Bytes PngSignature() { return {137, 'P', 'N', 'G', 13, 10, 26, 10}; }

// The length field counts only the data, and the CRC skips those first 4 bytes. The type must have
// four characters, as it is copied without padding.
Bytes PngChunk(const std::string& type, const Bytes& data) {
  Bytes chunk;
  PutBig32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  PutBig32(chunk, static_cast<std::uint32_t>(crc));
  return chunk;
}

Bytes PngHeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colorType,
                    std::uint8_t interlace) {
  Bytes data;
  PutBig32(data, width);
  PutBig32(data, height);
  data.insert(data.end(), {bitDepth, colorType, 0, 0, interlace});
  return data;
}

// Predicts from the unfiltered pixels, not from the output. filters must not be empty, because its
// size is a divisor.
Bytes FilterRows(const Bytes& pixels, std::size_t rowSize, std::size_t height, std::size_t pixelStep,
                 const std::vector<std::uint8_t>& filters) {
  Bytes out;
  out.reserve((rowSize + 1) * height);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t filter = filters[y % filters.size()];
    out.push_back(filter);
    const std::uint8_t* row = pixels.data() + y * rowSize;
    const std::uint8_t* above = y > 0 ? row - rowSize : nullptr;
    for (std::size_t i = 0; i < rowSize; ++i) {
      const int left = i >= pixelStep ? row[i - pixelStep] : 0;
      const int up = above != nullptr ? above[i] : 0;
      const int upperLeft = above != nullptr && i >= pixelStep ? above[i - pixelStep] : 0;
      // The difference wraps modulo 256: a byte of 5 with prediction 250 is stored as 11, and 250
      // + 11 wraps back to 5.
      out.push_back(static_cast<std::uint8_t>(row[i] - Predict(filter, left, up, upperLeft)));
    }
  }
  return out;
}

Bytes Deflate(const Bytes& raw) {
  // Starts as the worst-case size; compress then replaces it with the real one, to which the
  // buffer is cut.
  uLongf size = compressBound(raw.size());
  Bytes out(size);
  if (compress(out.data(), &size, raw.data(), raw.size()) != Z_OK) throw std::runtime_error("compress failed");
  out.resize(size);
  return out;
}

Bytes IdatChunks(const Bytes& compressed, std::size_t idatSize) {
  // The step is at least 1 so that the loop advances. Splitting 25 bytes by 10 gives chunks of 10,
  // 10 and 5.
  const std::size_t step = idatSize == 0 ? std::max<std::size_t>(compressed.size(), 1) : idatSize;
  Bytes out;
  for (std::size_t at = 0; at < compressed.size(); at += step) {
    const auto first = compressed.begin() + static_cast<std::ptrdiff_t>(at);
    const Bytes part(first, first + static_cast<std::ptrdiff_t>(std::min(step, compressed.size() - at)));
    const Bytes chunk = PngChunk("IDAT", part);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

Bytes MakePng(const Bytes& pixels, std::uint32_t width, std::uint32_t height, std::uint8_t colorType,
              const PngLayout& layout) {
  // Any colour type other than 6 is laid out with 3 bytes per pixel.
  const std::size_t step = colorType == 6 ? 4 : 3;
  Bytes file = PngSignature();
  const Bytes header = PngChunk("IHDR", PngHeaderData(width, height, 8, colorType));
  file.insert(file.end(), header.begin(), header.end());
  const Bytes data = IdatChunks(Deflate(FilterRows(pixels, step * width, height, step, layout.filters)), layout.idatSize);
  file.insert(file.end(), data.begin(), data.end());
  if (layout.withIend) {
    const Bytes end = PngChunk("IEND", {});
    file.insert(file.end(), end.begin(), end.end());
  }
  return file;
}

}  // namespace test_images
