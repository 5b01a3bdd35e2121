// Little-endian 32-bit words, one at a time, as the level and tile-set
// files store every field.
#pragma once

#include <cstdint>
#include <cstdio>

namespace file_words {

inline bool ReadWord(FILE* file, std::uint32_t& word) {
  unsigned char bytes[4];
  // A short read returns false and leaves the caller's word unchanged, though the file position
  // may have moved.
  if (std::fread(bytes, 1, 4, file) != 4) return false;
  // The top byte is widened to unsigned first, because 0x80 or more shifted by 24 would not fit a
  // signed int. Bytes 2C 01 00 00 give 44 + 256 = 300.
  word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
  return true;
}

inline bool ReadInt(FILE* file, std::int32_t& value) {
  std::uint32_t word = 0;
  if (!ReadWord(file, word)) return false;
  value = static_cast<std::int32_t>(word);
  return true;
}

inline bool WriteWord(FILE* file, std::uint32_t word) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                  static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
  return std::fwrite(bytes, 1, 4, file) == 4;
}

inline bool WriteInt(FILE* file, std::int32_t value) { return WriteWord(file, static_cast<std::uint32_t>(value)); }

}  // namespace file_words
