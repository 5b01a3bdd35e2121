// Several rows of a walk filtered at once.
#include "platform/direct3d9/square_filter.h"

#include <immintrin.h>

#include <algorithm>

#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {

bool SquareFilter::Filters(const TexelWalk& walk, int count) {
  // A row reads one texel more than its pixels.
  return (walk.fractionX != 0 || walk.fractionY != 0) && walk.stepX > 0 && walk.stepY > 0 &&
         count % 8 == 0 && count < kSpanChunk && HasAvx2();
}

void SquareFilter::Start(const SamplerSetup& sampler, const TexelWalk& walk) {
  sampler_ = &sampler;
  walk_ = walk;
}

// Pixel row r reads texel rows r and r + 1, so `rows` pixel rows read one
// texel row more.
void SquareFilter::Filter(int offsetX, int offsetY, int count, int rows, std::uint32_t* out) {
  const int texelRows = walk_.fractionY == 0 ? rows : rows + 1;
  ReadTexelRows(walk_.column + offsetX, walk_.row + offsetY, count, texelRows);
  FilterRowAvx2(left_, right_, walk_.fractionX, texelRows * count, sums_);
  const std::int16_t* below = walk_.fractionY == 0 ? sums_ : sums_ + count * kFilterSumsPerPixel;
  FilterColumnsAvx2(sums_, below, walk_.fractionY, rows * count, out);
  if (sampler_->texels->opaque()) {
    std::for_each(out, out + rows * count, [](std::uint32_t& texel) { texel |= 0xFF000000u; });
  }
}

namespace {

// Whole groups of eight texels.
__attribute__((target("avx2"))) void CopyGroups(const std::uint32_t* from, int count, std::uint32_t* to) {
  for (int index = 0; index < count; index += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + index),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + index)));
  }
}

}  // namespace

// Rows and columns outside the texture are addressed; a square inside it
// is copied group by group.
void SquareFilter::ReadTexelRows(int firstColumn, int firstRow, int count, int rows) {
  const PixelBuffer& texture = *sampler_->texels;
  const int width = texture.width();
  const int height = texture.height();
  const bool inside = firstColumn >= 0 && firstColumn + count < width;
  int columns[kSpanChunk + 1];
  if (!inside) {
    for (int index = 0; index <= count; ++index) {
      columns[index] = AddressTexel(firstColumn + index, width, sampler_->addressU);
    }
  }
  for (int row = 0; row < rows; ++row) {
    const int texelRow = firstRow + row;
    const std::uint32_t* texels = texture.Row(
        static_cast<unsigned>(texelRow) < static_cast<unsigned>(height) ? texelRow
                                                                         : AddressTexel(texelRow, height, sampler_->addressV));
    std::uint32_t* left = left_ + row * count;
    std::uint32_t* right = right_ + row * count;
    if (inside) {
      CopyGroups(texels + firstColumn, count, left);
      CopyGroups(texels + firstColumn + 1, count, right);
      continue;
    }
    for (int index = 0; index < count; ++index) {
      left[index] = texels[columns[index]];
      right[index] = texels[columns[index + 1]];
    }
  }
}

}  // namespace platform::d3d
