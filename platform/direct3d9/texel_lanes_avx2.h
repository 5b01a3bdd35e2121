// Building blocks of the AVX2 sampling kernels (span_filter_avx2,
// bump_avx2): texel positions stepped along a span in 32-bit lanes, texel
// indices addressed in lanes, and the bilinear sum of texture_sampler in
// 16-bit lanes. Only for code that has checked HasAvx2.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "platform/direct3d9/direct3d9.h"
#include "platform/direct3d9/pixel_buffer.h"

namespace platform::d3d::lanes {

inline bool IsPowerOfTwo(int size) { return size > 0 && (size & (size - 1)) == 0; }

// Texel positions (1/256 texels) of eight consecutive pixels, (plane +
// 2^15) >> 16 exactly, kept as a whole part and a 16-bit remainder so that
// 32-bit lanes carry the 64-bit plane values without loss.
class PositionLanes {
 public:
  __attribute__((target("avx2"))) PositionLanes(std::int64_t start, std::int64_t step) {
    // The 64-bit values of lanes 0..3 and 4..7; the whole part's low 32 bits
    // are the same after a logical shift as after an arithmetic one.
    const __m256i first = _mm256_add_epi64(_mm256_set1_epi64x(start + (1 << 15)),
                                           _mm256_setr_epi64x(0, step, 2 * step, 3 * step));
    const __m256i second = _mm256_add_epi64(first, _mm256_set1_epi64x(4 * step));
    whole_ = LowHalves(_mm256_srli_epi64(first, 16), _mm256_srli_epi64(second, 16));
    part_ = _mm256_and_si256(LowHalves(first, second), _mm256_set1_epi32(0xFFFF));
    stepWhole_ = _mm256_set1_epi32(static_cast<int>((8 * step) >> 16));
    stepPart_ = _mm256_set1_epi32(static_cast<int>((8 * step) & 0xFFFF));
  }

  // The current eight positions; moves on to the next eight.
  __attribute__((target("avx2"))) __m256i Next() {
    const __m256i current = whole_;
    const __m256i part = _mm256_add_epi32(part_, stepPart_);
    whole_ = _mm256_add_epi32(_mm256_add_epi32(whole_, stepWhole_), _mm256_srli_epi32(part, 16));
    part_ = _mm256_and_si256(part, _mm256_set1_epi32(0xFFFF));
    return current;
  }

 private:
  // The low 32 bits of the four 64-bit lanes of each, in order.
  __attribute__((target("avx2"))) static __m256i LowHalves(__m256i low, __m256i high) {
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    return _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(low, order),
                                     _mm256_permutevar8x32_epi32(high, order), 0x20);
  }

  __m256i whole_, part_, stepWhole_, stepPart_;
};

// How one axis's texel indices are addressed in lanes: wrapped by a mask
// (a power-of-two size) or clamped to the texture.
class AxisLanes {
 public:
  AxisLanes(int size, bool wrapByMask) : wrap_(wrapByMask), last_(size - 1) {}
  AxisLanes(int size, DWORD mode) : AxisLanes(size, mode == D3DTADDRESS_WRAP) {}

  // Whether a mask can wrap this axis.
  bool Usable() const { return !wrap_ || IsPowerOfTwo(last_ + 1); }
  bool wraps() const { return wrap_; }
  int last() const { return last_; }

  __attribute__((target("avx2"))) __m256i Address(__m256i index) const {
    const __m256i last = _mm256_set1_epi32(last_);
    if (wrap_) {
      return _mm256_and_si256(index, last);
    }
    return _mm256_min_epi32(_mm256_max_epi32(index, _mm256_setzero_si256()), last);
  }

 private:
  bool wrap_;
  int last_;
};

// One texel row's sums of eight pixels, l × (256 − fx) + r × fx per
// channel, less 32768 so that they fit signed 16 bits: pixels 0, 1 | 4, 5
// in `low`, 2, 3 | 6, 7 in `high`. With texels offset by −128 into signed
// bytes, a multiply-add of bytes by the weights 255 − fx and fx gives the
// sum less 128 × 255 and one left texel; adding that texel (offset) makes
// it. A weight of 256 on the right texel (fx = 256) is 255 and the right
// texel added instead.
struct RowSums {
  __m256i low, high;
};

