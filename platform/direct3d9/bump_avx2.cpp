// Gathered bump and colour texels with AVX2, compiled for AVX2 function by
// function so the rest of the library runs on any x86-64.
#include "platform/direct3d9/bump_avx2.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/texel_lanes_avx2.h"
#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

// The largest bump value, 127 in 1/256 steps, times a coefficient must
// leave room for the sum of two and the rounding in 32 bits (so the
// coefficient fits 16 bits).
constexpr std::int64_t kLaneCoefficientLimit = (std::int64_t{1} << 30) / (127 * 256 * 2);

using lanes::AxisLanes;

constexpr int kGroup = 8;

// The texels of a sampler's texture in lanes: 32-bit colours, or the 16-bit
// bump pairs read as the aligned 32-bit words that hold them.
class TexelLanes {
 public:
  TexelLanes(const SamplerSetup& sampler, int bytesPerTexel)
      : base_(reinterpret_cast<const int*>(sampler.texels->Row(0))),
        wordsPerRow_(sampler.texels->pitch() / 4),
        bytesPerTexel_(bytesPerTexel),
        u_(sampler.texels->width(), sampler.addressU),
        v_(sampler.texels->height(), sampler.addressV) {}

  bool Usable() const { return u_.Usable() && v_.Usable(); }

  // The word holding texel (column, row), after addressing, and for bump
  // texels the bit shift of the texel within it.
  __attribute__((target("avx2"))) __m256i Gather(__m256i column, __m256i row) const {
    const __m256i rowWords = _mm256_mullo_epi32(v_.Address(row), _mm256_set1_epi32(wordsPerRow_));
    const __m256i addressed = u_.Address(column);
    if (bytesPerTexel_ == 4) {
      return _mm256_i32gather_epi32(base_, _mm256_add_epi32(rowWords, addressed), 4);
    }
    const __m256i words = _mm256_add_epi32(rowWords, _mm256_srli_epi32(addressed, 1));
    const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(addressed, _mm256_set1_epi32(1)), 4);
    return _mm256_srlv_epi32(_mm256_i32gather_epi32(base_, words, 4), shift);
  }

 private:
  const int* base_;
  int wordsPerRow_;
  int bytesPerTexel_;
  AxisLanes u_, v_;
};

__attribute__((target("avx2"))) __m256i Load(const int* values) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

// Σ value × (256 − fx or fx) × (256 − fy or fy) of one channel, row by row.
__attribute__((target("avx2"))) __m256i FilterChannel(__m256i topLeft, __m256i topRight,
                                                      __m256i bottomLeft, __m256i bottomRight,
                                                      __m256i fx, __m256i fy) {
  const __m256i whole = _mm256_set1_epi32(256);
  const __m256i restX = _mm256_sub_epi32(whole, fx);
  const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(topLeft, restX), _mm256_mullo_epi32(topRight, fx));
  const __m256i bottom =
      _mm256_add_epi32(_mm256_mullo_epi32(bottomLeft, restX), _mm256_mullo_epi32(bottomRight, fx));
  return _mm256_add_epi32(_mm256_mullo_epi32(top, _mm256_sub_epi32(whole, fy)),
                          _mm256_mullo_epi32(bottom, fy));
}

// A bump texel's du (low byte) or dv as a signed value, −128 read as −127.
__attribute__((target("avx2"))) __m256i BumpChannel(__m256i pairs, int shift) {
  const __m256i value = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 24 - shift), 24);
  return _mm256_max_epi32(value, _mm256_set1_epi32(-127));
}

// The rows (a, b) of a lanes matrix as 16-bit pairs in every 32-bit lane:
// its coefficients fit 16 bits (kLaneCoefficientLimit), as du and dv do (at
// most 127 × 256 in size), so that one multiply-add of pairs makes a × du +
// b × dv.
struct MatrixRows {
  __m256i x, y;
};

__attribute__((target("avx2"))) MatrixRows RowsOf(const BumpLanesMatrix& matrix) {
  const auto row = [&](int index) __attribute__((target("avx2"))) {
    return _mm256_set1_epi32(static_cast<int>(
        (static_cast<std::uint32_t>(matrix.m[index][0]) & 0xFFFF) |
        (static_cast<std::uint32_t>(matrix.m[index][1]) << 16)));
  };
  return MatrixRows{row(0), row(1)};
}

