// Feeds arbitrary bytes to the Huffman decoder as an open file: once into
// buffers the coder allocates, and when that succeeds once more into caller
// buffers of the sizes found.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/files/KHuffman.h"

namespace {

constexpr std::size_t kLargestInput = 2048;

// Run records let a few bits stand for 131071 symbols; the readers of
// outside streams bound what they accept the same way.
constexpr std::uint64_t kLargestDecoded = 1 << 16;

// Reads every decoded byte so the sanitizers check each buffer's extent.
void Touch(const KHuffman& coder) {
  volatile unsigned char sum = 0;
  for (int i = 0; i < coder.GetNumDataItems(); ++i) {
    const KHuffmanDataItem* item = coder.GetDataItem(i);
    for (std::int32_t b = 0; b < item->byteSize; ++b) sum = sum + static_cast<unsigned char>(item->data[b]);
  }
}

std::vector<std::int32_t> DecodeAllocated(FILE* file) {
  std::vector<std::int32_t> sizes;
  KHuffman coder(KHuffmanBlockSize1);
  coder.UseFile(file);
  coder.LimitDecodedBytes(kLargestDecoded);
  if (coder.DecodeData()) {
    Touch(coder);
    for (int i = 0; i < coder.GetNumDataItems(); ++i) sizes.push_back(coder.GetDataItem(i)->byteSize);
  }
  coder.FreeAllDataItems();
  return sizes;
}

void DecodeRegistered(FILE* file, const std::vector<std::int32_t>& sizes) {
  std::vector<std::vector<char>> buffers;
  KHuffman coder(KHuffmanBlockSize4);
  coder.UseFile(file);
  for (const std::int32_t size : sizes) {
    buffers.emplace_back(static_cast<std::size_t>(size));
    coder.UseData(buffers.back().data(), size, 1);
  }
  if (coder.DecodeData()) Touch(coder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLargestInput) return 0;
  FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  const std::vector<std::int32_t> sizes = DecodeAllocated(file);
  if (!sizes.empty()) {
    std::rewind(file);
    DecodeRegistered(file, sizes);
  }
  std::fclose(file);
  return 0;
}
