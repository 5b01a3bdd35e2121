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

// Texel positions of eight consecutive pixels, (plane + 2^15) >> 16 exactly,
// kept as a whole part and a 16-bit remainder so that 32-bit lanes carry
// the 64-bit plane values without loss.
class PositionLanes {
 public:
  __attribute__((target("avx2"))) PositionLanes(std::int64_t start, std::int64_t step) {
    alignas(32) int whole[8];
    alignas(32) int part[8];
    for (int lane = 0; lane < 8; ++lane) {
      const std::int64_t value = start + (1 << 15) + lane * step;
      whole[lane] = static_cast<int>(value >> 16);
      part[lane] = static_cast<int>(value & 0xFFFF);
    }
    whole_ = _mm256_load_si256(reinterpret_cast<const __m256i*>(whole));
    part_ = _mm256_load_si256(reinterpret_cast<const __m256i*>(part));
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
  __m256i whole_, part_, stepWhole_, stepPart_;
};

__attribute__((target("avx2"))) __m256i Clamp(__m256i index, __m256i last) {
  return _mm256_min_epi32(_mm256_max_epi32(index, _mm256_setzero_si256()), last);
}

// A texel index and the one after it on one axis.
struct IndexPair {
  __m256i first, second;
};

__attribute__((target("avx2"))) IndexPair Indices(__m256i index, bool clamp, __m256i last) {
  const __m256i next = _mm256_add_epi32(index, _mm256_set1_epi32(1));
  return clamp ? IndexPair{Clamp(index, last), Clamp(next, last)} : IndexPair{index, next};
}

// Per-pixel weights (in both 16-bit halves of each pixel's lane) spread
// over the 16-bit lanes that unpacking pixels to words gives.
__attribute__((target("avx2"))) __m256i LowWeights(__m256i weights) {
  return _mm256_unpacklo_epi32(weights, weights);
}
__attribute__((target("avx2"))) __m256i HighWeights(__m256i weights) {
  return _mm256_unpackhi_epi32(weights, weights);
}

__attribute__((target("avx2"))) __m256i Gather(const std::uint32_t* texels, __m256i indices) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), indices, 4);
}

}  // namespace

bool HasAvx2() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

namespace {

// Blends eight source pixels; pixels the blend leaves as they are are not
// written.
__attribute__((target("avx2"))) void BlendEight(__m256i s, std::uint32_t* target,
                                                __m256i forcedAlpha) {
  const __m256i zero = _mm256_setzero_si256();
  auto* out = reinterpret_cast<__m256i*>(target);
  const __m256i alpha = _mm256_srli_epi32(s, 24);
  const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
  if (_mm256_movemask_epi8(clear) == -1) {
    return;
  }
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255))) == -1) {
    _mm256_storeu_si256(out, s);
    return;
  }
  const __m256i old = _mm256_loadu_si256(out);
  const __m256i t = _mm256_or_si256(old, forcedAlpha);
  // Unpacking works within 128-bit halves, and packing undoes it alike.
  const __m256i low = BlendLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(t, zero));
  const __m256i high = BlendLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(t, zero));
  const __m256i blended = _mm256_packus_epi16(low, high);
  _mm256_storeu_si256(out, _mm256_blendv_epi8(blended, old, clear));
}

// Filter weights shared by every pixel, in 16-bit lanes.
struct SharedWeights {
  __m256i x0, x1, y0, y1;
};

__attribute__((target("avx2"))) SharedWeights MakeSharedWeights(int fractionX, int fractionY) {
  return SharedWeights{_mm256_set1_epi16(static_cast<short>(256 - fractionX)),
                       _mm256_set1_epi16(static_cast<short>(fractionX)),
                       _mm256_set1_epi16(static_cast<short>(256 - fractionY)),
                       _mm256_set1_epi16(static_cast<short>(fractionY))};
}

__attribute__((target("avx2"))) __m256i FilterEight(const std::uint32_t* topLeft,
                                                    const std::uint32_t* topRight,
                                                    const std::uint32_t* bottomLeft,
                                                    const std::uint32_t* bottomRight,
                                                    const SharedWeights& w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i tl = Load(topLeft), tr = Load(topRight);
  const __m256i bl = Load(bottomLeft), br = Load(bottomRight);
  const __m256i low = FilterLanes(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero),
                                  _mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero),
                                  w.x0, w.x1, w.y0, w.y1);
  const __m256i high = FilterLanes(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero),
                                   _mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero),
                                   w.x0, w.x1, w.y0, w.y1);
  return _mm256_packus_epi16(low, high);
}

__attribute__((target("avx2"))) __m256i ForcedAlpha(bool opaqueTarget) {
  return _mm256_set1_epi32(opaqueTarget ? static_cast<int>(0xFF000000u) : 0);
}

}  // namespace