// Rounded (a × du + b × dv) / 65536 of each row, stored.
__attribute__((target("avx2"))) void StoreOffsets(const MatrixRows& rows, __m256i du, __m256i dv,
                                                  int* offsetX, int* offsetY) {
  const __m256i pairs = _mm256_blend_epi16(du, _mm256_slli_epi32(dv, 16), 0xAA);
  const __m256i rounding = _mm256_set1_epi32(32768);
  const auto offset = [&](__m256i row) __attribute__((target("avx2"))) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, row), rounding), 16);
  };
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsetX), offset(rows.x));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsetY), offset(rows.y));
}

// Filtered du and dv (1/256 of the stored values) of eight pixels.
struct BumpLanes {
  __m256i du, dv;
};

// A texel row's du and dv sums of eight pixels from each pixel's two bump
// texels, read as one 32-bit word: (l × (256 − fx) + r × fx) per channel.
// Each value is at most 127 × 256, so the sums fit 16 bits.
__attribute__((target("avx2"))) BumpLanes RowSums(__m256i pairs, __m256i weights) {
  const __m256i limited = _mm256_max_epi8(pairs, _mm256_set1_epi8(-127));
  // du of both texels in the two 16-bit halves of each lane, sign extended;
  // likewise dv.
  const __m256i du = _mm256_srai_epi16(_mm256_slli_epi16(limited, 8), 8);
  const __m256i dv = _mm256_srai_epi16(limited, 8);
  return BumpLanes{_mm256_madd_epi16(du, weights), _mm256_madd_epi16(dv, weights)};
}

// (top × (256 − fy) + bottom × fy + 128) >> 8 of two rows' sums.
__attribute__((target("avx2"))) __m256i SumRows(__m256i top, __m256i bottom, __m256i weights) {
  const __m256i both = _mm256_blend_epi16(top, _mm256_slli_epi32(bottom, 16), 0xAA);
  return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(both, weights), _mm256_set1_epi32(128)),
                           8);
}

// Bilinear bump values of a V8U8 texture at texel positions, each pixel's
// two horizontal neighbours read as one word where they are neighbours in
// memory (a clamped column as in lanes::BilinearLanes); where a wrapped
// right neighbour is column 0 the four texels are gathered one by one.
class BumpSampler {
 public:
  explicit BumpSampler(const SamplerSetup& sampler)
      : bytes_(reinterpret_cast<const int*>(sampler.texels->SignedRow(0))),
        halfPitch_(sampler.texels->pitch() / 2),
        u_(sampler.texels->width(), sampler.addressU),
        v_(sampler.texels->height(), sampler.addressV),
        singles_(sampler, 2) {}

  bool Usable() const { return u_.Usable() && v_.Usable() && u_.last() >= 1; }

