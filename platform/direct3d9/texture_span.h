// Reading the texels of a span of pixels at once, with exactly the results
// of `SampleTexture` per pixel: along a triangle's texel planes (any
// rotation or scale), and along the walks of a rectangle mapped one texel
// per pixel, where every pixel has the same filter weights.
#pragma once

#include <cstdint>

#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

// The most pixels one call reads.
inline constexpr int kSpanChunk = 128;

// Texel-plane values (1/2^24 texel) at the span's first pixel and their
// change per pixel.
struct TexelRun {
  std::int64_t u, v, du, dv;
};

void SampleSpan(const SamplerSetup& sampler, bool minifying, const TexelRun& run, int count,
                std::uint32_t* texels);

// A rectangle's texels: texel (column, row) under its first pixel, one texel
// per pixel in the direction of the steps (±1), the same filter fractions
// (1/256) for every pixel.
struct TexelWalk {
  int column, row;
  int stepX, stepY;
  int fractionX, fractionY;
};

// The texels of `count` pixels from pixel (offsetX, offsetY) of the walk:
// either `scratch` (which holds `count` entries) or, when the texels can be
// read in place, the texture's own memory.
const std::uint32_t* WalkSpan(const SamplerSetup& sampler, const TexelWalk& walk, int offsetX,
                              int offsetY, int count, std::uint32_t* scratch);

}  // namespace platform::d3d
