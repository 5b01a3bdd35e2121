// Clears, row by row.
#include "platform/direct3d9/row_fill.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "platform/direct3d9/span_avx2.h"

namespace platform::d3d {
namespace {

constexpr std::uintptr_t kWideBytes = 32;

// The pixels up to the first 32-byte boundary and after the last one are
// stored one by one, so that every wide store stays within a cache line.
__attribute__((target("avx2"))) void FillRowAvx2(std::uint32_t* pixel, std::uint32_t* end,
                                                  std::uint32_t color) {
  while (pixel < end && reinterpret_cast<std::uintptr_t>(pixel) % kWideBytes != 0) {
    *pixel++ = color;
  }
  const __m256i wide = _mm256_set1_epi32(static_cast<int>(color));
  constexpr int kPixels = kWideBytes / sizeof(std::uint32_t);
  for (; end - pixel >= kPixels; pixel += kPixels) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(pixel), wide);
  }
  std::fill(pixel, end, color);
}

// Aligned to a cache line: where the library's other code put its store
// loop across a line boundary, a whole-frame clear took a sixth longer.
__attribute__((target("avx2"), aligned(64))) void FillRowsAvx2(PixelBuffer& target,
                                                               const PixelRect& rect,
                                                               std::uint32_t color) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    FillRowAvx2(target.Row(y) + rect.left, target.Row(y) + rect.right, color);
  }
}

}  // namespace

void FillRows(PixelBuffer& target, const PixelRect& rect, D3DCOLOR color) {
  if (HasAvx2()) {
    FillRowsAvx2(target, rect, color);
    return;
  }
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::fill(target.Row(y) + rect.left, target.Row(y) + rect.right, color);
  }
}

}  // namespace platform::d3d
