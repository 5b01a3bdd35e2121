// Packed SSE2 arithmetic of the blitter: the colour channels of four pixels
// widened to 16-bit lanes, weighted, summed and narrowed back at once.
#pragma once

#include <emmintrin.h>

namespace blitter {

// One 16-bit weight per channel: pixels 0 and 1 in `low`, 2 and 3 in `high`.
struct PackedWeights {
  __m128i low;
  __m128i high;
};

// Each pixel's alpha byte as the weight of all its channels.
inline PackedWeights AlphaWeights(__m128i pixels) {
  const __m128i zero = _mm_setzero_si128();
  constexpr int kAlphaLane = 0xFF;
  const __m128i low = _mm_unpacklo_epi8(pixels, zero);
  const __m128i high = _mm_unpackhi_epi8(pixels, zero);
  return {_mm_shufflehi_epi16(_mm_shufflelo_epi16(low, kAlphaLane), kAlphaLane),
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(high, kAlphaLane), kAlphaLane)};
}

// floor(weight * factor / 256) in every lane.
inline PackedWeights ScaleWeights(PackedWeights weights, __m128i factor) {
  return {_mm_srli_epi16(_mm_mullo_epi16(weights.low, factor), 8),
          _mm_srli_epi16(_mm_mullo_epi16(weights.high, factor), 8)};
}

// floor((S * w + D * (255 - w)) / 256) per colour channel, alpha bytes 0.
// The sum never exceeds 255 * 255, so 16-bit lanes hold it whole.
inline __m128i BlendFourPixels(__m128i source, __m128i destination,
                               PackedWeights weights) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const auto blendHalf = [&](__m128i s, __m128i d, __m128i w) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, w),
                                      _mm_mullo_epi16(d, _mm_sub_epi16(full, w)));
    return _mm_srli_epi16(sum, 8);
  };
  const __m128i low = blendHalf(_mm_unpacklo_epi8(source, zero),
                                _mm_unpacklo_epi8(destination, zero), weights.low);
  const __m128i high = blendHalf(_mm_unpackhi_epi8(source, zero),
                                 _mm_unpackhi_epi8(destination, zero), weights.high);
  return _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
}

}  // namespace blitter
