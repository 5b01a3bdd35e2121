// The hottest loops of a frame, blending by source alpha, filtering a
// rectangle's texels and filtering along rotated or scaled spans, eight
// pixels at a time where the processor has AVX2 (checked at run time); the
// same arithmetic as the SSE2 and per-pixel code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::d3d {

bool HasAvx2();

// Blends whole groups of eight pixels and returns how many it blended; the
// caller blends the rest.
int BlendSourceAlphaAvx2(const std::uint32_t* source, int count, std::uint32_t* target,
                         bool opaqueTarget);

// As BlendSourceAlphaAvx2 on each of `rows` rows, one `sourceStride` and
// `targetStride` pixels after the other; returns how many pixels of each row
// it blended.
int BlendSourceAlphaRowsAvx2(const std::uint32_t* source, std::ptrdiff_t sourceStride, int count,
                             int rows, std::uint32_t* target, std::ptrdiff_t targetStride,
                             bool opaqueTarget);

// Filters whole groups of eight pixels with the same bilinear weights for
// all (fractions in 1/256) and returns how many it filtered.
int FilterTexelsAvx2(const std::uint32_t* topLeft, const std::uint32_t* topRight,
                     const std::uint32_t* bottomLeft, const std::uint32_t* bottomRight,
                     int fractionX, int fractionY, int count, std::uint32_t* out);

// The texels of a rectangle filtered with the same weights for every pixel,
// read in place: pixel (x, y) reads first + y × step + x and the texel
// after it, and the same two `bottom` texels further on.
struct FilteredRows {
  const std::uint32_t* first;
  std::ptrdiff_t step, bottom;
  int count;  // rows
  int fractionX, fractionY;
};

// Filters and blends by source alpha whole groups of eight pixels of every
// row into target rows `targetStride` apart; returns how many pixels of each
// row it did.
int FilterBlendRowsAvx2(const FilteredRows& rows, int count, std::uint32_t* target,
                        std::ptrdiff_t targetStride, bool opaqueTarget);

// A filtered span through a texture whose positions never reach the
// sampler's range limit. Indices on a clamped axis are clamped; on the other
// axis every index the span reads lies inside the texture already.
struct FilterRun {
  const std::uint32_t* texels;  // row 0
  int rowStride;                // texels from one row to the next
  int lastColumn, lastRow;
  bool clampU, clampV;
  // Texel-plane values (1/2^24 texel) at the first pixel and per pixel.
  std::int64_t u, v, du, dv;
};

// Filters whole groups of eight pixels of the run and returns how many it
// filtered.
int FilterRunAvx2(const FilterRun& run, int count, std::uint32_t* out);

}  // namespace platform::d3d
