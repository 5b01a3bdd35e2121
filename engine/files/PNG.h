// Reader of PNG pictures restricted to 8-bit RGB and RGBA without
// interlacing, into a plain pixel buffer for the surface loaders.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/templates/KTVectorP.h"

// One chunk as read from the file. The CRC is kept but not checked.
class PNGChunk {
 public:
  PNGChunk() = default;
  ~PNGChunk() { Free(); }
  PNGChunk(const PNGChunk&) = delete;
  PNGChunk& operator=(const PNGChunk&) = delete;

  // Reads the next chunk, replacing the previous one. False on a short read
  // or a length the rest of the file cannot hold.
  bool Read(FILE* file);
  bool HasType(const char* fourLetters) const;

  unsigned char* spare = nullptr;
  char type[4] = {};
  unsigned char* data = nullptr;
  std::uint32_t length = 0;
  std::uint32_t crc = 0;

 private:
  void Free();
};

// A run of compressed image data taken over from an IDAT chunk.
struct PNGImageData {
  PNGImageData(unsigned char* ownedData, std::uint32_t byteCount) : data(ownedData), length(byteCount) {}
  ~PNGImageData() { delete[] data; }
  PNGImageData(const PNGImageData&) = delete;
  PNGImageData& operator=(const PNGImageData&) = delete;

  unsigned char* data;
  std::uint32_t length;
};

using PNGImageDataList = KTVectorP<PNGImageData*>;

class PNGClass {
 public:
  PNGClass() = default;
  ~PNGClass() { Clear(); }
  PNGClass(const PNGClass&) = delete;
  PNGClass& operator=(const PNGClass&) = delete;

  void Clear();
  unsigned char* GetData() const { return pixels; }

  // Reads one picture from the file's current position. With swapRB set the
  // pixels come out blue, green, red (alpha stays last).
  bool Read(FILE* file, bool swapRB);

  // Takes the header fields and sizes; refuses what the reader cannot show.
  bool ReadIHDR(PNGChunk* chunk);
  // Inflates the gathered image data, undoes the row filters and fills the
  // pixels.
  bool Decode(PNGImageDataList* list, bool swapRB);

  // Rows from the top, each rowSize bytes.
  unsigned char* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  unsigned char* palette = nullptr;
  unsigned char colorType = 0;
  unsigned char compressionMethod = 0;
  unsigned char filterMethod = 0;
  unsigned char interlaceMethod = 0;
  unsigned char bitDepth = 0;
  std::uint32_t rowSize = 0;

 private:
  std::uint64_t FilteredImageBytes() const { return (std::uint64_t{rowSize} + 1) * height; }
  bool ReadChunks(FILE* file, bool swapRB);
  bool UnfilterIntoPixels(const unsigned char* filtered, bool swapRB);
};
