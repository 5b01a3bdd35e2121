// Reader of run-length encoded PCX pictures (8 bits per plane, 1, 3 or 4
// planes) into a plain pixel buffer for the surface loaders.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int kPCXHeaderSize = 128;
inline constexpr int kPCXPaletteSize = 768;

// The 128-byte header test: manufacturer 10, version 0, 2 or 5, encoding 1,
// 8 bits per plane, a window wider and higher than one pixel, 1, 3 or 4
// planes, a positive bytes-per-line count and palette type 1.
bool IsValidPCXHeader(const unsigned char* header);

class PCXClass {
 public:
  PCXClass() = default;
  ~PCXClass() { Clear(); }
  PCXClass(const PCXClass&) = delete;
  PCXClass& operator=(const PCXClass&) = delete;

  void Clear();
  unsigned char* GetData() const { return pixels; }

  // Reads one picture from the file's current position. With swapRB set,
  // 24- and 32-bit pixels come out blue, green, red (alpha stays last).
  bool Read(FILE* file, bool swapRB);

  // Rows from the top, each rowSize bytes, one byte per plane per pixel.
  unsigned char* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  // 256 red, green, blue triples for 8-bit pictures, null otherwise.
  unsigned char* palette = nullptr;
  std::uint32_t rowSize = 0;

 private:
  bool DecodeRuns(FILE* file, std::uint32_t planes, std::uint32_t lineBytes, bool swapRB);
  bool ReadPalette(FILE* file);
};