  __attribute__((target("avx2"))) BumpLanes Filter(__m256i x, __m256i y) const {
    const __m256i fraction = _mm256_set1_epi32(255);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i row = _mm256_srai_epi32(y, 8);
    __m256i column = _mm256_srai_epi32(x, 8);
    __m256i fx = _mm256_and_si256(x, fraction);
    const __m256i fy = _mm256_and_si256(y, fraction);
    const __m256i last = _mm256_set1_epi32(u_.last());
    if (u_.wraps()) {
      column = _mm256_and_si256(column, last);
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(column, last)) != 0) {
        return FilterSingles(column, row, fx, fy);
      }
    } else {
      lanes::ClampPairColumns(column, fx, last);
    }
    const __m256i pitch = _mm256_set1_epi32(halfPitch_);
    const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(v_.Address(row), pitch), column);
    const __m256i bottom = _mm256_add_epi32(
        _mm256_mullo_epi32(v_.Address(_mm256_add_epi32(row, one)), pitch), column);
    const __m256i weightsX =
        _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), fx), _mm256_slli_epi32(fx, 16));
    const __m256i weightsY =
        _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), fy), _mm256_slli_epi32(fy, 16));
    const BumpLanes upper = RowSums(_mm256_i32gather_epi32(bytes_, top, 2), weightsX);
    const BumpLanes lower = RowSums(_mm256_i32gather_epi32(bytes_, bottom, 2), weightsX);
    return BumpLanes{SumRows(upper.du, lower.du, weightsY), SumRows(upper.dv, lower.dv, weightsY)};
  }

 private:
  __attribute__((target("avx2"))) BumpLanes FilterSingles(__m256i column, __m256i row, __m256i fx,
                                                          __m256i fy) const {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i nextColumn = _mm256_add_epi32(column, one);
    const __m256i nextRow = _mm256_add_epi32(row, one);
    const __m256i corners[4] = {singles_.Gather(column, row), singles_.Gather(nextColumn, row),
                                singles_.Gather(column, nextRow),
                                singles_.Gather(nextColumn, nextRow)};
    const __m256i rounding = _mm256_set1_epi32(128);
    auto channel = [&](int shift) __attribute__((target("avx2"))) {
      return _mm256_srai_epi32(
          _mm256_add_epi32(FilterChannel(BumpChannel(corners[0], shift), BumpChannel(corners[1], shift),
                                         BumpChannel(corners[2], shift), BumpChannel(corners[3], shift),
                                         fx, fy),
                           rounding),
          8);
    };
    return BumpLanes{channel(0), channel(8)};
  }

  const int* bytes_;
  int halfPitch_;  // texels from one row to the next
  AxisLanes u_, v_;
  TexelLanes singles_;
};

// Bilinear samples of eight pixels whose four texels all lie inside the
// texture, each pixel's two texel pairs read by plain loads (on this
// processor faster than gathers).
class InsideBilinear {
 public:
  explicit InsideBilinear(const PixelBuffer& texels)
      : texels_(texels.Row(0)),
        stride_(texels.pitch() / 4),
        lastColumn_(texels.width() - 2),
        lastRow_(texels.height() - 2) {}

  // Whether the four texels of every pixel lie inside the texture.
  __attribute__((target("avx2"))) bool Inside(__m256i x, __m256i y) const {
    if (lastColumn_ < 0 || lastRow_ < 0) {
      return false;
    }
    const __m256i column = _mm256_srai_epi32(x, 8);
    const __m256i row = _mm256_srai_epi32(y, 8);
    const __m256i columnsIn =
        _mm256_cmpeq_epi32(_mm256_min_epu32(column, _mm256_set1_epi32(lastColumn_)), column);
    const __m256i rowsIn =
        _mm256_cmpeq_epi32(_mm256_min_epu32(row, _mm256_set1_epi32(lastRow_)), row);
    return _mm256_movemask_epi8(_mm256_and_si256(columnsIn, rowsIn)) == -1;
  }

  // Each pixel's top left texel, as an index from the first.
  __attribute__((target("avx2"))) __m256i Indices(__m256i x, __m256i y) const {
    return _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_srai_epi32(y, 8), _mm256_set1_epi32(stride_)),
        _mm256_srai_epi32(x, 8));
  }

  // The filtered texels of eight pixels whose Indices are `at`.
  __attribute__((target("avx2"))) __m256i Filter(const int* at, __m256i x, __m256i y) const {
    const __m256i fraction = _mm256_set1_epi32(255);
    const auto pairs = [&](int a, int b, int c, int d, int down) __attribute__((target("avx2"))) {
      const std::uint32_t* base = texels_ + down;
      const auto pair = [&](int pixel) __attribute__((target("avx2"))) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[pixel]));
      };
      return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(a), pair(b))),
                                     _mm_unpacklo_epi64(pair(c), pair(d)), 1);
    };
    // [p0 p1 | p4 p5] and [p2 p3 | p6 p7] as texel pairs.
    const auto split = [&](int down, __m256i& left, __m256i& right)
        __attribute__((target("avx2"))) {
      const __m256 a = _mm256_castsi256_ps(pairs(0, 1, 4, 5, down));
      const __m256 b = _mm256_castsi256_ps(pairs(2, 3, 6, 7, down));
      left = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
      right = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xDD));
    };
    __m256i topLeft, topRight, bottomLeft, bottomRight;
    split(0, topLeft, topRight);
    split(stride_, bottomLeft, bottomRight);
    return lanes::FilterPixelsWithin(topLeft, topRight, bottomLeft, bottomRight,
                                     _mm256_and_si256(x, fraction), _mm256_and_si256(y, fraction));
  }

 private:
  const std::uint32_t* texels_;
  int stride_;
  int lastColumn_, lastRow_;
};

