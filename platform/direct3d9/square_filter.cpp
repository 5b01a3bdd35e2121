// Several rows of a walk filtered at once.
#include "platform/direct3d9/square_filter.h"

#include <immintrin.h>

#include <algorithm>

#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

// Textures up to 64 × 64 texels, the largest sprite's, are copied with a
// border.
constexpr int kMostBorderedTexels = 64 * 64;

// Whole groups of eight texels.
__attribute__((target("avx2"))) void CopyGroups(const std::uint32_t* from, int count, std::uint32_t* to) {
  for (int index = 0; index < count; index += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + index),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + index)));
  }
}

}  // namespace

void SquareFilter::Start(const SamplerSetup& sampler, const TexelWalk& walk) {
  sampler_ = &sampler;
  walk_ = walk;
}

// Pixel row r reads texel rows r and r + 1 and pixel k columns k and
// k + 1: the rows read one texel row and one column more than they have
// pixels.
bool SquareFilter::Filters(int offsetX, int offsetY, int count, int rows) const {
  const PixelBuffer& texture = *sampler_->texels;
  const int firstColumn = walk_.column + offsetX;
  const int firstRow = walk_.row + offsetY;
  return (walk_.fractionX != 0 || walk_.fractionY != 0) && walk_.stepX > 0 && walk_.stepY > 0 &&
         count % 8 == 0 && rows * count <= kMostPixels && HasAvx2() &&
         texture.width() * texture.height() <= kMostBorderedTexels && firstColumn >= -1 &&
         firstColumn + count <= texture.width() && firstRow >= -1 &&
         firstRow + rows <= texture.height();
}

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

void SquareFilter::ReadTexelRows(int firstColumn, int firstRow, int count, int rows) {
  if (bordered_.empty()) {
    MakeBorderedCopy();
  }
  const int stride = sampler_->texels->width() + 2;
  const std::uint32_t* texels = bordered_.data() + (firstRow + 1) * stride + firstColumn + 1;
  for (int row = 0; row < rows; ++row, texels += stride) {
    CopyGroups(texels, count, left_ + row * count);
    CopyGroups(texels + 1, count, right_ + row * count);
  }
}

void SquareFilter::MakeBorderedCopy() {
  const PixelBuffer& texture = *sampler_->texels;
  const int width = texture.width();
  const int height = texture.height();
  bordered_.resize(std::size_t(width + 2) * (height + 2));
  std::uint32_t* copy = bordered_.data();
  for (int row = -1; row <= height; ++row) {
    const std::uint32_t* texels = texture.Row(AddressTexel(row, height, sampler_->addressV));
    for (int column = -1; column <= width; ++column) {
      *copy++ = texels[AddressTexel(column, width, sampler_->addressU)];
    }
  }
}

}  // namespace platform::d3d
