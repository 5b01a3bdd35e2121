// PNG encoding with zlib.
#include "platform/direct3d9/png_writer.h"

#include <zlib.h>

#include <cstdio>

#include "platform/file_system.h"

namespace platform::d3d {
namespace {

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// Length, type, data and the CRC over type and data.
void AppendChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
                 const std::vector<std::uint8_t>& data) {
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeStart = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
  AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// Each row starts with filter type 0 (none), then R, G, B per pixel.
std::vector<std::uint8_t> RawRows(const std::uint32_t* argb, int width, int height, int rowPixels) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * width));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::uint32_t* row = argb + static_cast<std::size_t>(y) * rowPixels;
    for (int x = 0; x < width; ++x) {
      raw.push_back(static_cast<std::uint8_t>(row[x] >> 16));
      raw.push_back(static_cast<std::uint8_t>(row[x] >> 8));
      raw.push_back(static_cast<std::uint8_t>(row[x]));
    }
  }
  return raw;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const std::uint32_t* argb, int width, int height,
                                    int rowPixels) {
  if (width <= 0 || height <= 0) {
    return {};
  }
  const std::vector<std::uint8_t> raw = RawRows(argb, width, height, rowPixels);
  uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> compressed(compressedSize);
  if (compress(compressed.data(), &compressedSize, raw.data(), static_cast<uLong>(raw.size())) !=
      Z_OK) {
    return {};
  }
  compressed.resize(compressedSize);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  AppendBigEndian(header, static_cast<std::uint32_t>(width));
  AppendBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", compressed);
  AppendChunk(png, "IEND", {});
  return png;
}

// Through the path mapping, so "Shots\Cap.png" lands in an existing
// "shots" folder; a failed close loses the bytes as surely as a failed write.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = platform::OpenFile(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace platform::d3d
