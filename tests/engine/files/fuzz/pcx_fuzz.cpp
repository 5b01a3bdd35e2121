// Feeds arbitrary bytes to the PCX reader as an open file, once in each
// channel order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "engine/files/PCX.h"

namespace {

// Keeps the largest picture a file can describe (63 bytes per run pair)
// within a few tens of megabytes.
constexpr std::size_t kLargestInput = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLargestInput) return 0;
  FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  PCXClass pcx;
  for (bool swapRB : {false, true}) {
    std::rewind(file);
    if (pcx.Read(file, swapRB)) {
      // Touch the whole result so the sanitizers check its extent.
      volatile unsigned char sum = 0;
      for (std::size_t i = 0; i < std::size_t{pcx.height} * pcx.rowSize; ++i) sum = sum + pcx.GetData()[i];
      if (pcx.palette != nullptr) sum = sum + pcx.palette[767];
    }
    pcx.Clear();
  }
  std::fclose(file);
  return 0;
}
