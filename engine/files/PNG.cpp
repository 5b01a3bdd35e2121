// PNG reading: the chunk sequence, the header checks, inflating the joined
// image data and undoing the row filters.
#include "engine/files/PNG.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "engine/files/FileBytesLeft.h"

namespace {

// Turns a PNG stream into rows of plain pixels in one forward pass over the file. The chunk loop
// hands the header to a check that fixes the row size, collects image data in a list, then joins,
// inflates and unfilters it when the first other chunk follows. The header must come first,
// because buffer sizes and the unfiltering step derive from its fields. Failures travel up as
// false, and the outermost read then clears whatever was filled in.
constexpr unsigned char kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
constexpr std::uint32_t kLargestChunk = 0x7FFFFFFF;
constexpr std::uint32_t kLargestDimension = 0x7FFFFFFF;
// Two four-byte dimensions and five one-byte fields: 2 * 4 + 5 = 13.
constexpr std::uint32_t kHeaderLength = 13;
constexpr std::uint32_t kCrcLength = 4;
// Deflate cannot expand one input byte into more than 1032 output bytes, so
// image data whose filtered size exceeds that can never be complete.
constexpr std::uint64_t kMostInflatedPerByte = 1032;

constexpr unsigned char kColorGrey = 0, kColorRGB = 2, kColorPalette = 3, kColorGreyAlpha = 4, kColorRGBA = 6;

// The values are the filter byte that stands in front of each row in the inflated data.
enum RowFilter : unsigned char { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3, kFilterPaeth = 4 };

// Each byte is widened before its shift: as a promoted int, a first byte of 128 or more shifted by
// 24 would reach the sign bit. Bytes 0, 0, 1, 2 give 258.
std::uint32_t ReadBig32(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         bytes[3];
}

// A palette pixel is one sample, its index. The 0 for unknown types does not reach the size
// arithmetic, since ReadIHDR refuses such types first.
std::uint32_t SamplesPerPixel(unsigned char colorType) {
  switch (colorType) {
    case kColorGrey:
    case kColorPalette:
      return 1;
    case kColorRGB:
      return 3;
    case kColorGreyAlpha:
      return 2;
    case kColorRGBA:
      return 4;
    default:
      return 0;
  }
}

// The colour type and bit depth pairs the PNG standard allows.
bool IsStandardDepth(unsigned char colorType, unsigned char depth) {
  const bool eightOrSixteen = depth == 8 || depth == 16;
  const bool upToEight = depth == 1 || depth == 2 || depth == 4 || depth == 8;
  switch (colorType) {
    case kColorGrey:
      return upToEight || depth == 16;
    case kColorPalette:
      return upToEight;
    case kColorRGB:
    case kColorGreyAlpha:
    case kColorRGBA:
      return eightOrSixteen;
    default:
      return false;
  }
}

// Picks whichever neighbour is closest to left + above - upperLeft. With 50, 60 and 40 the
// estimate is 70, the distances are 20, 10 and 30, and above wins. Ties go to left, then above;
// the encoder used the same order, so changing it would corrupt pixels.
unsigned char PaethPredictor(int left, int above, int upperLeft) {
  const int estimate = left + above - upperLeft;
  const int toLeft = std::abs(estimate - left);
  const int toAbove = std::abs(estimate - above);
  const int toUpperLeft = std::abs(estimate - upperLeft);
  if (toLeft <= toAbove && toLeft <= toUpperLeft) return static_cast<unsigned char>(left);
  return static_cast<unsigned char>(toAbove <= toUpperLeft ? above : upperLeft);
}

// Undoes one row's filter in place; `above` is the previous row already
// unfiltered (zeros for the first row). Unknown filters leave the row alone.
void UnfilterRow(unsigned char filter, unsigned char* row, const unsigned char* above, std::size_t size,
                 std::size_t step) {
  switch (filter) {
    case kFilterSub:
      // The first step bytes have no pixel to their left and stay as they are. Going upward
      // matters: row[i - step] must already be unfiltered when it is added.
      for (std::size_t i = step; i < size; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - step]);
      break;
    case kFilterUp:
      for (std::size_t i = 0; i < size; ++i) row[i] = static_cast<unsigned char>(row[i] + above[i]);
      break;
    case kFilterAverage:
      for (std::size_t i = 0; i < step; ++i) row[i] = static_cast<unsigned char>(row[i] + above[i] / 2);
      for (std::size_t i = step; i < size; ++i) {
        // The sum is formed as int, so it keeps its ninth bit: 200 and 100 average to 150. Only
        // the final addition wraps to a byte, as the filter requires.
        row[i] = static_cast<unsigned char>(row[i] + (row[i - step] + above[i]) / 2);
      }
      break;
    case kFilterPaeth:
      // With left and upper left both zero the predictor comes out as the byte above, so the first
      // pixel needs no reads before the row.
      for (std::size_t i = 0; i < step; ++i) row[i] = static_cast<unsigned char>(row[i] + PaethPredictor(0, above[i], 0));
      for (std::size_t i = step; i < size; ++i) {
        row[i] = static_cast<unsigned char>(row[i] + PaethPredictor(row[i - step], above[i], above[i - step]));
      }
      break;
    default:
      break;
  }
}

