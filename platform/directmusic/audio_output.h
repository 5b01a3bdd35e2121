// Where a performance's mix goes: the sound device through SDL, whose audio
// thread pulls frames from the mixer, or, when there is no usable device,
// the null output, which mixes into nothing as much as the platform clock
// says has passed whenever the performance asks it to catch up.
#pragma once

#include <memory>

#include "platform/directmusic/mixer.h"

namespace platform::directmusic {

class AudioOutput {
 public:
  virtual ~AudioOutput();
  virtual int Rate() const = 0;
  // Starts pulling from the mixer.
  virtual void Start(std::shared_ptr<Mixer> mixer) = 0;
  // Mixes what is due now when nothing else pulls; a device output has
  // nothing to do.
  virtual void CatchUp() = 0;
  virtual bool IsNull() const = 0;
};

// The sound device, or the null output when SDL has none (the dummy and disk
// drivers count as none).
std::unique_ptr<AudioOutput> OpenAudioOutput();

std::unique_ptr<AudioOutput> MakeNullOutput();

}  // namespace platform::directmusic