__attribute__((target("avx2"))) int BlendSourceAlphaAvx2(const std::uint32_t* source, int count,
                                                         std::uint32_t* target, bool opaqueTarget) {
  const __m256i forcedAlpha = ForcedAlpha(opaqueTarget);
  int index = 0;
  for (; index + 8 <= count; index += 8) {
    BlendEight(Load(source + index), target + index, forcedAlpha);
  }
  return index;
}

__attribute__((target("avx2"))) int BlendSourceAlphaRowsAvx2(const std::uint32_t* source,
                                                             std::ptrdiff_t sourceStride, int count,
                                                             int rows, std::uint32_t* target,
                                                             std::ptrdiff_t targetStride,
                                                             bool opaqueTarget) {
  const __m256i forcedAlpha = ForcedAlpha(opaqueTarget);
  const int whole = count & ~7;
  for (int row = 0; row < rows; ++row, source += sourceStride, target += targetStride) {
    for (int index = 0; index < whole; index += 8) {
      BlendEight(Load(source + index), target + index, forcedAlpha);
    }
  }
  return whole;
}

__attribute__((target("avx2"))) int FilterTexelsAvx2(const std::uint32_t* topLeft,
                                                     const std::uint32_t* topRight,
                                                     const std::uint32_t* bottomLeft,
                                                     const std::uint32_t* bottomRight, int fractionX,
                                                     int fractionY, int count, std::uint32_t* out) {
  const SharedWeights weights = MakeSharedWeights(fractionX, fractionY);
  int index = 0;
  for (; index + 8 <= count; index += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + index),
                        FilterEight(topLeft + index, topRight + index, bottomLeft + index,
                                    bottomRight + index, weights));
  }
  return index;
}

__attribute__((target("avx2"))) int FilterBlendRowsAvx2(const FilteredRows& rows, int count,
                                                        std::uint32_t* target,
                                                        std::ptrdiff_t targetStride,
                                                        bool opaqueTarget) {
  const SharedWeights weights = MakeSharedWeights(rows.fractionX, rows.fractionY);
  const __m256i forcedAlpha = ForcedAlpha(opaqueTarget);
  const int whole = count & ~7;
  const std::uint32_t* top = rows.first;
  for (int row = 0; row < rows.count; ++row, top += rows.step, target += targetStride) {
    const std::uint32_t* bottom = top + rows.bottom;
    for (int index = 0; index < whole; index += 8) {
      BlendEight(FilterEight(top + index, top + index + 1, bottom + index, bottom + index + 1,
                             weights),
                 target + index, forcedAlpha);
    }
  }
  return whole;
}

__attribute__((target("avx2"))) int FilterRunAvx2(const FilterRun& run, int count,
                                                  std::uint32_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i fraction = _mm256_set1_epi32(255);
  const __m256i full = _mm256_set1_epi32(256 * 0x10001);
  const __m256i lastColumn = _mm256_set1_epi32(run.lastColumn);
  const __m256i lastRow = _mm256_set1_epi32(run.lastRow);
  const __m256i stride = _mm256_set1_epi32(run.rowStride);
  PositionLanes us(run.u, run.du);
  PositionLanes vs(run.v, run.dv);
  int index = 0;
  for (; index + 8 <= count; index += 8) {
    const __m256i x = us.Next();
    const __m256i y = vs.Next();
    const IndexPair columns = Indices(_mm256_srai_epi32(x, 8), run.clampU, lastColumn);
    const IndexPair rows = Indices(_mm256_srai_epi32(y, 8), run.clampV, lastRow);
    const __m256i top = _mm256_mullo_epi32(rows.first, stride);
    const __m256i bottom = _mm256_mullo_epi32(rows.second, stride);
    const __m256i tl = Gather(run.texels, _mm256_add_epi32(top, columns.first));
    const __m256i tr = Gather(run.texels, _mm256_add_epi32(top, columns.second));
    const __m256i bl = Gather(run.texels, _mm256_add_epi32(bottom, columns.first));
    const __m256i br = Gather(run.texels, _mm256_add_epi32(bottom, columns.second));
    // Each pixel's weight in both 16-bit halves of its lane.
    const __m256i fx = _mm256_mullo_epi32(_mm256_and_si256(x, fraction), _mm256_set1_epi32(0x10001));
    const __m256i fy = _mm256_mullo_epi32(_mm256_and_si256(y, fraction), _mm256_set1_epi32(0x10001));
    const __m256i gx = _mm256_sub_epi32(full, fx);
    const __m256i gy = _mm256_sub_epi32(full, fy);
    const __m256i low = FilterLanes(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero),
                                    _mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero),
                                    LowWeights(gx), LowWeights(fx), LowWeights(gy), LowWeights(fy));
    const __m256i high = FilterLanes(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero),
                                     _mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero),
                                     HighWeights(gx), HighWeights(fx), HighWeights(gy),
                                     HighWeights(fy));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + index), _mm256_packus_epi16(low, high));
  }
  return index;
}

}  // namespace platform::d3d
