// The lane mask of a group's first pixels, for the masked loads and lane
// selects of the AVX2 paths that end a row or a list part-way through a
// group of eight.
#pragma once

#include <immintrin.h>

namespace platform::d3d {

// All bits set in the first `count` (0..8) lanes, none in the others.
__attribute__((target("avx2"))) inline __m256i FirstLanes(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

}  // namespace platform::d3d