// The compressed data of all records in order, or null when there is none
// or no memory for it.
std::unique_ptr<unsigned char[]> JoinImageData(PNGImageDataList& list, std::uint64_t total) {
  // The total must be the sum of the record lengths, as Decode computes it, because the copies
  // below are bounded by nothing else.
  if (total == 0) return nullptr;
  std::unique_ptr<unsigned char[]> joined(new (std::nothrow) unsigned char[total]);
  if (joined == nullptr) return nullptr;
  std::size_t at = 0;
  for (int i = 0; i < list.NumItems(); ++i) {
    // An empty chunk leaves a record with null data, which must not be passed to memcpy.
    if (list[i]->length == 0) continue;
    std::memcpy(joined.get() + at, list[i]->data, list[i]->length);
    at += list[i]->length;
  }
  return joined;
}

}  // namespace

void PNGChunk::Free() {
  delete[] spare;
  delete[] data;
  spare = nullptr;
  data = nullptr;
}

// Each call drops the previous chunk's data first, so a caller that wants to keep the data must
// take the pointer and null it here, as ReadChunks does. After a failed read the fields may be
// partly filled.
bool PNGChunk::Read(FILE* file) {
  Free();
  length = 0;
  unsigned char head[8];
  if (std::fread(head, 1, sizeof(head), file) != sizeof(head)) return false;
  length = ReadBig32(head);
  std::memcpy(type, head + 4, sizeof(type));
  const std::int64_t left = BytesLeftInFile(file);
  // Tested before allocating, so a false length cannot demand up to 2 GB. The sum is 64-bit and
  // includes the CRC; a negative left skips the comparison, and the short read checks below decide
  // instead.
  if (length > kLargestChunk || (left >= 0 && std::int64_t{length} + kCrcLength > left)) return false;
  if (length > 0) {
    data = new (std::nothrow) unsigned char[length];
    if (data == nullptr || std::fread(data, 1, length, file) != length) return false;
  }
  unsigned char crcBytes[kCrcLength];
  // Reading the CRC also moves the file to the length field of the next chunk.
  if (std::fread(crcBytes, 1, sizeof(crcBytes), file) != sizeof(crcBytes)) return false;
  crc = ReadBig32(crcBytes);
  return true;
}

// The type has no terminating zero, so exactly four bytes are compared and the argument must
// supply at least four.
bool PNGChunk::HasType(const char* fourLetters) const { return std::memcmp(type, fourLetters, sizeof(type)) == 0; }

void PNGClass::Clear() {
  delete[] pixels;
  delete[] palette;
  pixels = nullptr;
  palette = nullptr;
  width = height = bitsPerPixel = rowSize = 0;
  colorType = compressionMethod = filterMethod = interlaceMethod = bitDepth = 0;
}

bool PNGClass::Read(FILE* file, bool swapRB) {
  unsigned char signature[sizeof(kSignature)];
  if (std::fread(signature, 1, sizeof(signature), file) != sizeof(signature) ||
      std::memcmp(signature, kSignature, sizeof(kSignature)) != 0) {
    return false;
  }
  // Clearing waits for a matching signature, so a file of another kind leaves the picture read
  // earlier intact.
  Clear();
  if (ReadChunks(file, swapRB)) return true;
  Clear();
  return false;
}

// The image data is decoded at the first chunk after the IDAT run (IEND
// included), and the picture counts only once IEND has been read.
bool PNGClass::ReadChunks(FILE* file, bool swapRB) {
  PNGChunk chunk;
  PNGImageDataList list(4, DefaultDeleteObject, VectorSortNone);
  // The flags order the chunks: nothing before IHDR, no second IHDR, and no IDAT once the image
  // data has been decoded. An IEND without any IDAT returns false because decoded is still unset.
  bool haveHeader = false;
  bool pending = false;
  bool decoded = false;
  while (chunk.Read(file)) {
    if (chunk.HasType("IHDR")) {
      if (haveHeader || !ReadIHDR(&chunk)) return false;
      haveHeader = true;
      continue;
    }
    if (!haveHeader) return false;
    if (chunk.HasType("IDAT")) {
      if (decoded) return false;
      auto* record = new (std::nothrow) PNGImageData(chunk.data, chunk.length);
      if (record == nullptr) return false;
      // The record owns the bytes now; left in place, the pointer would be deleted again by the
      // next chunk.Read. It is nulled only after the record exists, so a failed allocation leaves
      // the chunk as owner.
      chunk.data = nullptr;
      list.Add(record);
      pending = true;
      continue;
    }
    if (pending) {
      if (!Decode(&list, swapRB)) return false;
      decoded = true;
      pending = false;
    }
    if (chunk.HasType("IEND")) return decoded;
  }
  return false;
}

