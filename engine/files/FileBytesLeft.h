// How many bytes a reader can still expect from an open file: lets the image
// readers refuse a header whose sizes the file cannot possibly back before
// they allocate for it.
#pragma once

#include <cstdint>
#include <cstdio>

// The bytes between the current position and the end, or -1 when the file
// cannot seek. The position is left where it was.
inline std::int64_t BytesLeftInFile(FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
  return static_cast<std::int64_t>(end) - here;
}
