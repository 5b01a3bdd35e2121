// The bumped spans of the underwater distortion, eight pixels at a time with
// AVX2 (checked by the caller with HasAvx2): bump offsets from V8U8 texels
// and colour texels at scattered positions, both gathered, with exactly the
// arithmetic of stage_sampling's per-pixel code. Each call does whole
// groups of eight where every index can be addressed in lanes (clamping, or
// wrapping a power-of-two size) and returns how many pixels it did; the
// caller does the rest.
#pragma once

#include <cstdint>

#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

// The matrix of a bump stage in 32-bit lanes, when its products fit.
struct BumpLanesMatrix {
  int m[2][2];
};

// False when the matrix is too large for 32-bit products.
bool MakeBumpLanesMatrix(const StageSetup& stage, BumpLanesMatrix& matrix);

// Offsets (1/256 texels of the next stage) from the bump texels at texel
// positions x, y (1/256 texels).
int BumpOffsetsAvx2(const SamplerSetup& sampler, bool linear, const BumpLanesMatrix& matrix,
                    const int* x, const int* y, int count, int* offsetX, int* offsetY);

// Colour texels at texel positions x, y.
int ScatteredTexelsAvx2(const SamplerSetup& sampler, bool linear, const int* x, const int* y,
                        int count, std::uint32_t* texels);

}  // namespace platform::d3d
