// Bilinear filtering along a rotated or scaled span with AVX2 (the caller
// checks HasAvx2), exactly as `SampleTexture` filters each pixel. Spans
// along a texel row (a quad that is scaled but not rotated: every pixel on
// the same two texel rows) read a window of consecutive texels and pick
// each pixel's from it; other spans gather each pixel's two horizontal
// neighbours with one 8-byte load.
#pragma once

#include <cstdint>

#include "platform/direct3d9/shading_setup.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {

// Filters the `count` pixels of the run through `sampler`'s texture (never
// null) into `out` and returns `count`; returns 0, leaving the span to the
// caller, where lanes cannot read it: positions beyond the sampler's range
// limit, a texture one texel wide, or a wrapped axis whose size is no power
// of two that the span crosses. Spans shorter than eight pixels are read
// as the end of a longer one on the same planes.
int FilterSpanAvx2(const SamplerSetup& sampler, const TexelRun& run, int count, std::uint32_t* out);

}  // namespace platform::d3d
