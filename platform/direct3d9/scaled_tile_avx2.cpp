// Stretched tiles with AVX2, compiled for AVX2 function by function so the
// rest of the library runs on any x86-64.
#include "platform/direct3d9/scaled_tile_avx2.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/direct3d9/lane_mask_avx2.h"
#include "platform/direct3d9/rectangle_fast_path.h"
#include "platform/direct3d9/span_shader.h"
#include "platform/direct3d9/texel_lanes_avx2.h"
#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

constexpr int kGroup = 8;

// Filtered pixels blended at once: a whole tile, while they stay in the
// first-level cache.
constexpr int kBandPixels = 4096;

// Where a row's last group is blended apart from the groups before it,
// rows go eight at a time, first those groups then the last, so that the
// last group's target lines are still in the first-level cache (target rows
// a page apart share its sets, eight lines to a set).
constexpr int kBlendRows = 8;

// With eight pixels moving at most five (twelve) texels, their columns
// (rounded down) differ by at most six (thirteen), so each pixel's texel
// and its right neighbour lie in a window of eight (sixteen) from the
// group's leftmost column.
constexpr std::int64_t kNarrowGroupSpread = 5 * kTexelPerPixel;
constexpr std::int64_t kWideGroupSpread = 12 * kTexelPerPixel;
constexpr int kWideWindow = 16;

// Where each half of a group (four pixels) reads its texels and their right
// neighbours from four consecutive ones (a texture magnified by about 1.5 or
// more), a row's two windows are one 16-byte load each and each pixel's
// texel pairs are picked from its half's by a byte shuffle.
constexpr int kHalf = 4;

bool IsStretchedTile(const ShadingSetup& shading, const TrianglePlanes& planes,
                     const SpanShader& shader) {
  const StageSetup& stage = shading.stages[0];
  const AttributePlane& u = planes.texel[0][0];
  const AttributePlane& v = planes.texel[0][1];
  return HasAvx2() && shader.BlendsTexelsDirectly() && stage.sampler.texels != nullptr &&
         FiltersLinearly(stage.sampler, planes.minifying[0]) && u.dy == 0 && v.dx == 0 &&
         (kGroup - 1) * std::abs(u.dx) <= kWideGroupSpread;
}

enum class WindowKind { kSplit, kNarrow, kWide };

// Per group of eight columns: the texture column its window starts at (each
// half's, in split windows), whether the windows lie inside the texture,
// each pixel's left texel in its window and its weights (255 − fx and fx as
// bytes, twice per lane; in split windows fx itself); for windows that
// leave the texture, their columns addressed (sixteen entries per group).
struct ColumnPicks {
  std::vector<int> windowStart;
  std::vector<char> inside;
  std::vector<std::int32_t> index, weights, addressed;
};

// The two texel rows and the fraction of one pixel row.
struct RowPick {
  const std::uint32_t* top;
  const std::uint32_t* bottom;
  int weights;  // 256 − fy and fy in the low and high 16 bits
};

struct Scratch {
  ColumnPicks picks;
  std::vector<RowPick> rows;            // a band of pixel rows
  std::vector<std::uint32_t> filtered;  // a band of pixel rows, padded to groups
};

thread_local Scratch threadScratch;

class StretchedTile {
 public:
  // With `lastGroupEndsRow`, a row's last group is its last eight pixels
  // (the row at least that wide), not padded.
  StretchedTile(Scratch& scratch, const SamplerSetup& sampler, const TrianglePlanes& planes,
                const PixelRect& pixels, bool lastGroupEndsRow)
      : scratch_(scratch),
        sampler_(sampler),
        planes_(planes),
        pixels_(pixels),
        groups_((pixels.right - pixels.left + kGroup - 1) / kGroup),
        lastGroupEndsRow_(lastGroupEndsRow),
        alpha_(sampler.texels->opaque() ? 0xFF000000u : 0) {
    PickColumns();
  }

  // Pixels from one row to the next of a filtered band.
  int Stride() const { return groups_ * kGroup; }

