// The hottest loops of a frame, blending by source alpha and filtering a
// rectangle's texels, eight pixels at a time where the processor has AVX2
// (checked at run time); the same arithmetic as the SSE2 and per-pixel code.
#pragma once

#include <cstdint>

namespace platform::d3d {

bool HasAvx2();

// Blends whole groups of eight pixels and returns how many it blended; the
// caller blends the rest.
int BlendSourceAlphaAvx2(const std::uint32_t* source, int count, std::uint32_t* target,
                         bool opaqueTarget);

// Filters whole groups of eight pixels with the same bilinear weights for
// all (fractions in 1/256) and returns how many it filtered.
int FilterTexelsAvx2(const std::uint32_t* topLeft, const std::uint32_t* topRight,
                     const std::uint32_t* bottomLeft, const std::uint32_t* bottomRight,
                     int fractionX, int fractionY, int count, std::uint32_t* out);

}  // namespace platform::d3d
