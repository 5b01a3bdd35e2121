// Stretched tiles with AVX2, compiled for AVX2 function by function so the
// rest of the library runs on any x86-64.
#include "platform/direct3d9/scaled_tile_avx2.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/direct3d9/span_shader.h"
#include "platform/direct3d9/texel_lanes_avx2.h"
#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

constexpr int kGroup = 8;

// Filtered pixels blended at once: a whole tile, while they stay in the
// first-level cache.
constexpr int kBandPixels = 4096;

// With eight pixels moving at most five (twelve) texels, their columns
// (rounded down) differ by at most six (thirteen), so each pixel's texel
// and its right neighbour lie in a window of eight (sixteen) from the
// group's leftmost column.
constexpr std::int64_t kNarrowGroupSpread = 5 * kTexelPerPixel;
constexpr std::int64_t kWideGroupSpread = 12 * kTexelPerPixel;
constexpr int kWideWindow = 16;

bool IsStretchedTile(const ShadingSetup& shading, const TrianglePlanes& planes,
                     const SpanShader& shader) {
  const StageSetup& stage = shading.stages[0];
  const AttributePlane& u = planes.texel[0][0];
  const AttributePlane& v = planes.texel[0][1];
  return HasAvx2() && shader.BlendsTexelsDirectly() && stage.sampler.texels != nullptr &&
         FiltersLinearly(stage.sampler, planes.minifying[0]) && u.dy == 0 && v.dx == 0 &&
         (kGroup - 1) * std::abs(u.dx) <= kWideGroupSpread;
}

