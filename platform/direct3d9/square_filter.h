// Filtering several pixel rows of a rectangle's walk in one pass (AVX2):
// every pixel of a walk has the same filter weights, so the rows' texels,
// laid one pixel row after another, are one long span to the row filter
// and, a row's width further on, to the column filter. For point sprites,
// whose small squares would otherwise be filtered a short row at a time;
// the results are those of `WalkReader`.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/direct3d9/span_avx2.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {

class SquareFilter {
 public:
  // The most pixels one call filters.
  static constexpr int kMostPixels = kSpanChunk;

  // Provided, so that making a filter never clears its buffers, which are
  // written before they are read.
  SquareFilter() {}

  // Starts on the walk through `sampler`'s texture (never null). One
  // filter serves one sampler.
  void Start(const SamplerSetup& sampler, const TexelWalk& walk);

  // Whether `rows` rows of `count` pixels from pixel (offsetX, offsetY) of
  // the walk are filtered here: filtered fractions, steps right and down,
  // whole groups of eight (AVX2 only), rows × count at most kMostPixels,
  // texels within the border of a small texture's copy.
  bool Filters(int offsetX, int offsetY, int count, int rows) const;

  // Their filtered texels, row after row into `out`.
  void Filter(int offsetX, int offsetY, int count, int rows, std::uint32_t* out);

 private:
  // The texel rows' left and right texels of each pixel, row after row.
  void ReadTexelRows(int firstColumn, int firstRow, int count, int rows);
  void MakeBorderedCopy();

  const SamplerSetup* sampler_ = nullptr;
  TexelWalk walk_{};
  // A small texture with a border of one texel all round, addressed as
  // the sampler addresses it: a sprite as large as its texture reads one
  // texel beyond it on two sides. Made on first use.
  std::vector<std::uint32_t> bordered_;
  alignas(32) std::uint32_t left_[kMostPixels + kSpanChunk];
  alignas(32) std::uint32_t right_[kMostPixels + kSpanChunk];
  alignas(32) std::int16_t sums_[(kMostPixels + kSpanChunk) * kFilterSumsPerPixel];
};

}  // namespace platform::d3d