// The pixels are allocated by Decode once the data is known to fill them,
// so a header claiming a huge picture costs nothing.
bool PNGClass::ReadIHDR(PNGChunk* chunk) {
  // This must precede the field reads, since data is null for an empty chunk. Bytes beyond the
  // thirteenth are ignored.
  if (chunk->length < kHeaderLength) return false;
  const unsigned char* fields = chunk->data;
  width = ReadBig32(fields);
  height = ReadBig32(fields + 4);
  bitDepth = fields[8];
  colorType = fields[9];
  compressionMethod = fields[10];
  filterMethod = fields[11];
  interlaceMethod = fields[12];
  if (width == 0 || height == 0 || width > kLargestDimension || height > kLargestDimension) return false;
  if (compressionMethod != 0 || filterMethod != 0 || interlaceMethod > 1 || !IsStandardDepth(colorType, bitDepth)) {
    return false;
  }
  bitsPerPixel = std::uint32_t{bitDepth} * SamplesPerPixel(colorType);
  // The check above accepts what the standard allows; this one narrows it to 8-bit RGB and RGBA
  // without interlacing, so bitsPerPixel is 24 or 32 from here on.
  if (interlaceMethod != 0 || (colorType != kColorRGB && colorType != kColorRGBA) || bitDepth != 8) return false;
  const std::uint64_t bytesPerRow = (std::uint64_t{bitsPerPixel} * width + 7) / 8;
  // Stopping below UINT32_MAX keeps rowSize + 1, the row with its filter byte, within 32 bits in
  // UnfilterIntoPixels.
  if (bytesPerRow >= UINT32_MAX) return false;
  rowSize = static_cast<std::uint32_t>(bytesPerRow);
  return true;
}

bool PNGClass::Decode(PNGImageDataList* list, bool swapRB) {
  if (rowSize == 0 || height == 0) return false;
  std::uint64_t compressed = 0;
  for (int i = 0; i < list->NumItems(); ++i) compressed += (*list)[i]->length;
  const std::uint64_t filtered = FilteredImageBytes();
  // For 100 by 100 RGB, filtered is 301 * 100 = 30100 and the quotient 29, so fewer than 29
  // compressed bytes are refused before the large allocations. Rounding down only makes the test
  // more lenient.
  if (filtered / kMostInflatedPerByte > compressed) return false;

  const std::unique_ptr<unsigned char[]> joined = JoinImageData(*list, compressed);
  std::unique_ptr<unsigned char[]> inflated(new (std::nothrow) unsigned char[filtered]);
  if (joined == nullptr || inflated == nullptr) return false;
  uLongf inflatedSize = filtered;
  // The size goes in as the buffer's capacity and comes back as the bytes written. Requiring
  // equality rejects short data that still inflates without error, which would leave part of the
  // buffer unset.
  if (uncompress(inflated.get(), &inflatedSize, joined.get(), compressed) != Z_OK || inflatedSize != filtered) {
    return false;
  }

  delete[] pixels;
  pixels = new (std::nothrow) unsigned char[std::uint64_t{rowSize} * height];
  if (pixels == nullptr) return false;
  return UnfilterIntoPixels(inflated.get(), swapRB);
}

bool PNGClass::UnfilterIntoPixels(const unsigned char* filtered, bool swapRB) {
  // Filters refer to the same channel of the neighbouring pixel, so the distance is a whole pixel:
  // 3 bytes for RGB, 4 for RGBA.
  const std::size_t step = (bitsPerPixel + 7) / 8;
  const std::unique_ptr<unsigned char[]> zeroRow(new (std::nothrow) unsigned char[rowSize]());
  if (zeroRow == nullptr) return false;
  const unsigned char* above = zeroRow.get();
  // Each filtered row is its filter byte and rowSize bytes; the unfiltered
  // rows land straight in the pixels, where the next row finds its above.
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* source = filtered + std::uint64_t{y} * (rowSize + 1);
    unsigned char* row = pixels + std::uint64_t{y} * rowSize;
    std::memcpy(row, source + 1, rowSize);
    UnfilterRow(source[0], row, above, rowSize, step);
    above = row;
  }
  // The swap waits until all rows are unfiltered, because each row is predicted from the one above
  // in the file's channel order.
  if (swapRB && bitsPerPixel >= 24) {
    const std::uint64_t end = std::uint64_t{rowSize} * height;
    for (std::uint64_t i = 0; i + 2 < end; i += step) std::swap(pixels[i], pixels[i + 2]);
  }
  return true;
}
