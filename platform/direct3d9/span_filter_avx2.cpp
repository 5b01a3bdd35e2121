// Span filtering with AVX2, compiled for AVX2 function by function so the
// rest of the library runs on any x86-64.
#include "platform/direct3d9/span_filter_avx2.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/texel_lanes_avx2.h"
#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

using lanes::AxisLanes;
using lanes::PositionLanes;

constexpr int kGroup = 8;

// How far (in plane units) eight pixels of a span along a texel row may
// move for their texels and right neighbours to lie in a window of 8 or of
// 16 texels: with rounding, the columns of a group then differ by at most 6
// or 13.
constexpr std::int64_t kPlaneTexel = std::int64_t{256} << kPlaneFractionBits;
constexpr std::int64_t kNarrowGroupSpread = 5 * kPlaneTexel;
constexpr std::int64_t kWideGroupSpread = 12 * kPlaneTexel;

bool WithinLimit(std::int64_t first, std::int64_t last) {
  return std::max(std::abs(first), std::abs(last)) <= kTexelPositionLimit;
}

// The first pixel the lanes read: a span shorter than a group is read as
// the end of one that starts before it on the same planes.
int FirstLanePixel(int count) { return std::min(0, count - kGroup); }

// Runs `filter` (positions of eight pixels, and the u plane value of the
// first, to their texels) over the span; a last partial group is done again
// from the span's eighth-last pixel, as filtering a pixel twice gives the
// same texel.
template <class Filter>
__attribute__((target("avx2"))) int FilterGroups(const TexelRun& run, int count,
                                                 std::uint32_t* out, const Filter& filter) {
  if (count < kGroup) {
    const int first = FirstLanePixel(count);
    PositionLanes us(run.u + first * run.du, run.du);
    PositionLanes vs(run.v + first * run.dv, run.dv);
    alignas(32) std::uint32_t group[kGroup];
    _mm256_store_si256(reinterpret_cast<__m256i*>(group),
                       filter(us.Next(), vs.Next(), run.u + first * run.du));
    std::copy(group - first, group + kGroup, out);
    return count;
  }
  PositionLanes us(run.u, run.du);
  PositionLanes vs(run.v, run.dv);
  int index = 0;
  for (; index + kGroup <= count; index += kGroup) {
    const __m256i texels = filter(us.Next(), vs.Next(), run.u + index * run.du);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + index), texels);
  }
  if (index < count) {
    const int last = count - kGroup;
    PositionLanes tailU(run.u + last * run.du, run.du);
    PositionLanes tailV(run.v + last * run.dv, run.dv);
    const __m256i texels = filter(tailU.Next(), tailV.Next(), run.u + last * run.du);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + last), texels);
  }
  return count;
}

// A span along one texel row pair. Each group of eight pixels reads a window
// of consecutive texels (8, or 16 where the span moves faster) of both rows,
// from its leftmost pixel's column, addressed texel by texel only where the
// window leaves the texture, and picks each pixel's texels from it.
template <bool kWide>
class WindowFilter {
 public:
  static constexpr int kSize = kWide ? 16 : 8;

  WindowFilter(const SamplerSetup& sampler, int positionY, std::int64_t du)
      : width_(sampler.texels->width()),
        addressU_(sampler.addressU),
        clampsInPlace_(addressU_ != D3DTADDRESS_WRAP && width_ >= kSize),
        leftmost_(du >= 0 ? 0 : (kGroup - 1) * du),
        fy_(positionY & 255),
        top_(sampler.texels->Row(AddressRow(positionY >> 8, sampler))),
        bottom_(sampler.texels->Row(AddressRow((positionY >> 8) + 1, sampler))) {}

  __attribute__((target("avx2"))) __m256i operator()(__m256i x, __m256i, std::int64_t u) const {
    const __m256i column = _mm256_srai_epi32(x, 8);
    // The leftmost pixel's column, found apart from the lanes so that the
    // window's loads need not wait for them.
    const int base = static_cast<int>((u + leftmost_ + (1 << 15)) >> (kPlaneFractionBits + 8));
    if ((base < 0 || base + kSize > width_) && clampsInPlace_) {
      return FilterClamped(x, column, base);
    }
    const Window top = Read(top_, base);
    const Window bottom = Read(bottom_, base);
    const __m256i index = _mm256_sub_epi32(column, _mm256_set1_epi32(base));
    const __m256i next = _mm256_add_epi32(index, _mm256_set1_epi32(1));
    return Filter(x, top, bottom, index, next);
  }

 private:
  struct Window {
    __m256i low, high;
  };

  __attribute__((target("avx2"))) __m256i Filter(__m256i x, const Window& top,
                                                 const Window& bottom, __m256i index,
                                                 __m256i next) const {
    return lanes::FilterPixels(Pick(top, index), Pick(top, next), Pick(bottom, index),
                               Pick(bottom, next), _mm256_and_si256(x, _mm256_set1_epi32(255)),
                               _mm256_set1_epi32(fy_));
  }