__attribute__((target("avx2"))) inline RowSums SumRow(__m256i left, __m256i right, __m256i weights,
                                                      __m256i rightHeavy) {
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i l = _mm256_xor_si256(left, bias);
  const __m256i r = _mm256_xor_si256(right, bias);
  const __m256i extra = _mm256_blendv_epi8(l, r, rightHeavy);
  // Each byte of `extra` sign-extended in a 16-bit lane.
  const __m256i extraLow = _mm256_srai_epi16(_mm256_unpacklo_epi8(extra, extra), 8);
  const __m256i extraHigh = _mm256_srai_epi16(_mm256_unpackhi_epi8(extra, extra), 8);
  const __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi32(weights, weights),
                                           _mm256_unpacklo_epi8(l, r));
  const __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi32(weights, weights),
                                            _mm256_unpackhi_epi8(l, r));
  return RowSums{_mm256_add_epi16(low, extraLow), _mm256_add_epi16(high, extraHigh)};
}

// (top × (256 − fy) + bottom × fy + 32768) >> 16 of a pixel's channels
// from the pairs of its row sums (each less 32768, which takes 2^23 off),
// `weights` holding 256 − fy and fy in each 32-bit lane.
__attribute__((target("avx2"))) inline __m256i SumColumns(__m256i pairs, __m256i weights) {
  const __m256i rounding = _mm256_set1_epi32((1 << 23) + (1 << 15));
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, weights), rounding), 16);
}

// The filtered texels of eight pixels from their four corner texels and
// their fractions (fx 0..256, fy 0..255, one per 32-bit lane): Σ texel ×
// (256 − fx or fx) × (256 − fy or fy), rounded, as texture_sampler sums.
// Clamped addressing of texel pairs: the pair's left column is held inside
// [0, last - 1] and the fraction becomes 0 left of the texture and 256 right
// of it, so that the pair's weights pick the edge texel.
__attribute__((target("avx2"))) inline void ClampPairColumns(__m256i& column, __m256i& fx, __m256i last) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lastPair = _mm256_sub_epi32(last, _mm256_set1_epi32(1));
  fx = _mm256_blendv_epi8(fx, zero, _mm256_cmpgt_epi32(zero, column));
  fx = _mm256_blendv_epi8(fx, _mm256_set1_epi32(256), _mm256_cmpgt_epi32(column, lastPair));
  column = _mm256_min_epi32(_mm256_max_epi32(column, zero), lastPair);
}

// The filtered texels of eight pixels from their texel rows' sums and their
// vertical fractions (fy 0..255).
__attribute__((target("avx2"))) inline __m256i SumPixels(const RowSums& top, const RowSums& bottom,
                                                         __m256i fy) {
  const __m256i weightsY =
      _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), fy), _mm256_slli_epi32(fy, 16));
  // Pixels 0 | 4, 1 | 5 from the low sums, 2 | 6, 3 | 7 from the high.
  const __m256i p0 = SumColumns(_mm256_unpacklo_epi16(top.low, bottom.low),
                                _mm256_shuffle_epi32(weightsY, 0x00));
  const __m256i p1 = SumColumns(_mm256_unpackhi_epi16(top.low, bottom.low),
                                _mm256_shuffle_epi32(weightsY, 0x55));
  const __m256i p2 = SumColumns(_mm256_unpacklo_epi16(top.high, bottom.high),
                                _mm256_shuffle_epi32(weightsY, 0xAA));
  const __m256i p3 = SumColumns(_mm256_unpackhi_epi16(top.high, bottom.high),
                                _mm256_shuffle_epi32(weightsY, 0xFF));
  return _mm256_packus_epi16(_mm256_packus_epi32(p0, p1), _mm256_packus_epi32(p2, p3));
}

__attribute__((target("avx2"))) inline __m256i FilterPixels(__m256i topLeft, __m256i topRight,
                                                            __m256i bottomLeft,
                                                            __m256i bottomRight, __m256i fx,
                                                            __m256i fy) {
  const __m256i full = _mm256_set1_epi32(255);
  const __m256i rightHeavy = _mm256_cmpgt_epi32(fx, full);
  // 255 − fx and fx as two bytes, in both 16-bit halves of each lane.
  const __m256i leftWeight = _mm256_max_epi32(_mm256_sub_epi32(full, fx), _mm256_setzero_si256());
  const __m256i weightX =
      _mm256_or_si256(leftWeight, _mm256_slli_epi32(_mm256_min_epi32(fx, full), 8));
  const __m256i weightsX = _mm256_or_si256(weightX, _mm256_slli_epi32(weightX, 16));
  return SumPixels(SumRow(topLeft, topRight, weightsX, rightHeavy),
                   SumRow(bottomLeft, bottomRight, weightsX, rightHeavy), fy);
}

