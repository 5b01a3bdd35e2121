// For tests: the mixer behind a performance made by
// CoCreateInstance, to mix frames directly and read levels back.
#pragma once

#include "platform/directmusic/dmusic.h"
#include "platform/directmusic/mixer.h"

namespace platform::directmusic {

// Null when the performance has no open output.
Mixer* MixerOf(IDirectMusicPerformance8* performance);

// True when the performance mixes into the null output.
bool PlaysOnNullOutput(IDirectMusicPerformance8* performance);

}  // namespace platform::directmusic
