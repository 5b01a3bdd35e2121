// A sound as the mixer plays it: interleaved 16-bit samples in memory, and
// the reader that fills one from a RIFF WAVE image in a stream.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/directmusic/com_stream.h"

namespace platform::directmusic {

struct WaveData {
  int channels = 0;
  int rate = 0;
  std::vector<std::int16_t> samples;

  std::int64_t Frames() const { return channels == 0 ? 0 : std::int64_t(samples.size()) / channels; }
};

// Reads from the stream's position, asking only for bytes the image says are
// there. Refuses anything but 16-bit PCM with at least one channel and a
// non-zero rate; a data chunk cut short keeps the whole frames delivered.
HRESULT ReadRiffWave(IStream& stream, WaveData& wave);

}  // namespace platform::directmusic
