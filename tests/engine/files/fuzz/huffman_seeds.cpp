// Writes the Huffman seed corpus: streams of every block size with plain
// and run-length segments, several items, and the longest segment that
// still takes run-length records. Every seed stays within the harness's
// input limit.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/files/KHuffman.h"
#include "stream_seed_folder.h"

namespace {

using Bytes = std::vector<char>;

Bytes Mixed(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i < size / 2 ? 0 : (i * 7) % 5);
  return bytes;
}

bool WriteStream(const std::string& name, int blockSize, std::vector<Bytes> items, int segment) {
  return stream_seeds::WriteSeed(name, [&](FILE* file) {
    KHuffman coder(static_cast<KHuffmanBlockSize>(blockSize));
    coder.UseFile(file);
    for (Bytes& item : items) coder.UseData(item.data(), static_cast<int>(item.size()), segment);
    return coder.EncodeData();
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !stream_seeds::EnterSeedFolder(argv[1])) {
    std::fprintf(stderr, "usage: huffman_seeds <folder>\n");
    return 1;
  }
  bool ok = true;
  for (int blockSize = 0; blockSize <= 4; ++blockSize) {
    ok &= WriteStream("width" + std::to_string(blockSize) + ".huf", blockSize, {Mixed(96), Mixed(48)}, 4);
  }
  const std::string text = "abracadabra";
  ok &= WriteStream("text.huf", 1, {Bytes(text.begin(), text.end())}, 11);
  Bytes sparse(2 * 65535, 0);
  for (std::size_t i = 0; i < sparse.size(); i += 4099) sparse[i] = static_cast<char>(i % 7 + 1);
  ok &= WriteStream("long_segment.huf", 1, {sparse}, 65535);
  ok &= WriteStream("runs.huf", 2, {Mixed(4000)}, 2000);
  return ok ? 0 : 1;
}
