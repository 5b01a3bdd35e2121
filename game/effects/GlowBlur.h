// The separable blur behind the star glow: (r − |d|)² weights over the
// offsets −r … r, integer sums, each edge pixel normalised by the weights of
// the taps that lie inside the picture; the result is opaque.
#pragma once

#include <cstdint>
#include <vector>

std::vector<int> GlowBlurWeights(int radius);

// Pitches in bytes; the source is read, the destination written whole.
void BlurGlow(const void* source, int sourcePitch, void* destination, int destinationPitch, int width, int height,
              int radius);
