// Writes the PNG seed corpus with our own test writer: both colour types,
// every row filter, split image data and skipped chunks.
#include <cstdio>
#include <string>
#include <vector>

#include "../png_test_writer.h"
#include "image_seed_folder.h"

namespace {

using test_images::Bytes;

// Here step is the number of bytes per pixel and has to fit the colour type the caller names: 3
// for type 2, 4 for type 6. Neighbouring bytes differ by 3, or by 4 at each multiple of 17, modulo
// 256, so row filters have real differences to work on.
Bytes Gradient(std::uint32_t width, std::uint32_t height, std::size_t step) {
  Bytes pixels(step * width * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 3 + i / 17);
  return pixels;
}

Bytes WithSkippedChunks() {
  Bytes file = test_images::PngSignature();
  // Chunks are appended in list order, and PNG wants IHDR first and IEND last. The lowercase first
  // letter of gAMA and tEXt marks them as ancillary, which lets a reader pass over them. A row is
  // 3 pixels of 3 bytes, hence the 9; the two rows use filters 4 (Paeth) and 3 (Average).
  for (const Bytes& chunk : {test_images::PngChunk("IHDR", test_images::PngHeaderData(3, 2, 8, 2)),
                             test_images::PngChunk("gAMA", {0, 0, 0xB1, 0x8F}),
                             test_images::IdatChunks(test_images::Deflate(test_images::FilterRows(
                                                         Gradient(3, 2, 3), 9, 2, 3, {4, 3})),
                                                     5),
                             test_images::PngChunk("tEXt", {'a', 0, 'b'}), test_images::PngChunk("IEND", {})}) {
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !test_images::PrepareSeedFolder(argv[1])) {
    std::fprintf(stderr, "usage: png_seeds <folder>\n");
    return 1;
  }
  const std::string folder = argv[1];
  bool ok = true;
  for (std::uint8_t filter = 0; filter <= 4; ++filter) {
    // to_string promotes the byte to int, so filter 0 gives "0.png" and the file name
    // rgb-filter0.png.
    const std::string suffix = std::to_string(filter) + ".png";
    ok &= test_images::WriteSeedFile(folder, "rgb-filter" + suffix,
                                     test_images::MakePng(Gradient(5, 4, 3), 5, 4, 2, {{filter}}));
    ok &= test_images::WriteSeedFile(folder, "rgba-filter" + suffix,
                                     test_images::MakePng(Gradient(4, 5, 4), 4, 5, 6, {{filter}}));
  }
  ok &= test_images::WriteSeedFile(folder, "split.png",
                                   test_images::MakePng(Gradient(16, 8, 4), 16, 8, 6, {{0, 1, 2, 3, 4}, 7}));
  ok &= test_images::WriteSeedFile(folder, "chunks.png", WithSkippedChunks());
  return ok ? 0 : 1;
}
