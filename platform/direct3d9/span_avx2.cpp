// Blending and filtering with AVX2, compiled for AVX2 function by function so
// the rest of the library runs on any x86-64.
#include "platform/direct3d9/span_avx2.h"

#include <immintrin.h>

namespace platform::d3d {
namespace {

__attribute__((target("avx2"))) __m256i BlendLanes(__m256i source, __m256i target) {
  const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xFF), 0xFF);
  const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
  const __m256i sum =
      _mm256_add_epi16(_mm256_mullo_epi16(source, alpha), _mm256_mullo_epi16(target, inverse));
  // Div255: ((x + 128) × 257) >> 16.
  return _mm256_mulhi_epu16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

__attribute__((target("avx2"))) __m256i Load(const std::uint32_t* pixels) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
}

// As texture_span's FilterLanes: the row sums, then the rows' sum split into
// high and low bytes so that every step fits 16 bits.
__attribute__((target("avx2"))) __m256i FilterLanes(__m256i topLeft, __m256i topRight,
                                                    __m256i bottomLeft, __m256i bottomRight,
                                                    __m256i wx0, __m256i wx1, __m256i wy0,
                                                    __m256i wy1) {
  const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(topLeft, wx0), _mm256_mullo_epi16(topRight, wx1));
  const __m256i bottom =
      _mm256_add_epi16(_mm256_mullo_epi16(bottomLeft, wx0), _mm256_mullo_epi16(bottomRight, wx1));
  const __m256i lowByte = _mm256_set1_epi16(0xFF);
  const __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(top, 8), wy0),
                                        _mm256_mullo_epi16(_mm256_srli_epi16(bottom, 8), wy1));
  const __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(top, lowByte), wy0),
                                       _mm256_mullo_epi16(_mm256_and_si256(bottom, lowByte), wy1));
  const __m256i sum =
      _mm256_add_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(low, 8)), _mm256_set1_epi16(128));
  return _mm256_srli_epi16(sum, 8);
}

}  // namespace

bool HasAvx2() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

__attribute__((target("avx2"))) int BlendSourceAlphaAvx2(const std::uint32_t* source, int count,
                                                         std::uint32_t* target, bool opaqueTarget) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i solidAlpha = _mm256_set1_epi32(255);
  const __m256i forcedAlpha = _mm256_set1_epi32(opaqueTarget ? static_cast<int>(0xFF000000u) : 0);
  int index = 0;
  for (; index + 8 <= count; index += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + index));
    auto* out = reinterpret_cast<__m256i*>(target + index);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
    const int clearMask = _mm256_movemask_epi8(clear);
    if (clearMask == -1) {
      continue;  // the blend leaves every pixel as it is
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, solidAlpha)) == -1) {
      _mm256_storeu_si256(out, s);
      continue;
    }
    const __m256i old = _mm256_loadu_si256(out);
    const __m256i t = _mm256_or_si256(old, forcedAlpha);
    // Unpacking works within 128-bit halves, and packing undoes it alike.
    const __m256i low = BlendLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(t, zero));
    const __m256i high = BlendLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(t, zero));
    const __m256i blended = _mm256_packus_epi16(low, high);
    _mm256_storeu_si256(out, _mm256_blendv_epi8(blended, old, clear));
  }
  return index;
}

__attribute__((target("avx2"))) int FilterTexelsAvx2(const std::uint32_t* topLeft,
                                                     const std::uint32_t* topRight,
                                                     const std::uint32_t* bottomLeft,
                                                     const std::uint32_t* bottomRight, int fractionX,
                                                     int fractionY, int count, std::uint32_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wx0 = _mm256_set1_epi16(static_cast<short>(256 - fractionX));
  const __m256i wx1 = _mm256_set1_epi16(static_cast<short>(fractionX));
  const __m256i wy0 = _mm256_set1_epi16(static_cast<short>(256 - fractionY));
  const __m256i wy1 = _mm256_set1_epi16(static_cast<short>(fractionY));
  int index = 0;
  for (; index + 8 <= count; index += 8) {
    const __m256i tl = Load(topLeft + index), tr = Load(topRight + index);
    const __m256i bl = Load(bottomLeft + index), br = Load(bottomRight + index);
    const __m256i low = FilterLanes(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero),
                                    _mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero),
                                    wx0, wx1, wy0, wy1);
    const __m256i high = FilterLanes(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero),
                                     _mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero),
                                     wx0, wx1, wy0, wy1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + index), _mm256_packus_epi16(low, high));
  }
  return index;
}

}  // namespace platform::d3d
