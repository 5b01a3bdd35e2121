// Feeds arbitrary bytes to the PNG reader as an open file, once in each
// channel order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "engine/files/PNG.h"

namespace {

// The reader inflates at most 1032 bytes per compressed byte, so this keeps
// every allocation below about 270 MB.
constexpr std::size_t kLargestInput = 1 << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLargestInput) return 0;
  FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  PNGClass png;
  for (bool swapRB : {false, true}) {
    std::rewind(file);
    if (png.Read(file, swapRB)) {
      // Touch the whole result so the sanitizers check its extent.
      volatile unsigned char sum = 0;
      for (std::size_t i = 0; i < std::size_t{png.height} * png.rowSize; ++i) sum = sum + png.GetData()[i];
    }
    png.Clear();
  }
  std::fclose(file);
  return 0;
}