// The bump texels of one texel row position filtered down, column by
// column: du × (256 − fy) + du' × fy in the low 16 bits of an entry, dv
// likewise in the high 16 (each at most 127 × 256 in size). Columns
// [first, first + count) of the texture, addressed.
class FilteredColumns {
 public:
  static constexpr int kCapacity = 136;

  __attribute__((target("avx2"))) bool Fill(const SamplerSetup& sampler, int first, int count,
                                            int y) {
    if (count + kGroup > kCapacity) {
      return false;
    }
    const PixelBuffer& texels = *sampler.texels;
    const int row = y >> 8;
    const int fy = y & 255;
    const std::int8_t* top = texels.SignedRow(AddressRow(row, sampler));
    const std::int8_t* bottom = texels.SignedRow(AddressRow(row + 1, sampler));
    const int width = texels.width();
    // Columns inside the texture are filtered eight at a time, the
    // vector's entries past `count` left unused; the rest one by one.
    const int insideFrom = std::clamp(-first, 0, count);
    const int insideTo = std::clamp(width - first, insideFrom, count);
    FillAddressed(sampler, top, bottom, fy, first, 0, insideFrom);
    int k = insideFrom;
    const __m256i weights = _mm256_set1_epi32((256 - fy) | (fy << 16));
    const __m256i limit = _mm256_set1_epi16(-127);
    for (; k < insideTo && first + k + kGroup <= width; k += kGroup) {
      const auto load = [&](const std::int8_t* bytes) __attribute__((target("avx2"))) {
        const __m128i pairs =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * (first + k)));
        return _mm256_max_epi16(_mm256_cvtepi8_epi16(pairs), limit);
      };
      const __m256i upper = load(top);
      const __m256i lower = load(bottom);
      const __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi16(upper, lower), weights);
      const __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi16(upper, lower), weights);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries_ + k),
                          _mm256_packs_epi32(low, high));
    }
    FillAddressed(sampler, top, bottom, fy, first, std::min(k, count), count);
    return true;
  }

  const std::int32_t* entries() const { return entries_; }

 private:
  void FillAddressed(const SamplerSetup& sampler, const std::int8_t* top,
                     const std::int8_t* bottom, int fy, int first, int from, int to) {
    for (int k = from; k < to; ++k) {
      const int column = AddressTexel(first + k, sampler.texels->width(), sampler.addressU);
      const auto channel = [&](int index) {
        return std::max<int>(-127, top[2 * column + index]) * (256 - fy) +
               std::max<int>(-127, bottom[2 * column + index]) * fy;
      };
      entries_[k] = static_cast<std::int32_t>((static_cast<std::uint32_t>(channel(0)) & 0xFFFF) |
                                              (static_cast<std::uint32_t>(channel(1)) << 16));
    }
  }

  alignas(32) std::int32_t entries_[kCapacity];
};

// Whether the texel positions of a run's `count` pixels stay within the
// range the lanes hold.
bool PositionsInRange(const TexelRun& run, int count) {
  const std::int64_t steps = count - 1;
  const auto within = [](std::int64_t start, std::int64_t end) {
    return std::max(std::abs(RoundedTexelPosition(start)), std::abs(RoundedTexelPosition(end))) <=
           kTexelPositionLimit;
  };
  return within(run.u, run.u + steps * run.du) && within(run.v, run.v + steps * run.dv);
}

// Runs `work(first)` on each group of eight pixels from `first`, a last
// partial group again from the eighth-last pixel.
template <class Work>
__attribute__((target("avx2"))) int ForEachGroup(int count, const Work& work) {
  int first = 0;
  for (; first + kGroup <= count; first += kGroup) {
    work(first);
  }
  if (first < count) {
    work(count - kGroup);
  }
  return count;
}

}  // namespace