// Per group of eight columns: the texture column its window starts at,
// whether the window lies inside the texture, each pixel's left texel in
// the window and its weights (255 − fx and fx as bytes, twice per lane);
// for a window that leaves the texture, its columns addressed (sixteen
// entries per group).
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
  StretchedTile(Scratch& scratch, const SamplerSetup& sampler, const TrianglePlanes& planes,
                const PixelRect& pixels)
      : scratch_(scratch),
        sampler_(sampler),
        planes_(planes),
        pixels_(pixels),
        groups_((pixels.right - pixels.left + kGroup - 1) / kGroup),
        wide_((kGroup - 1) * std::abs(planes.texel[0][0].dx) > kNarrowGroupSpread),
        alpha_(sampler.texels->opaque() ? 0xFF000000u : 0) {
    PickColumns();
  }

  // Pixels from one row to the next of a filtered band.
  int Stride() const { return groups_ * kGroup; }

  // Filters pixel rows [top, top + rows) into `out`, rows Stride() pixels
  // apart: each group of eight columns down all the rows, the sums of the
  // last two texel rows kept for the next pixel row.
  __attribute__((target("avx2"))) void FilterBand(int top, int rows, std::uint32_t* out) {
    PickRows(top, rows);
    const ColumnPicks& picks = scratch_.picks;
    const RowPick* picked = scratch_.rows.data();
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(alpha_));
    for (int group = 0; group < groups_; ++group) {
      const __m256i index =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picks.index.data() + group * kGroup));
      const __m256i weights = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(picks.weights.data() + group * kGroup));
      const auto sumsOf = [&](const std::uint32_t* texels) __attribute__((target("avx2"))) {
        return SumGroup(texels, group, index, weights, alpha);
      };
      const std::uint32_t* upperRow = picked[0].top;
      const std::uint32_t* lowerRow = picked[0].bottom;
      lanes::RowSums upper = sumsOf(upperRow);
      lanes::RowSums lower = upperRow == lowerRow ? upper : sumsOf(lowerRow);
      std::uint32_t* pixels = out + group * kGroup;
      for (int row = 0; row < rows; ++row, pixels += Stride()) {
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
  }

 private:
  // Each column's left texel and fraction; padding columns repeat the last.
  // The picks hold the columns and fractions until each group's window is
  // known.
  void PickColumns() {
    const int columns = pixels_.right - pixels_.left;
    const int width = sampler_.texels->width();
    ColumnPicks& picks = scratch_.picks;
    const std::size_t lanes = static_cast<std::size_t>(groups_) * kGroup;
    picks.windowStart.resize(groups_);
    picks.inside.resize(groups_);
    picks.index.resize(lanes);
    picks.weights.resize(lanes);
    picks.addressed.resize(static_cast<std::size_t>(groups_) * kWideWindow);
    const int window = wide_ ? kWideWindow : kGroup;
    for (std::size_t x = 0; x < lanes; ++x) {
      const int pixel = pixels_.left + std::min(static_cast<int>(x), columns - 1);
      const int position = TexelPosition(
          PlaneAt(planes_.texel[0][0], pixel - planes_.originX, pixels_.top - planes_.originY));
      picks.index[x] = position >> 8;
      picks.weights[x] = position & 255;
    }
    for (int group = 0; group < groups_; ++group) {
      const auto first = picks.index.begin() + group * kGroup;
      const int start = *std::min_element(first, first + kGroup);
      const bool inside = start >= 0 && start + window <= width;
      picks.windowStart[group] = start;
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

  // The row sums of one group of a texel row.
  __attribute__((target("avx2"))) lanes::RowSums SumGroup(const std::uint32_t* texels, int group,
                                                          __m256i index, __m256i weights,
                                                          __m256i alpha) const {
    const Window window = Read(texels, group, alpha);
    const __m256i next = _mm256_add_epi32(index, _mm256_set1_epi32(1));
    return lanes::SumRow(Pick(window, index), Pick(window, next), weights, _mm256_setzero_si256());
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
            reinterpret_cast<const __m256i*>(texels + picks.windowStart[group] + 8 * half));
      }
      return lanes::GatherTexels(texels,
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                     picks.addressed.data() + group * kWideWindow + 8 * half)));
    };
    const __m256i low = _mm256_or_si256(load(0), alpha);
    return Window{low, wide_ ? _mm256_or_si256(load(1), alpha) : low};
  }

  __attribute__((target("avx2"))) __m256i Pick(const Window& window, __m256i index) const {
    const __m256i low = _mm256_permutevar8x32_epi32(window.low, index);
    if (!wide_) {
      return low;
    }
    const __m256i high = _mm256_permutevar8x32_epi32(window.high, index);
    return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
  }

  // Eight pixels from their top and bottom row sums, as lanes::FilterPixels
  // combines them.
  __attribute__((target("avx2"))) static __m256i CombineRows(const lanes::RowSums& top,
                                                             const lanes::RowSums& bottom,
                                                             __m256i weightsY) {
    const __m256i p0 = lanes::SumColumns(_mm256_unpacklo_epi16(top.low, bottom.low), weightsY);
    const __m256i p1 = lanes::SumColumns(_mm256_unpackhi_epi16(top.low, bottom.low), weightsY);
    const __m256i p2 = lanes::SumColumns(_mm256_unpacklo_epi16(top.high, bottom.high), weightsY);
    const __m256i p3 = lanes::SumColumns(_mm256_unpackhi_epi16(top.high, bottom.high), weightsY);
    return _mm256_packus_epi16(_mm256_packus_epi32(p0, p1), _mm256_packus_epi32(p2, p3));
  }

  Scratch& scratch_;
  const SamplerSetup& sampler_;
  const TrianglePlanes& planes_;
  PixelRect pixels_;
  int groups_;
  bool wide_;            // windows of sixteen texels
  std::uint32_t alpha_;  // forced on every texel of an opaque texture
};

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
  Scratch& scratch = threadScratch;
  StretchedTile tile(scratch, shading.stages[0].sampler, planes, pixels);
  const int width = pixels.right - pixels.left;
  const int stride = tile.Stride();
  const int bandRows = std::max(1, kBandPixels / stride);
  scratch.filtered.resize(static_cast<std::size_t>(stride) * bandRows);
  const std::ptrdiff_t targetStride = target.pixels->pitch() / 4;
  for (int top = pixels.top; top < pixels.bottom; top += bandRows) {
    const int rows = std::min(bandRows, pixels.bottom - top);
    tile.FilterBand(top, rows, scratch.filtered.data());
    shader.BlendRows(scratch.filtered.data(), stride, width, rows,
                     target.pixels->Row(top) + pixels.left, targetStride);
  }
  return true;
}

}  // namespace platform::d3d
