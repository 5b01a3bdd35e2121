// Writes the PCX seed corpus: pictures of every plane count, long runs that
// cross lines, and padded lines, as our own writer makes them.
#include <cstdio>
#include <string>
#include <vector>

#include "../pcx_test_writer.h"
#include "image_seed_folder.h"

namespace {

using test_images::Append;
using Bytes = std::vector<std::uint8_t>;

// The value steps by 37 every seven bytes, wherever lines or planes end, and wraps at 256: bytes
// 42 to 48 are 222, byte 49 is 259 - 256 = 3.
Bytes Pattern(int width, int height, int planes) {
  Bytes pixels(static_cast<std::size_t>(width) * height * planes);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i / 7) * 37);
  return pixels;
}

// Three neighbouring bytes share one value, so entry 200, at bytes 600 to 602, is 200 in red,
// green and blue.
Bytes Greys() {
  Bytes palette(768);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i / 3);
  return palette;
}

Bytes PaddedLines() {
  test_images::PcxHeaderFields fields = test_images::PcxHeaderFor(5, 3, 3);
  // Has to agree with the 6 passed to the encoder below; a line of 5 pixels then has one spare
  // byte in each plane.
  fields.bytesPerLine = 6;
  Bytes file = test_images::MakePcxHeader(fields);
  Append(file, test_images::EncodePcxRuns(Pattern(5, 3, 3), 5, 3, 3, 6));
  return file;
}

Bytes RunAcrossLines() {
  Bytes file = test_images::MakePcxHeader(test_images::PcxHeaderFor(6, 4, 1));
  // A byte with its top two bits set carries a count in the low six: this is 1, 2, forty 7s and
  // sixty-three 9s. The picture has 24 pixels, so the 7s already run past its end.
  Append(file, {1, 2, 0xC0 | 40, 7, 0xC0 | 63, 9});
  Append(file, test_images::PcxPaletteBlock(Greys()));
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !test_images::PrepareSeedFolder(argv[1])) {
    std::fprintf(stderr, "usage: pcx_seeds <folder>\n");
    return 1;
  }
  const std::string folder = argv[1];
  bool ok = true;
  ok &= test_images::WriteSeedFile(folder, "grey.pcx", test_images::MakePcxFile(Pattern(16, 8, 1), 16, 8, 1, Greys()));
  ok &= test_images::WriteSeedFile(folder, "rgb.pcx", test_images::MakePcxFile(Pattern(9, 5, 3), 9, 5, 3));
  ok &= test_images::WriteSeedFile(folder, "rgba.pcx", test_images::MakePcxFile(Pattern(4, 6, 4), 4, 6, 4));
  ok &= test_images::WriteSeedFile(folder, "padded.pcx", PaddedLines());
  ok &= test_images::WriteSeedFile(folder, "runs.pcx", RunAcrossLines());
  return ok ? 0 : 1;
}
