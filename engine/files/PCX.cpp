// PCX reading: header test, run-length decoding into interleaved pixels and
// the trailing 256-colour palette of 8-bit pictures.
#include "engine/files/PCX.h"

#include <new>

#include "engine/files/FileBytesLeft.h"

namespace {

constexpr int kPaletteMarker = 12;
constexpr int kRunFlag = 192;
constexpr int kRunLengthMask = 63;

std::uint32_t ReadLittle16(const unsigned char* bytes) { return bytes[0] | (bytes[1] << 8); }

struct PCXHeaderFields {
  explicit PCXHeaderFields(const unsigned char* h)
      : manufacturer(h[0]),
        version(h[1]),
        encoding(h[2]),
        bitsPerPlane(h[3]),
        xMin(ReadLittle16(h + 4)),
        yMin(ReadLittle16(h + 6)),
        xMax(ReadLittle16(h + 8)),
        yMax(ReadLittle16(h + 10)),
        planes(h[65]),
        bytesPerLine(ReadLittle16(h + 66)),
        paletteType(ReadLittle16(h + 68)) {}

  std::uint32_t manufacturer, version, encoding, bitsPerPlane;
  std::uint32_t xMin, yMin, xMax, yMax;
  std::uint32_t planes, bytesPerLine, paletteType;
};

// The most image bytes that `bytes` bytes of run-length data can produce:
// every pair a run of 63, an odd byte one literal.
std::uint64_t MostDecodedBytes(std::int64_t bytes) {
  const auto n = static_cast<std::uint64_t>(bytes);
  return n / 2 * kRunLengthMask + n % 2;
}

// Walks the decoded byte stream over plane lines of lineBytes bytes, of
// which the first `width` are pixels and the rest writer padding.
class PlaneLineCursor {
 public:
  PlaneLineCursor(unsigned char* pixels, std::uint32_t width, std::uint32_t planes, std::uint32_t lineBytes,
                  bool swapRB)
      : row_(pixels), width_(width), planes_(planes), lineBytes_(lineBytes), swapRB_(swapRB && planes >= 3) {}

  void Put(unsigned char value) {
    if (x_ < width_) row_[static_cast<std::size_t>(x_) * planes_ + TargetByte()] = value;
    if (++x_ < lineBytes_) return;
    x_ = 0;
    if (++plane_ < planes_) return;
    plane_ = 0;
    row_ += static_cast<std::size_t>(width_) * planes_;
  }

 private:
  std::uint32_t TargetByte() const {
    if (!swapRB_ || plane_ == 1 || plane_ == 3) return plane_;
    return 2 - plane_;
  }

  unsigned char* row_;
  std::uint32_t width_, planes_, lineBytes_;
  bool swapRB_;
  std::uint32_t x_ = 0;
  std::uint32_t plane_ = 0;
};

}  // namespace

bool IsValidPCXHeader(const unsigned char* header) {
  const PCXHeaderFields h(header);
  const bool knownVersion = h.version == 0 || h.version == 2 || h.version == 5;
  const bool knownPlanes = h.planes == 1 || h.planes == 3 || h.planes == 4;
  return h.manufacturer == 10 && knownVersion && h.encoding == 1 && h.bitsPerPlane == 8 && h.xMax > h.xMin &&
         h.yMax > h.yMin && knownPlanes && h.bytesPerLine > 0 && h.paletteType == 1;
}

void PCXClass::Clear() {
  delete[] pixels;
  delete[] palette;
  pixels = nullptr;
  palette = nullptr;
  width = height = bitsPerPixel = rowSize = 0;
}

bool PCXClass::Read(FILE* file, bool swapRB) {
  unsigned char header[kPCXHeaderSize];
  if (std::fread(header, 1, sizeof(header), file) != sizeof(header) || !IsValidPCXHeader(header)) return false;
  Clear();
  const PCXHeaderFields h(header);
  width = h.xMax - h.xMin + 1;
  height = h.yMax - h.yMin + 1;
  bitsPerPixel = 8 * h.planes;
  rowSize = width * h.planes;
  // Writers pad odd widths to the header's line length; those bytes are skipped.
  const std::uint32_t lineBytes = h.bytesPerLine > width ? h.bytesPerLine : width;
  const bool ok = DecodeRuns(file, h.planes, lineBytes, swapRB) && (bitsPerPixel != 8 || ReadPalette(file));
  if (!ok) Clear();
  return ok;
}

bool PCXClass::DecodeRuns(FILE* file, std::uint32_t planes, std::uint32_t lineBytes, bool swapRB) {
  const std::uint64_t total = std::uint64_t{height} * planes * lineBytes;
  const std::int64_t available = BytesLeftInFile(file);
  if (available >= 0 && MostDecodedBytes(available) < total) return false;
  pixels = new (std::nothrow) unsigned char[std::size_t{height} * rowSize];
  if (pixels == nullptr) return false;

  PlaneLineCursor cursor(pixels, width, planes, lineBytes, swapRB);
  for (std::uint64_t produced = 0; produced < total;) {
    const int code = std::getc(file);
    if (code == EOF) return false;
    int value = code;
    std::uint32_t count = 1;
    if (code >= kRunFlag) {
      count = code & kRunLengthMask;
      value = std::getc(file);
      if (value == EOF) return false;
    }
    // A run may cross plane lines and rows, but never the end of the image.
    for (; count > 0 && produced < total; --count, ++produced) cursor.Put(static_cast<unsigned char>(value));
  }
  return true;
}

bool PCXClass::ReadPalette(FILE* file) {
  if (std::fseek(file, -(kPCXPaletteSize + 1), SEEK_END) != 0 || std::getc(file) != kPaletteMarker) return false;
  palette = new (std::nothrow) unsigned char[kPCXPaletteSize];
  return palette != nullptr && std::fread(palette, 1, kPCXPaletteSize, file) == kPCXPaletteSize;
}
