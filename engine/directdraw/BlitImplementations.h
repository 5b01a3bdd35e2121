// The two implementations behind BlitPixels32, declared apart so that tests
// can hold them against each other: a per-pixel reference that follows the
// drawing rules literally, and the packed form that callers get.
#pragma once

#include <cstdint>

#include "engine/directdraw/BlitRequest.h"

namespace blitter {

void BlitPixels32Reference(const BlitRequest& request);

// Available when the compiler targets SSE2 (always on x86-64).
void BlitPixels32Packed(const BlitRequest& request);

// floor((source * weight + destination * (255 - weight)) / 256) on one
// colour channel's byte values.
uint8_t BlendChannelReference(uint8_t source, uint8_t destination,
                              uint8_t weight);

}  // namespace blitter