bool MakeBumpLanesMatrix(const StageSetup& stage, BumpLanesMatrix& matrix) {
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      const std::int64_t value = stage.bumpMatrix[row][column];
      if (std::llabs(value) > kLaneCoefficientLimit) {
        return false;
      }
      matrix.m[row][column] = static_cast<int>(value);
    }
  }
  return true;
}

__attribute__((target("avx2"))) int TexelPositionsAvx2(const TexelRun& run, int count,
                                                       const int* offsetX, const int* offsetY,
                                                       int* x, int* y) {
  if (count < kGroup || !PositionsInRange(run, count)) {
    return 0;
  }
  lanes::PositionLanes us(run.u, run.du);
  lanes::PositionLanes vs(run.v, run.dv);
  int first = 0;
  for (; first + kGroup <= count; first += kGroup) {
    __m256i px = us.Next();
    __m256i py = vs.Next();
    if (offsetX != nullptr) {
      px = _mm256_add_epi32(px, Load(offsetX + first));
      py = _mm256_add_epi32(py, Load(offsetY + first));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + first), px);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y + first), py);
  }
  // The last few pixels, one by one, as the lanes would have them.
  for (std::int64_t index = first; index < count; ++index) {
    x[index] = TexelPosition(run.u + index * run.du) + (offsetX != nullptr ? offsetX[index] : 0);
    y[index] = TexelPosition(run.v + index * run.dv) + (offsetY != nullptr ? offsetY[index] : 0);
  }
  return count;
}

__attribute__((target("avx2"))) int BumpOffsetsAvx2(const SamplerSetup& sampler, bool linear,
                                                    const BumpLanesMatrix& matrix, const int* x,
                                                    const int* y, int count, int* offsetX,
                                                    int* offsetY) {
  const BumpSampler bumps(sampler);
  const TexelLanes texels(sampler, 2);
  if (count < kGroup || !texels.Usable() || (linear && !bumps.Usable())) {
    return 0;
  }
  const MatrixRows rows = RowsOf(matrix);
  return ForEachGroup(count, [&](int first) __attribute__((target("avx2"))) {
    const __m256i px = Load(x + first);
    const __m256i py = Load(y + first);
    BumpLanes values;
    if (linear) {
      values = bumps.Filter(px, py);
    } else {
      const __m256i half = _mm256_set1_epi32(128);
      const __m256i pairs = texels.Gather(_mm256_srai_epi32(_mm256_add_epi32(px, half), 8),
                                          _mm256_srai_epi32(_mm256_add_epi32(py, half), 8));
      values = BumpLanes{_mm256_slli_epi32(BumpChannel(pairs, 0), 8),
                         _mm256_slli_epi32(BumpChannel(pairs, 8), 8)};
    }
    StoreOffsets(rows, values.du, values.dv, offsetX + first, offsetY + first);
  });
}

