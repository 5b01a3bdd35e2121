// Feeds arbitrary bytes to the RIFF WAVE reader as a stream that, like the
// game's loader stream, delivers what is left and fails past its end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/directmusic/wave_data.h"
#include "tests/platform/directmusic/wave_test_support.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 16;

// Reads every sample so the sanitizers check the buffer's extent.
void Touch(const platform::directmusic::WaveData& wave) {
  volatile std::int32_t sum = 0;
  for (const std::int16_t sample : wave.samples) sum = sum + sample;
  sum = sum + static_cast<std::int32_t>(wave.Frames());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return 0;
  auto* stream = new directmusic_test::MemoryStream(std::vector<std::uint8_t>(data, data + size));
  platform::directmusic::WaveData wave;
  if (SUCCEEDED(platform::directmusic::ReadRiffWave(*stream, wave))) Touch(wave);
  stream->Release();
  return 0;
}
