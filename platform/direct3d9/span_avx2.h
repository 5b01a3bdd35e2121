// The hottest loops of a frame, eight pixels at a time where the processor
// has AVX2 (checked at run time): blending by source alpha, blending one
// colour over whole rows, the texture-stage cascade and filtering a
// rectangle's texels row by row (rotated or scaled spans are filtered by
// span_filter_avx2); the same arithmetic as the SSE2 and per-pixel code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

bool HasAvx2();

// Blends whole groups of eight pixels and returns how many it blended; the
// caller blends the rest.
int BlendSourceAlphaAvx2(const std::uint32_t* source, int count, std::uint32_t* target,
                         bool opaqueTarget);

// Blends the last 1..7 pixels of a row, reading and writing only those.
void BlendSourceAlphaTailAvx2(const std::uint32_t* source, int count, std::uint32_t* target,
                              bool opaqueTarget);

// As BlendSourceAlphaTailAvx2 on each of `rows` rows, rows being
// `sourceStride` and `targetStride` pixels apart.
void BlendSourceAlphaTailRowsAvx2(const std::uint32_t* source, std::ptrdiff_t sourceStride,
                                  int count, int rows, std::uint32_t* target,
                                  std::ptrdiff_t targetStride, bool opaqueTarget);

// As BlendSourceAlphaAvx2 on each of `rows` rows, one `sourceStride` and
// `targetStride` pixels after the other; returns how many pixels of each row
// it blended.
int BlendSourceAlphaRowsAvx2(const std::uint32_t* source, std::ptrdiff_t sourceStride, int count,
                             int rows, std::uint32_t* target, std::ptrdiff_t targetStride,
                             bool opaqueTarget);

// Blends one colour whose alpha is neither 0 nor 255 by its alpha into whole
// groups of eight pixels of every row; returns how many pixels of each row
// it did.
int BlendColourRowsAvx2(std::uint32_t colour, int count, int rows, std::uint32_t* target,
                        std::ptrdiff_t targetStride, bool opaqueTarget);

// Whether CombineStagesAvx2 knows every operation of the stages.
bool CombinesWithAvx2(const ShadingSetup& shading);

// The texture-stage cascade for whole groups of eight pixels (texels of the
// stages that read theirs; diffuse per pixel or, when null, `flatDiffuse`);
// returns how many pixels it did.
int CombineStagesAvx2(const ShadingSetup& shading, const std::uint32_t* const* texels,
                      const std::uint32_t* diffuse, std::uint32_t flatDiffuse, int count,
                      std::uint32_t* out);

// The stage cascade and the blend by source alpha over `rows` rows of
// `count` pixels in one pass, for stages whose texels lie in memory one per
// pixel (`texels[stage]` at the first row, `texelStrides[stage]` from row to
// row; null for the stages that read none) and a flat diffuse colour.
void ShadeRowsAvx2(const ShadingSetup& shading, const std::uint32_t* const* texels,
                   const std::ptrdiff_t* texelStrides, std::uint32_t flatDiffuse, int count,
                   int rows, std::uint32_t* target, std::ptrdiff_t targetStride, bool opaqueTarget);

// The stage cascade and the blend by source alpha of `count` pixels (any
// number) in one pass: texels of the stages that read theirs, one per pixel
// (null for the others), diffuse per pixel or, when null, `flatDiffuse`.
void ShadeSpanAvx2(const ShadingSetup& shading, const std::uint32_t* const* texels,
                   const std::uint32_t* diffuse, std::uint32_t flatDiffuse, int count,
                   std::uint32_t* target, bool opaqueTarget);

// The blend by source alpha of `count` texels (any number), each with its
// colour as it is and its alpha times `factor`'s: the one stage of a sprite
// faded by the texture factor, without the cascade.
void BlendFadedTexelsAvx2(const std::uint32_t* texels, std::uint32_t factor, int count,
                          std::uint32_t* target, bool opaqueTarget);

// A stage's texels over a rectangle mapped one whole texel per pixel in
// ascending columns: pixel (x, y) reads texel (column + x, row + stepY × y)
// as the stage's sampler addresses it.
struct AddressedWalk {
  int column, row, stepY;
};

// The stage cascade and the blend by source alpha over `rows` rows of
// `count` pixels in one pass, row by row, for stages that read their
// texels along `walks[stage]` (every such stage with a texture bound) and
// a flat diffuse colour: texels inside the texture are read in place, a
// clamped run past its edge as the one texel it repeats.
void ShadeAddressedRowsAvx2(const ShadingSetup& shading, const AddressedWalk* walks,
                            std::uint32_t flatDiffuse, int count, int rows, std::uint32_t* target,
                            std::ptrdiff_t targetStride, bool opaqueTarget);

// Bilinear filtering with one pair of fractions (1/256) for every pixel in
// two passes: a texel row's horizontal sums, then the sums of two rows.
// `kFilterSumsPerPixel` 16-bit sums per pixel, for whole groups of eight.
inline constexpr int kFilterSumsPerPixel = 4;

// The horizontal sums of `count` pixels, pixel k reading left[k] and
// right[k] (count of each, nothing beyond).
void FilterRowAvx2(const std::uint32_t* left, const std::uint32_t* right, int fractionX, int count,
                   std::int16_t* sums);

// The filtered texels of `count` pixels from the sums of the texel rows
// above and below them; `out` has room for `count` rounded up to eight.
void FilterColumnsAvx2(const std::int16_t* top, const std::int16_t* bottom, int fractionY,
                       int count, std::uint32_t* out);

// A rectangle's filtered texels (one pair of fractions for every pixel) as
// the rows of texels it reads, from the first pixel row's upper texel row
// down (or, with `bottomFirst`, its lower one up): rowCount + 1 entries,
// each pointing at the left texel of the rows' first pixel, the right one
// `rightStep` (±1) texels on.
struct FilteredRows {
  const std::uint32_t* const* left;
  int rightStep;
  int fractionX, fractionY;  // 1/256
  bool bottomFirst;
  bool opaqueTexels;  // filtered texels read as alpha 255
};

// Filters `rowCount` rows of `count` (at most 128) pixels and blends them by
// source alpha into the target rows, `targetStride` apart, in one pass: each
// texel row's horizontal sums are made once and kept for the next pixel
// row.
void BlendFilteredRowsAvx2(const FilteredRows& rows, int count, int rowCount,
                           std::uint32_t* target, std::ptrdiff_t targetStride, bool opaqueTarget);

enum class TextureEdge { kLeft, kRight };

// As BlendFilteredRowsAvx2 for one group of eight pixels of ascending texels
// (`rightStep` 1) that reads one texel beyond the texture's edge: at the
// right edge its last pixel's right texel, `rows.left` pointing at each
// row's left texels; at the left edge its first pixel's left texel,
// `rows.left` pointing at each row's first texel (the group's right ones).
// In its place each row reads the texel `edgeOffset` texels from that
// pointer (the one the edge addresses), so that the rows are read in place.
void BlendFilteredEdgeGroupAvx2(const FilteredRows& rows, TextureEdge edge, int edgeOffset,
                                int rowCount, std::uint32_t* target, std::ptrdiff_t targetStride,
                                bool opaqueTarget);

}  // namespace platform::d3d
