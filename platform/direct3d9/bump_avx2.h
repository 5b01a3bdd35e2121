// The bumped spans of the underwater distortion, eight pixels at a time with
// AVX2 (checked by the caller with HasAvx2): bump offsets from V8U8 texels
// and colour texels at scattered positions, gathered or read by plain loads,
// with exactly the arithmetic of stage_sampling's per-pixel code. Each call does the whole
// span of `count` pixels (at least eight) where every index can be
// addressed in lanes (clamping, or wrapping a power-of-two size), a last
// partial group again from the eighth-last pixel, and returns how many
// pixels it did: `count`, or 0, leaving the span to the caller.
#pragma once

#include <cstdint>

#include "platform/direct3d9/shading_setup.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {

// The matrix of a bump stage in 32-bit lanes, when its products fit.
struct BumpLanesMatrix {
  int m[2][2];
};

// False when the matrix is too large for 32-bit products.
bool MakeBumpLanesMatrix(const StageSetup& stage, BumpLanesMatrix& matrix);

// Texel positions (1/256 texels) of the run's pixels, plus the offsets
// where there are some (null otherwise), as the per-pixel code finds them;
// returns 0 where they are near the range limit.
int TexelPositionsAvx2(const TexelRun& run, int count, const int* offsetX, const int* offsetY,
                       int* x, int* y);

// Offsets (1/256 texels of the next stage) from the bump texels at texel
// positions x, y (1/256 texels).
int BumpOffsetsAvx2(const SamplerSetup& sampler, bool linear, const BumpLanesMatrix& matrix,
                    const int* x, const int* y, int count, int* offsetX, int* offsetY);

// The offsets BumpOffsetsAvx2 gives, filtered, at the texel positions of a
// span whose bump texels lie on one texel row (the run does not move in v)
// and move at most five texels across eight pixels: each texel column of
// the span is filtered down once, and each pixel filters two of those
// columns across, picked from a window of eight. Returns 0 where that does
// not hold.
int RowBumpOffsetsAvx2(const SamplerSetup& sampler, const BumpLanesMatrix& matrix,
                       const TexelRun& run, int count, int* offsetX, int* offsetY);

// Colour texels at texel positions x, y of at most kSpanChunk pixels.
int ScatteredTexelsAvx2(const SamplerSetup& sampler, bool linear, const int* x, const int* y,
                        int count, std::uint32_t* texels);

}  // namespace platform::d3d