  // Filters pixel rows [top, top + rows) into `out`, rows Stride() pixels
  // apart: each group of eight columns down all the rows.
  __attribute__((target("avx2"))) void FilterBand(int top, int rows, std::uint32_t* out) {
    PickRows(top, rows);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(alpha_));
    for (int group = 0; group < groups_; ++group) {
      std::uint32_t* pixels = out + group * kGroup;
      if (kind_ == WindowKind::kSplit) {
        const SplitGroup split = MakeSplitGroup(group);
        FilterDown(rows, pixels, [&](const std::uint32_t* texels) __attribute__((target("avx2"))) {
          return SumSplit(split, texels, alpha);
        });
        continue;
      }
      const __m256i index = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(scratch_.picks.index.data() + group * kGroup));
      const __m256i weights = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(scratch_.picks.weights.data() + group * kGroup));
      FilterDown(rows, pixels, [&](const std::uint32_t* texels) __attribute__((target("avx2"))) {
        return SumGroup(texels, group, index, weights, alpha);
      });
    }
  }

 private:
  // One group down `rows` pixel rows from the row sums `sumsOf` gives, the
  // sums of the last two texel rows kept for the next pixel row.
  template <class SumsOf>
  __attribute__((target("avx2"))) void FilterDown(int rows, std::uint32_t* pixels,
                                                  const SumsOf& sumsOf) const {
    const RowPick* picked = scratch_.rows.data();
    const std::ptrdiff_t stride = Stride();
    const std::uint32_t* upperRow = picked[0].top;
    const std::uint32_t* lowerRow = picked[0].bottom;
    lanes::RowSums upper = sumsOf(upperRow);
    lanes::RowSums lower = upperRow == lowerRow ? upper : sumsOf(lowerRow);
    for (int row = 0; row < rows; ++row, pixels += stride) {
      const RowPick& pick = picked[row];
      if (pick.top != upperRow || pick.bottom != lowerRow) {
        // Moving down one texel row, the lower row's sums are the upper's.
        const lanes::RowSums newUpper = pick.top == upperRow   ? upper
                                        : pick.top == lowerRow ? lower
                                                               : sumsOf(pick.top);
        lower = pick.bottom == lowerRow   ? lower
                : pick.bottom == upperRow ? upper
                : pick.bottom == pick.top ? newUpper
                                          : sumsOf(pick.bottom);
        upper = newUpper;
        upperRow = pick.top;
        lowerRow = pick.bottom;
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels),
                          CombineRows(upper, lower, _mm256_set1_epi32(pick.weights)));
    }
  }

  // Each column's left texel and fraction; padding columns repeat the last.
  void PickColumns() {
    const int columns = pixels_.right - pixels_.left;
    ColumnPicks& picks = scratch_.picks;
    const std::size_t lanes = static_cast<std::size_t>(groups_) * kGroup;
    picks.windowStart.resize(static_cast<std::size_t>(groups_) * 2);
    picks.inside.resize(groups_);
    picks.index.resize(lanes);
    picks.weights.resize(lanes);
    picks.addressed.resize(static_cast<std::size_t>(groups_) * kWideWindow);
    const AttributePlane& u = planes_.texel[0][0];
    PickPositions(PlaneAt(u, pixels_.left - planes_.originX, pixels_.top - planes_.originY), u.dx,
                  columns);
    if (lastGroupEndsRow_) {
      std::copy_backward(picks.index.begin() + columns - kGroup, picks.index.begin() + columns,
                         picks.index.end());
      std::copy_backward(picks.weights.begin() + columns - kGroup,
                         picks.weights.begin() + columns, picks.weights.end());
    } else {
      std::fill(picks.index.begin() + columns, picks.index.end(), picks.index[columns - 1]);
      std::fill(picks.weights.begin() + columns, picks.weights.end(), picks.weights[columns - 1]);
    }
    const std::int64_t spread = (kGroup - 1) * std::abs(u.dx);
    if (PickSplitWindows()) {
      kind_ = WindowKind::kSplit;
      return;
    }
    kind_ = spread > kNarrowGroupSpread ? WindowKind::kWide : WindowKind::kNarrow;
    PickWindows(kind_ == WindowKind::kWide ? kWideWindow : kGroup);
  }

  // Each of the first `columns` lanes' left texel and fraction from the u
  // plane's `first` value and its `step` per column: eight at once where no
  // position reaches the range limit (then every one fits 32 bits).
  __attribute__((target("avx2"))) void PickPositions(std::int64_t first, std::int64_t step,
                                                     int columns) {
    ColumnPicks& picks = scratch_.picks;
    const auto withinLimit = [](std::int64_t value) {
      const std::int64_t rounded = RoundedTexelPosition(value);
      return rounded >= -kTexelPositionLimit && rounded <= kTexelPositionLimit;
    };
    if (!withinLimit(first) || !withinLimit(first + step * (columns - 1))) {
      for (int x = 0; x < columns; ++x, first += step) {
        const int position = TexelPosition(first);
        picks.index[x] = position >> 8;
        picks.weights[x] = position & 255;
      }
      return;
    }
    lanes::PositionLanes positions(first, step);
    for (int x = 0; x < columns; x += kGroup) {
      const __m256i position = positions.Next();
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(picks.index.data() + x),
                          _mm256_srai_epi32(position, 8));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(picks.weights.data() + x),
                          _mm256_and_si256(position, _mm256_set1_epi32(255)));
    }
  }

  // Each half-group's least texel in all its lanes.
  __attribute__((target("avx2"))) static __m256i HalfStarts(__m256i index) {
    const __m256i pairs = _mm256_min_epi32(index, _mm256_shuffle_epi32(index, 0xB1));
    return _mm256_min_epi32(pairs, _mm256_shuffle_epi32(pairs, 0x4E));
  }

  __attribute__((target("avx2"))) __m256i LanesAt(const std::vector<std::int32_t>& values,
                                                  int group) const {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values.data() + group * kGroup));
  }

  // Each half-group's window start, the lanes' texels within it, and the
  // addressed columns of groups whose windows leave the texture; false,
  // with the picks as they were, unless every half-group's texels and the
  // right neighbours it weighs lie within four from its first.
  __attribute__((target("avx2"))) bool PickSplitWindows() {
    ColumnPicks& picks = scratch_.picks;
    const __m256i one = _mm256_set1_epi32(1);
    for (int group = 0; group < groups_; ++group) {
      const __m256i index = LanesAt(picks.index, group);
      const __m256i weighsRight = _mm256_andnot_si256(
          _mm256_cmpeq_epi32(LanesAt(picks.weights, group), _mm256_setzero_si256()), one);
      const __m256i reach =
          _mm256_add_epi32(_mm256_sub_epi32(index, HalfStarts(index)), weighsRight);
      if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(reach, _mm256_set1_epi32(kHalf - 1))) != 0) {
        return false;
      }
    }
    const int width = sampler_.texels->width();
    for (int group = 0; group < groups_; ++group) {
      const __m256i index = LanesAt(picks.index, group);
      const __m256i starts = HalfStarts(index);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(picks.index.data() + group * kGroup),
                          _mm256_sub_epi32(index, starts));
      const int first = _mm256_extract_epi32(starts, 0);
      const int second = _mm256_extract_epi32(starts, kHalf);
      const bool inside = std::min(first, second) >= 0 && std::max(first, second) + kHalf <= width;
      picks.windowStart[2 * group] = first;
      picks.windowStart[2 * group + 1] = second;
      picks.inside[group] = inside;
      for (int lane = 0; lane < kGroup && !inside; ++lane) {
        picks.addressed[group * kWideWindow + lane] =
            AddressTexel((lane < kHalf ? first : second) + lane % kHalf, width, sampler_.addressU);
      }
    }
    return true;
  }

  // Each group's window of `window` texels from its leftmost column, and
  // the lanes' weights as bytes.
  void PickWindows(int window) {
    ColumnPicks& picks = scratch_.picks;
    const int width = sampler_.texels->width();
    for (int group = 0; group < groups_; ++group) {
      const auto first = picks.index.begin() + group * kGroup;
      const int start = *std::min_element(first, first + kGroup);
      const bool inside = start >= 0 && start + window <= width;
      picks.windowStart[2 * group] = start;
      picks.inside[group] = inside;
      for (int lane = group * kGroup; lane < (group + 1) * kGroup; ++lane) {
        const int fraction = picks.weights[lane];
        const int weight = (255 - fraction) | (fraction << 8);
        picks.index[lane] -= start;
        picks.weights[lane] = weight | (weight << 16);
      }
      for (int k = 0; k < window && !inside; ++k) {
        picks.addressed[group * kWideWindow + k] =
            AddressTexel(start + k, width, sampler_.addressU);
      }
    }
  }

  // Each pixel row's two texel rows and its fraction.
  void PickRows(int top, int rows) {
    scratch_.rows.resize(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
      const int position = TexelPosition(PlaneAt(
          planes_.texel[0][1], pixels_.left - planes_.originX, top + row - planes_.originY));
      const int fy = position & 255;
      scratch_.rows[row] = RowPick{sampler_.texels->Row(AddressRow(position >> 8, sampler_)),
                                   sampler_.texels->Row(AddressRow((position >> 8) + 1, sampler_)),
                                   (256 - fy) | (fy << 16)};
    }
  }

  // A group in split windows: byte shuffles picking each pixel's texel
  // pairs (left, right per channel) from its half's window, for the pixels
  // whose sums go to RowSums::low (0, 1 | 4, 5) and ::high (2, 3 | 6, 7),
  // and their weights 256 − fx and fx as bytes; a pixel without a fraction
  // weighs its left texel twice by 128, as 256 is no byte.
  struct SplitGroup {
    __m256i lowPicks, highPicks, lowWeights, highWeights, addressed;
    int start;   // the first half's window in a row
    int second;  // the second half's, from the first's
    bool inside;
  };

  __attribute__((target("avx2"))) SplitGroup MakeSplitGroup(int group) const {
    const ColumnPicks& picks = scratch_.picks;
    const __m256i fraction = LanesAt(picks.weights, group);
    const __m256i whole = _mm256_cmpeq_epi32(fraction, _mm256_setzero_si256());
    const __m256i half = _mm256_set1_epi32(128);
    const __m256i leftWeight =
        _mm256_blendv_epi8(_mm256_sub_epi32(_mm256_set1_epi32(256), fraction), half, whole);
    const __m256i rightWeight = _mm256_blendv_epi8(fraction, half, whole);
    const __m256i weight = _mm256_or_si256(leftWeight, _mm256_slli_epi32(rightWeight, 8));
    // Byte offsets of each pixel's left and right texels in its half's 16
    // bytes, then of all four channels: l, r, l + 1, r + 1 | l + 2, ...
    const __m256i left = _mm256_slli_epi32(LanesAt(picks.index, group), 2);
    const __m256i right =
        _mm256_add_epi32(left, _mm256_andnot_si256(whole, _mm256_set1_epi32(kHalf)));
    const __m256i pair = _mm256_or_si256(left, _mm256_slli_epi32(right, 8));
    const __m256i channels = _mm256_add_epi32(_mm256_or_si256(pair, _mm256_slli_epi32(pair, 16)),
                                              _mm256_set1_epi32(0x01010000));
    const __m256i laterChannels = _mm256_setr_epi32(0, 0x02020202, 0, 0x02020202, 0, 0x02020202,
                                                    0, 0x02020202);
    const __m256i lowPixels = _mm256_setr_epi32(0, 0, 1, 1, 4, 4, 5, 5);
    const __m256i highPixels = _mm256_setr_epi32(2, 2, 3, 3, 6, 6, 7, 7);
    const __m256i weights = _mm256_or_si256(weight, _mm256_slli_epi32(weight, 16));
    const int start = picks.windowStart[2 * group];
    return SplitGroup{
        _mm256_add_epi32(_mm256_permutevar8x32_epi32(channels, lowPixels), laterChannels),
        _mm256_add_epi32(_mm256_permutevar8x32_epi32(channels, highPixels), laterChannels),
        _mm256_permutevar8x32_epi32(weights, lowPixels),
        _mm256_permutevar8x32_epi32(weights, highPixels),
        _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(picks.addressed.data() + group * kWideWindow)),
        start,
        picks.windowStart[2 * group + 1] - start,
        picks.inside[group] != 0};
  }

  // The row sums of a group in split windows: its halves' texels read in
  // place or gathered from their addressed columns.
  __attribute__((target("avx2"))) lanes::RowSums SumSplit(const SplitGroup& split,
                                                          const std::uint32_t* texels,
                                                          __m256i alpha) const {
    __m256i window;
    if (split.inside) {
      const std::uint32_t* first = texels + split.start;
      window = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(first + split.second),
                                   reinterpret_cast<const __m128i*>(first));
    } else {
      window = lanes::GatherTexels(texels, split.addressed);
    }
    const __m256i biased =
        _mm256_xor_si256(_mm256_or_si256(window, alpha), _mm256_set1_epi8(static_cast<char>(0x80)));
    return OffsetSums(lanes::RowSums{
        _mm256_maddubs_epi16(split.lowWeights, _mm256_shuffle_epi8(biased, split.lowPicks)),
        _mm256_maddubs_epi16(split.highWeights, _mm256_shuffle_epi8(biased, split.highPicks))});
  }

  // The row sums of one group of a texel row.
  __attribute__((target("avx2"))) lanes::RowSums SumGroup(const std::uint32_t* texels, int group,
                                                          __m256i index, __m256i weights,
                                                          __m256i alpha) const {
    const Window window = Read(texels, group, alpha);
    const __m256i next = _mm256_add_epi32(index, _mm256_set1_epi32(1));
    return OffsetSums(
        lanes::SumRow(Pick(window, index), Pick(window, next), weights, _mm256_setzero_si256()));
  }

  struct Window {
    __m256i low, high;  // high only in a wide window
  };

  // A group's consecutive texels of a row, read in place or, where they
  // leave the texture, gathered from their addressed columns.
  __attribute__((target("avx2"))) Window Read(const std::uint32_t* texels, int group,
                                              __m256i alpha) const {
    const ColumnPicks& picks = scratch_.picks;
    const auto load = [&](int half) __attribute__((target("avx2"))) {
      if (picks.inside[group] != 0) {
        return _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(texels + picks.windowStart[2 * group] + 8 * half));
      }
      return lanes::GatherTexels(texels,
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                     picks.addressed.data() + group * kWideWindow + 8 * half)));
    };
    const __m256i low = _mm256_or_si256(load(0), alpha);
    return Window{low, kind_ == WindowKind::kWide ? _mm256_or_si256(load(1), alpha) : low};
  }

  __attribute__((target("avx2"))) __m256i Pick(const Window& window, __m256i index) const {
    const __m256i low = _mm256_permutevar8x32_epi32(window.low, index);
    if (kind_ != WindowKind::kWide) {
      return low;
    }
    const __m256i high = _mm256_permutevar8x32_epi32(window.high, index);
    return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
  }

  // Eight pixels from their top and bottom row sums (less 32640, as
  // OffsetSums makes them): each channel's top × (256 − fy) + bottom × fy,
  // its rounding included, is its filtered value, offset by −128, in the
  // third byte of the lane (lanes::SumColumns less 2^23).
  __attribute__((target("avx2"))) static __m256i CombineRows(const lanes::RowSums& top,
                                                             const lanes::RowSums& bottom,
                                                             __m256i weightsY) {
    const auto pixel = [&](__m256i pairs, int slot) __attribute__((target("avx2"))) {
      // Each channel's third byte (2, 6, 10, 14) into the pixel's slot of
      // the lane's four, zero elsewhere.
      const auto at = [slot](int pixelSlot) { return pixelSlot == slot ? 0x0E0A0602 : -1; };
      const __m256i third =
          _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(0), at(1), at(2), at(3));
      return _mm256_shuffle_epi8(_mm256_madd_epi16(pairs, weightsY), third);
    };
    const __m256i p0 = pixel(_mm256_unpacklo_epi16(top.low, bottom.low), 0);
    const __m256i p1 = pixel(_mm256_unpackhi_epi16(top.low, bottom.low), 1);
    const __m256i p2 = pixel(_mm256_unpacklo_epi16(top.high, bottom.high), 2);
    const __m256i p3 = pixel(_mm256_unpackhi_epi16(top.high, bottom.high), 3);
    return _mm256_xor_si256(_mm256_or_si256(_mm256_or_si256(p0, p1), _mm256_or_si256(p2, p3)),
                            _mm256_set1_epi8(static_cast<char>(0x80)));
  }

  // Row sums less 32640 from sums less 32768.
  __attribute__((target("avx2"))) static lanes::RowSums OffsetSums(const lanes::RowSums& sums) {
    const __m256i rounding = _mm256_set1_epi16(128);
    return lanes::RowSums{_mm256_add_epi16(sums.low, rounding),
                          _mm256_add_epi16(sums.high, rounding)};
  }

  Scratch& scratch_;
  const SamplerSetup& sampler_;
  const TrianglePlanes& planes_;
  PixelRect pixels_;
  int groups_;
  bool lastGroupEndsRow_;
  WindowKind kind_ = WindowKind::kNarrow;
  std::uint32_t alpha_;  // forced on every texel of an opaque texture
};