  // A clamped group whose window leaves the texture reads the window at the
  // texture's edge in place and picks each pixel's clamped columns from it:
  // those lie in it, as the group's columns lie within a window. Out of
  // line, so that the loop keeps the common group inlined.
  __attribute__((target("avx2"), noinline)) __m256i FilterClamped(__m256i x, __m256i column,
                                                                  int base) const {
    const int start = std::clamp(base, 0, width_ - kSize);
    const __m256i first = _mm256_setzero_si256();
    const __m256i last = _mm256_set1_epi32(width_ - 1);
    const __m256i offset = _mm256_set1_epi32(start);
    auto indexOf = [&](__m256i columns) __attribute__((target("avx2"))) {
      return _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(columns, first), last), offset);
    };
    return Filter(x, Load(top_ + start), Load(bottom_ + start), indexOf(column),
                  indexOf(_mm256_add_epi32(column, _mm256_set1_epi32(1))));
  }

  __attribute__((target("avx2"))) Window Read(const std::uint32_t* row, int base) const {
    if (base >= 0 && base + kSize <= width_) {
      return Load(row + base);
    }
    alignas(32) std::uint32_t texels[16];
    if (addressU_ == D3DTADDRESS_WRAP) {
      for (int k = 0, column = AddressTexel(base, width_, addressU_); k < kSize; ++k) {
        texels[k] = row[column];
        column = column + 1 == width_ ? 0 : column + 1;
      }
    } else {
      for (int k = 0; k < kSize; ++k) {
        texels[k] = row[std::clamp(base + k, 0, width_ - 1)];
      }
    }
    return Load(texels);
  }

  __attribute__((target("avx2"))) static Window Load(const std::uint32_t* texels) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels));
    return Window{low, kWide ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + 8)) : low};
  }

  __attribute__((target("avx2"))) static __m256i Pick(const Window& window, __m256i index) {
    const __m256i low = _mm256_permutevar8x32_epi32(window.low, index);
    if (!kWide) {
      return low;
    }
    const __m256i high = _mm256_permutevar8x32_epi32(window.high, index);
    return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
  }

  int width_;
  DWORD addressU_;
  bool clampsInPlace_;  // clamped windows past an edge read in place
  std::int64_t leftmost_;  // from the first pixel's u to the leftmost's
  int fy_;
  const std::uint32_t* top_;
  const std::uint32_t* bottom_;
};

// Any other span: each pixel's texels gathered.
class GatherFilter {
 public:
  explicit GatherFilter(const lanes::BilinearLanes& texels) : texels_(texels) {}

  __attribute__((target("avx2"))) __m256i operator()(__m256i x, __m256i y, std::int64_t) const {
    return texels_.Filter(x, y);
  }

 private:
  const lanes::BilinearLanes& texels_;
};

// How lanes address one axis of a gathered span from `first` to `last`
// (1/256 texels), when they can: a wrapped axis of a size that is no power
// of two only while the span stays inside the texture, where clamping
// changes nothing.
bool MakeAxis(std::int64_t first, std::int64_t last, int size, DWORD mode, AxisLanes& axis) {
  if (!WithinLimit(first, last)) {
    return false;
  }
  const bool inside = std::min(first, last) >= 0 && (std::max(first, last) >> 8) + 1 < size;
  if (mode == D3DTADDRESS_WRAP && !lanes::IsPowerOfTwo(size) && !inside) {
    return false;
  }
  axis = AxisLanes(size, mode == D3DTADDRESS_WRAP && !inside);
  return true;
}

}  // namespace

int FilterSpanAvx2(const SamplerSetup& sampler, const TexelRun& run, int count,
                   std::uint32_t* out) {
  const PixelBuffer& texels = *sampler.texels;
  if (texels.width() < 2) {
    return 0;
  }
  const std::int64_t first = FirstLanePixel(count);
  const std::int64_t steps = count - 1;
  const std::int64_t firstU = RoundedTexelPosition(run.u + first * run.du);
  const std::int64_t lastU = RoundedTexelPosition(run.u + steps * run.du);
  if (run.dv == 0 && WithinLimit(firstU, lastU)) {
    const std::int64_t spread = (kGroup - 1) * std::abs(run.du);
    const int y = TexelPosition(run.v);
    if (spread <= kNarrowGroupSpread) {
      return FilterGroups(run, count, out, WindowFilter<false>(sampler, y, run.du));
    }
    if (spread <= kWideGroupSpread) {
      return FilterGroups(run, count, out, WindowFilter<true>(sampler, y, run.du));
    }
  }
  AxisLanes u(texels.width(), false);
  AxisLanes v(texels.height(), false);
  if (!MakeAxis(firstU, lastU, texels.width(), sampler.addressU, u) ||
      !MakeAxis(RoundedTexelPosition(run.v + first * run.dv),
                RoundedTexelPosition(run.v + steps * run.dv),
                texels.height(), sampler.addressV, v)) {
    return 0;
  }
  const lanes::BilinearLanes bilinear(texels, u, v);
  return FilterGroups(run, count, out, GatherFilter(bilinear));
}

}  // namespace platform::d3d
