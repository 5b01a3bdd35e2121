// Writes the RIFF WAVE seed corpus: mono and stereo tones, an extra chunk of
// odd size before the data, a data chunk cut short and an 8-bit image.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/directmusic/wave_test_support.h"

namespace {

using directmusic_test::RiffImage;
using directmusic_test::RiffOptions;
using directmusic_test::Tone;

bool WriteSeed(const std::filesystem::path& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<std::uint8_t> CutShort() {
  std::vector<std::uint8_t> image = RiffImage(Tone(441, 8000, 40, 2), 2, 8000);
  image.resize(image.size() - 7);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code error;
  if (argc != 2 || (std::filesystem::create_directories(argv[1], error), error)) {
    std::fprintf(stderr, "usage: wave_seeds <folder>\n");
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  bool ok = true;
  ok &= WriteSeed(folder, "mono.wav", RiffImage(Tone(441, 8000, 64, 1), 1, 8000));
  ok &= WriteSeed(folder, "stereo.wav", RiffImage(Tone(441, 22050, 32, 2), 2, 22050));
  ok &= WriteSeed(folder, "odd_chunk.wav", RiffImage(Tone(441, 8000, 16, 1), 1, 8000, RiffOptions{16, "INFOabc"}));
  ok &= WriteSeed(folder, "cut_short.wav", CutShort());
  ok &= WriteSeed(folder, "eight_bit.wav", RiffImage(Tone(441, 8000, 16, 1), 1, 8000, RiffOptions{8, ""}));
  return ok ? 0 : 1;
}