// Clears the first `lanes` pixels of the last group of each filtered row:
// blended by source alpha, those pixels are left as they are.
__attribute__((target("avx2"))) void ClearFirstLanes(std::uint32_t* group, int stride, int rows,
                                                     int lanes) {
  const __m256i keep = _mm256_xor_si256(FirstLanes(lanes), _mm256_set1_epi32(-1));
  for (int row = 0; row < rows; ++row, group += stride) {
    auto* pixels = reinterpret_cast<__m256i*>(group);
    _mm256_storeu_si256(pixels, _mm256_and_si256(_mm256_loadu_si256(pixels), keep));
  }
}

}  // namespace

bool DrawScaledTile(const RenderTarget& target, const ShadingSetup& shading,
                    const TrianglePlanes& planes, const PixelRect& pixels) {
  const SpanShader shader(shading, target.pixels->opaque());
  if (!IsStretchedTile(shading, planes, shader)) {
    return false;
  }
  if (pixels.left >= pixels.right || pixels.top >= pixels.bottom) {
    return true;
  }
  const int width = pixels.right - pixels.left;
  // Blended by source alpha, a row's last pixels go as the group of eight
  // that ends it, the pixels the group before has blended cleared in it,
  // rather than as a padded group pixel by pixel.
  const int overlap = -width & (kGroup - 1);
  const bool lastGroupEndsRow =
      overlap != 0 && width > kGroup && BlendsBySourceAlpha(shading.blend);
  Scratch& scratch = threadScratch;
  StretchedTile tile(scratch, shading.stages[0].sampler, planes, pixels, lastGroupEndsRow);
  const int stride = tile.Stride();
  const int bandRows = std::max(1, kBandPixels / stride);
  scratch.filtered.resize(static_cast<std::size_t>(stride) * bandRows);
  std::uint32_t* filtered = scratch.filtered.data();
  const std::ptrdiff_t targetStride = target.pixels->pitch() / 4;
  const int leading = stride - kGroup;
  for (int top = pixels.top; top < pixels.bottom; top += bandRows) {
    const int rows = std::min(bandRows, pixels.bottom - top);
    std::uint32_t* row = target.pixels->Row(top) + pixels.left;
    tile.FilterBand(top, rows, filtered);
    if (!lastGroupEndsRow) {
      shader.BlendRows(filtered, stride, width, rows, row, targetStride);
      continue;
    }
    ClearFirstLanes(filtered + leading, stride, rows, overlap);
    for (int y = 0; y < rows; y += kBlendRows) {
      const int blended = std::min(kBlendRows, rows - y);
      const std::uint32_t* source = filtered + y * stride;
      std::uint32_t* into = row + y * targetStride;
      shader.BlendRows(source, stride, leading, blended, into, targetStride);
      shader.BlendRows(source + leading, stride, kGroup, blended, into + width - kGroup,
                       targetStride);
    }
  }
  return true;
}

}  // namespace platform::d3d
