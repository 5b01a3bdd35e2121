// Several rows of a walk filtered at once.
#include "platform/direct3d9/square_filter.h"

#include <algorithm>

namespace platform::d3d {

bool SquareFilter::Filters(const TexelWalk& walk, int count) {
  // A row reads one texel more than its pixels.
  return (walk.fractionX != 0 || walk.fractionY != 0) && walk.stepX > 0 && walk.stepY > 0 &&
         count % 8 == 0 && count < kSpanChunk && HasAvx2();
}

void SquareFilter::Start(const SamplerSetup& sampler, const TexelWalk& walk) {
  walk_ = walk;
  texelRows_.Start(sampler, TexelWalk{walk.column, walk.row, walk.stepX, walk.stepY, 0, 0});
}

// Pixel row r reads texel rows r and r + 1, so `rows` pixel rows read one
// texel row more. An opaque texture's texels are read as opaque before the
// filter, not after it: every channel is filtered on its own, and texels
// of alpha 255 filter to 255.
void SquareFilter::Filter(int offsetX, int offsetY, int count, int rows, std::uint32_t* out) {
  const int texelRows = walk_.fractionY == 0 ? rows : rows + 1;
  for (int row = 0; row < texelRows; ++row) {
    const std::uint32_t* texels = texelRows_.Read(offsetX, offsetY + row, count + 1);
    std::copy(texels, texels + count, left_ + row * count);
    std::copy(texels + 1, texels + count + 1, right_ + row * count);
  }
  FilterRowAvx2(left_, right_, walk_.fractionX, texelRows * count, sums_);
  const std::int16_t* below = walk_.fractionY == 0 ? sums_ : sums_ + count * kFilterSumsPerPixel;
  FilterColumnsAvx2(sums_, below, walk_.fractionY, rows * count, out);
}

}  // namespace platform::d3d
