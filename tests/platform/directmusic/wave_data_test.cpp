// Tests of the RIFF WAVE reader on hand-built images whose headers claim more
// than the stream holds.
#include "platform/directmusic/wave_data.h"

#include <gtest/gtest.h>

#include "wave_test_support.h"

namespace platform::directmusic {
namespace {

using directmusic_test::MemoryStream;

// Stereo 16-bit PCM at 8000 Hz, then a data chunk of the given declared size
// and bytes, all inside a RIFF chunk of the given declared size.
std::vector<std::uint8_t> Image(std::uint32_t riffSize, std::uint32_t dataSize, std::vector<std::uint8_t> data) {
  std::vector<std::uint8_t> image;
  directmusic_test::PutTag(image, "RIFF");
  directmusic_test::Put32(image, riffSize);
  directmusic_test::PutTag(image, "WAVE");
  directmusic_test::PutTag(image, "fmt ");
  directmusic_test::Put32(image, 16);
  directmusic_test::Put16(image, 1);
  directmusic_test::Put16(image, 2);
  directmusic_test::Put32(image, 8000);
  directmusic_test::Put32(image, 32000);
  directmusic_test::Put16(image, 4);
  directmusic_test::Put16(image, 16);
  directmusic_test::PutTag(image, "data");
  directmusic_test::Put32(image, dataSize);
  image.insert(image.end(), data.begin(), data.end());
  return image;
}

struct ClaimCase {
  const char* name;
  std::vector<std::uint8_t> image;
  std::vector<std::int16_t> samples;
};

TEST(WaveData, ClaimsBeyondTheStreamKeepTheWholeFramesDelivered) {
  const ClaimCase cases[] = {
      {"sizes as written", Image(44, 8, {1, 2, 3, 4, 5, 6, 7, 8}), {0x0201, 0x0403, 0x0605, 0x0807}},
      {"RIFF and data claim 4 GiB", Image(0xFFFFFFF0u, 0xFFFFFF00u, {1, 2, 3, 4}), {0x0201, 0x0403}},
      {"data claims 4 GiB, frame cut short", Image(0xFFFFFFF0u, 0xFFFFFF00u, {1, 2, 3, 4, 5, 6}), {0x0201, 0x0403}},
      {"data claims more than a read piece", Image(0x7FFFFFF0u, 0x00100000u, {1, 2, 3, 4}), {0x0201, 0x0403}},
      {"data claim empty", Image(0xFFFFFFF0u, 0xFFFFFF00u, {}), {}},
  };
  for (const ClaimCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* stream = new MemoryStream(c.image);
    WaveData wave;
    EXPECT_EQ(ReadRiffWave(*stream, wave), S_OK);
    stream->Release();
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.rate, 8000);
    EXPECT_EQ(wave.samples, c.samples);
  }
}

}  // namespace
}  // namespace platform::directmusic