__attribute__((target("avx2"))) int RowBumpOffsetsAvx2(const SamplerSetup& sampler,
                                                       const BumpLanesMatrix& matrix,
                                                       const TexelRun& run, int count,
                                                       int* offsetX, int* offsetY) {
  // Eight pixels' columns then differ by at most six, so a pixel's column
  // and the next lie in the window of eight from the group's leftmost.
  constexpr std::int64_t kGroupSpread = 5 * kTexelPerPixel;
  if (count < kGroup || run.dv != 0 || (kGroup - 1) * std::abs(run.du) > kGroupSpread ||
      !PositionsInRange(run, count)) {
    return 0;
  }
  const int y = TexelPosition(run.v);
  const int firstX = TexelPosition(run.u);
  const int lastX = TexelPosition(run.u + (count - 1) * run.du);
  const int first = std::min(firstX, lastX) >> 8;
  const int last = std::max(firstX, lastX) >> 8;
  FilteredColumns columns;
  if (!columns.Fill(sampler, first, last + 2 - first, y)) {
    return 0;
  }
  const __m256i fraction = _mm256_set1_epi32(255);
  const __m256i whole = _mm256_set1_epi32(256);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i rounding = _mm256_set1_epi32(128);
  // The column of a group's leftmost pixel (its first, or its last where
  // the span moves left), stepped in scalar: (plane + 2^15) >> 24.
  const std::int64_t leftmostLane = run.du < 0 ? kGroup - 1 : 0;
  const auto leftmostPlane = [&](std::int64_t group) {
    return run.u + (group + leftmostLane) * run.du + (std::int64_t{1} << (kPlaneFractionBits - 1));
  };
  const MatrixRows rows = RowsOf(matrix);
  lanes::PositionLanes xs(run.u, run.du);
  std::int64_t leftmost = leftmostPlane(0);
  for (int group = 0; group < count; group += kGroup, leftmost += kGroup * run.du) {
    if (group + kGroup > count) {
      // The last partial group again from the eighth-last pixel.
      group = count - kGroup;
      xs = lanes::PositionLanes(run.u + group * run.du, run.du);
      leftmost = leftmostPlane(group);
    }
    const __m256i px = xs.Next();
    const int start = static_cast<int>(leftmost >> (kPlaneFractionBits + 8));
    const __m256i window =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.entries() + (start - first)));
    const __m256i index = _mm256_sub_epi32(_mm256_srai_epi32(px, 8), _mm256_set1_epi32(start));
    const __m256i left = _mm256_permutevar8x32_epi32(window, index);
    const __m256i right = _mm256_permutevar8x32_epi32(window, _mm256_add_epi32(index, one));
    const __m256i fx = _mm256_and_si256(px, fraction);
    const __m256i weights = _mm256_or_si256(_mm256_sub_epi32(whole, fx), _mm256_slli_epi32(fx, 16));
    const __m256i duPairs = _mm256_blend_epi16(left, _mm256_slli_epi32(right, 16), 0xAA);
    const __m256i dvPairs = _mm256_blend_epi16(_mm256_srli_epi32(left, 16), right, 0xAA);
    const __m256i du =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(duPairs, weights), rounding), 8);
    const __m256i dv =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(dvPairs, weights), rounding), 8);
    StoreOffsets(rows, du, dv, offsetX + group, offsetY + group);
  }
  return count;
}

__attribute__((target("avx2"))) int ScatteredTexelsAvx2(const SamplerSetup& sampler, bool linear,
                                                        const int* x, const int* y, int count,
                                                        std::uint32_t* out) {
  const PixelBuffer& buffer = *sampler.texels;
  const TexelLanes texels(sampler, 4);
  if (count < kGroup || count > kSpanChunk || !texels.Usable() ||
      (linear && buffer.width() < 2)) {
    return 0;
  }
  const lanes::BilinearLanes bilinear(buffer, AxisLanes(buffer.width(), sampler.addressU),
                                      AxisLanes(buffer.height(), sampler.addressV));
  const InsideBilinear inside(buffer);
  const __m256i opaque = _mm256_set1_epi32(buffer.opaque() ? int(0xFF000000u) : 0);
  // Groups inside the texture have their texel indices found first, in a
  // pass of their own, so that the pass reading the texels waits on less.
  alignas(32) int at[kSpanChunk];
  std::uint32_t insideGroups = 0;
  const auto groupBit = [](int first) {
    return std::uint32_t{1} << ((first + kGroup - 1) / kGroup);
  };
  if (linear) {
    ForEachGroup(count, [&](int first) __attribute__((target("avx2"))) {
      const __m256i px = Load(x + first);
      const __m256i py = Load(y + first);
      if (inside.Inside(px, py)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + first), inside.Indices(px, py));
        insideGroups |= groupBit(first);
      }
    });
  }
  return ForEachGroup(count, [&](int first) __attribute__((target("avx2"))) {
    const __m256i px = Load(x + first);
    const __m256i py = Load(y + first);
    __m256i result;
    if (linear) {
      result = (insideGroups & groupBit(first)) != 0 ? inside.Filter(at + first, px, py)
                                                     : bilinear.Filter(px, py);
    } else {
      const __m256i half = _mm256_set1_epi32(128);
      result = texels.Gather(_mm256_srai_epi32(_mm256_add_epi32(px, half), 8),
                             _mm256_srai_epi32(_mm256_add_epi32(py, half), 8));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + first), _mm256_or_si256(result, opaque));
  });
}

}  // namespace platform::d3d
