// The test view of a performance.
#include "platform/directmusic/mixer_access.h"

#include "platform/directmusic/performance.h"

namespace platform::directmusic {

// Lets tests reach behind the COM interface: a dynamic_cast finds the concrete Performance, and a
// null pointer or another implementation gives null or false.
Mixer* MixerOf(IDirectMusicPerformance8* performance) {
  auto* own = dynamic_cast<Performance*>(performance);
  return own != nullptr ? own->CurrentMixer() : nullptr;
}

bool PlaysOnNullOutput(IDirectMusicPerformance8* performance) {
  auto* own = dynamic_cast<Performance*>(performance);
  return own != nullptr && own->PlaysOnNullOutput();
}

}  // namespace platform::directmusic
