// Writes the Ogg seed corpus, each file behind the four script bytes: short
// mono and stereo tones decoded whole, one long enough to be streamed, and
// two files chained into one.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/audio/ogg_fixtures.h"
#include "tests/support/fuzz_seed_folder.h"

namespace {

using audio_test::OggTone;

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> Encoded(const std::filesystem::path& scratch, const OggTone& tone) {
  if (!audio_test::WriteOggTone(scratch.string(), tone)) return {};
  return ReadWhole(scratch);
}

// The four script bytes, then the file.
bool WriteSeed(const std::filesystem::path& path, const std::vector<std::uint8_t>& script,
               const std::vector<std::uint8_t>& ogg) {
  std::vector<std::uint8_t> seed = script;
  seed.insert(seed.end(), ogg.begin(), ogg.end());
  return !ogg.empty() && fuzz_support::WriteSeed(path, seed);
}

}  // namespace

int main(int argc, char** argv) {
  const auto seedFolder = fuzz_support::SeedFolder(argc, argv, "ogg_seeds");
  if (!seedFolder) return 1;
  const std::filesystem::path& folder = *seedFolder;
  const std::filesystem::path scratch = folder / "scratch.ogg.tmp";
  // Read, seek from the start, seek from the end, read from a clone.
  const std::vector<std::uint8_t> mixed = {0x10, 0x15, 0x0A, 0x0F};
  const std::vector<std::uint8_t> reads = {0x40, 0x80, 0x20, 0x43};
  const std::vector<std::uint8_t> mono = Encoded(scratch, {1, 8000, 800, 440.0});
  const std::vector<std::uint8_t> stereo = Encoded(scratch, {2, 11025, 1100, 660.0});
  const std::vector<std::uint8_t> streamed = Encoded(scratch, {1, 8000, 8000 * 11, 300.0});
  std::vector<std::uint8_t> chained = mono;
  chained.insert(chained.end(), stereo.begin(), stereo.end());
  bool ok = WriteSeed(folder / "mono", mixed, mono);
  ok &= WriteSeed(folder / "stereo", reads, stereo);
  ok &= WriteSeed(folder / "streamed", mixed, streamed);
  ok &= WriteSeed(folder / "streamed_reads", reads, streamed);
  ok &= WriteSeed(folder / "chained", mixed, chained);
  std::error_code error;
  std::filesystem::remove(scratch, error);
  return ok ? 0 : 1;
}