// FilterPixels where every fx is 0..255 (no pixel's weight is all on its
// right texel), which needs no case for 256.
__attribute__((target("avx2"))) inline __m256i FilterPixelsWithin(__m256i topLeft,
                                                                  __m256i topRight,
                                                                  __m256i bottomLeft,
                                                                  __m256i bottomRight, __m256i fx,
                                                                  __m256i fy) {
  const __m256i weightX =
      _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(255), fx), _mm256_slli_epi32(fx, 8));
  const __m256i weightsX = _mm256_or_si256(weightX, _mm256_slli_epi32(weightX, 16));
  const __m256i none = _mm256_setzero_si256();
  return SumPixels(SumRow(topLeft, topRight, weightsX, none),
                   SumRow(bottomLeft, bottomRight, weightsX, none), fy);
}

// Texels at `index` (32-bit lanes) of 32-bit texels from `base`.
__attribute__((target("avx2"))) inline __m256i GatherTexels(const std::uint32_t* base,
                                                            __m256i index) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
}

// The texels at `index` and the ones after them, each pair read at once:
// left and right texels of eight pixels.
struct TexelPairs {
  __m256i left, right;
};

__attribute__((target("avx2"))) inline TexelPairs GatherPairs(const std::uint32_t* base,
                                                              __m256i index) {
  const auto* words = reinterpret_cast<const long long*>(base);
  const __m256i first = _mm256_i32gather_epi64(words, _mm256_castsi256_si128(index), 4);
  const __m256i second = _mm256_i32gather_epi64(words, _mm256_extracti128_si256(index, 1), 4);
  // [l0 r0 l1 r1 | l2 r2 l3 r3] to [l0 l1 l2 l3 | r0 r1 r2 r3], likewise 4..7.
  const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256i a = _mm256_permutevar8x32_epi32(first, order);
  const __m256i b = _mm256_permutevar8x32_epi32(second, order);
  return TexelPairs{_mm256_permute2x128_si256(a, b, 0x20), _mm256_permute2x128_si256(a, b, 0x31)};
}

// Bilinear samples of a 32-bit texture at any texel positions (1/256
// texels) whose indices the axes can address: each pixel's rows addressed
// in lanes and its two horizontal neighbours gathered as one pair where
// they are neighbours in memory. A clamped column is read as the pair
// inside the texture next to it with all the weight on the clamped texel,
// which sums to the same. The texture is at least two texels wide.
class BilinearLanes {
 public:
  BilinearLanes(const PixelBuffer& texels, const AxisLanes& u, const AxisLanes& v)
      : texels_(texels.Row(0)), stride_(texels.pitch() / 4), u_(u), v_(v) {}

  __attribute__((target("avx2"))) __m256i Filter(__m256i x, __m256i y) const {
    const __m256i fraction = _mm256_set1_epi32(255);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i stride = _mm256_set1_epi32(stride_);
    const __m256i row = _mm256_srai_epi32(y, 8);
    const __m256i top = _mm256_mullo_epi32(v_.Address(row), stride);
    const __m256i bottom = _mm256_mullo_epi32(v_.Address(_mm256_add_epi32(row, one)), stride);
    const __m256i fy = _mm256_and_si256(y, fraction);
    __m256i column = _mm256_srai_epi32(x, 8);
    __m256i fx = _mm256_and_si256(x, fraction);
    const __m256i last = _mm256_set1_epi32(u_.last());
    if (u_.wraps()) {
      column = _mm256_and_si256(column, last);
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(column, last)) != 0) {
        // Some right neighbour wraps to column 0.
        const __m256i right = _mm256_and_si256(_mm256_add_epi32(column, one), last);
        return FilterPixels(Gather(top, column), Gather(top, right), Gather(bottom, column),
                            Gather(bottom, right), fx, fy);
      }
    } else {
      ClampPairColumns(column, fx, last);
    }
    const TexelPairs upper = GatherPairs(texels_, _mm256_add_epi32(top, column));
    const TexelPairs lower = GatherPairs(texels_, _mm256_add_epi32(bottom, column));
    return FilterPixels(upper.left, upper.right, lower.left, lower.right, fx, fy);
  }

 private:
  __attribute__((target("avx2"))) __m256i Gather(__m256i row, __m256i column) const {
    return GatherTexels(texels_, _mm256_add_epi32(row, column));
  }

  const std::uint32_t* texels_;
  int stride_;
  AxisLanes u_, v_;
};

}  // namespace platform::d3d::lanes
