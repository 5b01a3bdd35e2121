// Reading the texels of a span of pixels at once, with exactly the results
// of `SampleTexture` per pixel: along a triangle's texel planes (any
// rotation or scale), and along the walks of a rectangle mapped one texel
// per pixel, where every pixel has the same filter weights.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/direct3d9/shading_setup.h"
#include "platform/direct3d9/span_avx2.h"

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

// Filters the texels of a walk with fractions (AVX2 only) and blends them by
// source alpha into `height` rows of `width` pixels from `target`, rows
// `targetStride` pixels apart, without storing the filtered texels.
void BlendFilteredWalk(const SamplerSetup& sampler, const TexelWalk& walk, int width, int height,
                       std::uint32_t* target, std::ptrdiff_t targetStride, bool opaqueTarget);

// The texels of a walk, span by span. Filtered walks keep the horizontal
// sums of the last two texel rows they read: a rectangle drawn column chunk
// by column chunk, each chunk down its rows, reads each texel row once per
// chunk and not twice.
class WalkReader {
 public:
  // Provided, so that making a reader never clears its buffers, which are
  // written before they are read.
  WalkReader() {}

  // Starts reading the walk through `sampler`'s texture (never null).
  void Start(const SamplerSetup& sampler, const TexelWalk& walk);

  // The texels of `count` (at most kSpanChunk) pixels from pixel (offsetX,
  // offsetY) of the walk: the reader's own storage, or the texture's memory
  // where the texels can be read in place.
  const std::uint32_t* Read(int offsetX, int offsetY, int count);

 private:
  static constexpr int kNoRow = -1;

  const std::int16_t* RowSums(int offsetX, int row, int count, int keep);
  const std::uint32_t* Filter(int offsetX, int offsetY, int count);

  const SamplerSetup* sampler_ = nullptr;
  TexelWalk walk_{};
  bool filtered_ = false;
  bool cached_ = false;  // the horizontal sums are kept (AVX2)
  struct CachedRow {
    int offsetX = 0, row = kNoRow, count = 0;
    alignas(32) std::int16_t sums[kSpanChunk * kFilterSumsPerPixel];
  };
  CachedRow rows_[2];
  alignas(32) std::uint32_t texels_[kSpanChunk];
  std::uint32_t rowTexels_[2][kSpanChunk + 1];
};

}  // namespace platform::d3d
