// The lane mask of a group's first pixels, for the masked loads and lane
// selects of the AVX2 paths that end a row or a list part-way through a
// group of eight, and the plain stores that write such a group's first
// pixels.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace platform::d3d {

// All bits set in the first `count` (0..8) lanes, none in the others.
__attribute__((target("avx2"))) inline __m256i FirstLanes(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Writes the first `count` (fewer than eight) lanes of `value` in at most
// three plain stores: masked stores are slow on some processors.
__attribute__((target("avx2"))) inline void StoreFirstLanes(std::uint32_t* pixels, __m256i value,
                                                            int count) {
  __m128i half = _mm256_castsi256_si128(value);
  if ((count & 4) != 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), half);
    half = _mm256_extracti128_si256(value, 1);
    pixels += 4;
  }
  if ((count & 2) != 0) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels), half);
    half = _mm_srli_si128(half, 8);
    pixels += 2;
  }
  if ((count & 1) != 0) {
    *pixels = static_cast<std::uint32_t>(_mm_cvtsi128_si32(half));
  }
}

}  // namespace platform::d3d
