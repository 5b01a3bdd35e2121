// Writes the RIFF WAVE seed corpus: mono and stereo tones, an extra chunk of
// odd size before the data, a data chunk cut short and an 8-bit image.
#include <vector>

#include "tests/platform/directmusic/wave_test_support.h"
#include "tests/support/fuzz_seed_folder.h"

namespace {

using directmusic_test::RiffImage;
using directmusic_test::RiffOptions;
using directmusic_test::Tone;

std::vector<std::uint8_t> CutShort() {
  std::vector<std::uint8_t> image = RiffImage(Tone(441, 8000, 40, 2), 2, 8000);
  image.resize(image.size() - 7);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = fuzz_support::SeedFolder(argc, argv, "wave_seeds");
  if (!folder) return 1;
  using fuzz_support::WriteSeed;
  bool ok = WriteSeed(*folder / "mono.wav", RiffImage(Tone(441, 8000, 64, 1), 1, 8000));
  ok &= WriteSeed(*folder / "stereo.wav", RiffImage(Tone(441, 22050, 32, 2), 2, 22050));
  ok &= WriteSeed(*folder / "odd_chunk.wav", RiffImage(Tone(441, 8000, 16, 1), 1, 8000, RiffOptions{16, "INFOabc"}));
  ok &= WriteSeed(*folder / "cut_short.wav", CutShort());
  ok &= WriteSeed(*folder / "eight_bit.wav", RiffImage(Tone(441, 8000, 16, 1), 1, 8000, RiffOptions{8, ""}));
  return ok ? 0 : 1;
}
