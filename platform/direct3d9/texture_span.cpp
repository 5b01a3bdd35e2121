// Span sampling with SSE2 filtering. The bilinear sum of texture_sampler,
// Σ texel × (256 − fx or fx) × (256 − fy or fy), is computed in 16-bit
// lanes without changing its value: each row's sum r fits, and r × wy is
// split into (r >> 8) × wy × 256 + (r & 255) × wy.
#include "platform/direct3d9/texture_span.h"

#include <emmintrin.h>

#include <algorithm>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/span_avx2.h"
#include "platform/direct3d9/span_filter_avx2.h"
#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

constexpr std::uint32_t kOpaqueAlpha = 0xFF000000u;

// Filters 16-bit lanes holding two pixels' channels (lanes 0..3 and 4..7):
// row sums from left/right texels, then the sum of both rows.
__m128i FilterLanes(__m128i topLeft, __m128i topRight, __m128i bottomLeft, __m128i bottomRight,
                    __m128i weightX0, __m128i weightX1, __m128i weightY0, __m128i weightY1) {
  const __m128i top = _mm_add_epi16(_mm_mullo_epi16(topLeft, weightX0),
                                    _mm_mullo_epi16(topRight, weightX1));
  const __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(bottomLeft, weightX0),
                                       _mm_mullo_epi16(bottomRight, weightX1));
  const __m128i lowByte = _mm_set1_epi16(0xFF);
  const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(top, 8), weightY0),
                                     _mm_mullo_epi16(_mm_srli_epi16(bottom, 8), weightY1));
  const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(top, lowByte), weightY0),
                                    _mm_mullo_epi16(_mm_and_si128(bottom, lowByte), weightY1));
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(high, _mm_srli_epi16(low, 8)), _mm_set1_epi16(128));
  return _mm_srli_epi16(sum, 8);
}

// A filter weight in every 16-bit lane (built from a 32-bit value: a
// 16-bit spill and a 32-bit reload would stall the store forwarding).
__m128i Weight(int weight) { return _mm_set1_epi32(weight * 0x10001); }

__m128i Widen(std::uint32_t texel) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), _mm_setzero_si128());
}

std::uint32_t BilinearPixel(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
                            std::uint32_t bottomRight, int fractionX, int fractionY) {
  const __m128i filtered = FilterLanes(
      Widen(topLeft), Widen(topRight), Widen(bottomLeft), Widen(bottomRight),
      Weight(256 - fractionX), Weight(fractionX), Weight(256 - fractionY), Weight(fractionY));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(filtered, filtered)));
}

class TexelReader {
 public:
  explicit TexelReader(const SamplerSetup& sampler)
      : texels_(*sampler.texels),
        width_(texels_.width()),
        height_(texels_.height()),
        addressU_(sampler.addressU),
        addressV_(sampler.addressV) {}

  // Nearly every row lies inside, needing no addressing (a division when
  // wrapping).
  const std::uint32_t* Row(int row) const {
    return texels_.Row(static_cast<unsigned>(row) < static_cast<unsigned>(height_)
                           ? row
                           : AddressTexel(row, height_, addressV_));
  }
  int Column(int column) const { return AddressTexel(column, width_, addressU_); }
  int RowIndex(int row) const { return AddressTexel(row, height_, addressV_); }
  bool WrapsColumns() const { return addressU_ == D3DTADDRESS_WRAP; }
  bool Inside(int column, int row, int extent) const {
    return column >= 0 && row >= 0 && column + extent < width_ && row + extent < height_;
  }
  std::uint32_t At(int column, int row) const { return Row(row)[Column(column)]; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::ptrdiff_t RowStride() const { return texels_.pitch() / 4; }

 private:
  const PixelBuffer& texels_;
  int width_, height_;
  DWORD addressU_, addressV_;
};

std::uint32_t PointSample(const TexelReader& reader, int x, int y) {
  const int column = (x + 128) >> 8;
  const int row = (y + 128) >> 8;
  return reader.Inside(column, row, 0) ? reader.Row(row)[column] : reader.At(column, row);
}

// The four texels a filtered sample at (x, y) reads, and its fractions.
struct TexelQuad {
  std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
  int fractionX, fractionY;
};

TexelQuad ReadQuad(const TexelReader& reader, int x, int y) {
  const int column = x >> 8;
  const int row = y >> 8;
  if (reader.Inside(column, row, 1)) {
    const std::uint32_t* top = reader.Row(row) + column;
    const std::uint32_t* bottom = reader.Row(row + 1) + column;
    return TexelQuad{top[0], top[1], bottom[0], bottom[1], x & 255, y & 255};
  }
  return TexelQuad{reader.At(column, row), reader.At(column + 1, row), reader.At(column, row + 1),
                   reader.At(column + 1, row + 1), x & 255, y & 255};
}

__m128i WidenPair(std::uint32_t first, std::uint32_t second) {
  return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(first)),
                                              _mm_cvtsi32_si128(static_cast<int>(second))),
                           _mm_setzero_si128());
}

// Weights of two pixels: the first's in lanes 0..3, the second's in 4..7.
__m128i WeightPair(int first, int second) {
  return _mm_set_epi32(second * 0x10001, second * 0x10001, first * 0x10001, first * 0x10001);
}

// Filters two samples at once and stores both.
void FilterPair(const TexelQuad& a, const TexelQuad& b, std::uint32_t* out) {
  const __m128i filtered = FilterLanes(
      WidenPair(a.topLeft, b.topLeft), WidenPair(a.topRight, b.topRight),
      WidenPair(a.bottomLeft, b.bottomLeft), WidenPair(a.bottomRight, b.bottomRight),
      WeightPair(256 - a.fractionX, 256 - b.fractionX), WeightPair(a.fractionX, b.fractionX),
      WeightPair(256 - a.fractionY, 256 - b.fractionY), WeightPair(a.fractionY, b.fractionY));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(filtered, filtered));
}

void ForceOpaque(std::uint32_t* texels, int count) {
  for (int index = 0; index < count; ++index) {
    texels[index] |= kOpaqueAlpha;
  }
}

// Texels of `count` ascending columns from `firstColumn` on one row.
const std::uint32_t* ReadRow(const TexelReader& reader, int firstColumn, int row, int count,
                             std::uint32_t* scratch) {
  const std::uint32_t* texels = reader.Row(row);
  const int width = reader.width();
  if (firstColumn >= 0 && firstColumn + count <= width) {
    return texels + firstColumn;
  }
  if (reader.WrapsColumns()) {
    // Whole stretches of the row, each from the column the first wraps to.
    for (int done = 0, column = reader.Column(firstColumn); done < count; column = 0) {
      const int stretch = std::min(count - done, width - column);
      std::copy(texels + column, texels + column + stretch, scratch + done);
      done += stretch;
    }
    return scratch;
  }
  // Clamped: the first texel before the row, the last after it.
  const int before = std::clamp(-firstColumn, 0, count);
  const int inEnd = std::clamp(width - firstColumn, before, count);
  std::fill(scratch, scratch + before, texels[0]);
  std::copy(texels + firstColumn + before, texels + firstColumn + inEnd, scratch + before);
  std::fill(scratch + inEnd, scratch + count, texels[width - 1]);
  return scratch;
}

// One row of the walk as left and right texels in pixel order.
struct WalkRow {
  const std::uint32_t* left;
  const std::uint32_t* right;
};

WalkRow ReadWalkRow(const TexelReader& reader, int firstColumn, int stepX, int row, int count,
                    std::uint32_t* scratch, std::uint32_t* reversed) {
  if (stepX > 0) {
    const std::uint32_t* texels = ReadRow(reader, firstColumn, row, count + 1, scratch);
    return WalkRow{texels, texels + 1};
  }
  // Pixel k reads columns firstColumn − k and the one after it.
  const std::uint32_t* texels = ReadRow(reader, firstColumn - count + 1, row, count + 1, scratch);
  for (int index = 0; index <= count; ++index) {
    reversed[index] = texels[count - index];
  }
  return WalkRow{reversed + 1, reversed};
}

void FilterWalk(const WalkRow& top, const WalkRow& bottom, int fractionX, int fractionY, int count,
                std::uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wx0 = Weight(256 - fractionX);
  const __m128i wx1 = Weight(fractionX);
  const __m128i wy0 = Weight(256 - fractionY);
  const __m128i wy1 = Weight(fractionY);
  auto load = [](const std::uint32_t* texels) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
  };
  int index = 0;
  for (; index + 4 <= count; index += 4) {
    const __m128i tl = load(top.left + index), tr = load(top.right + index);
    const __m128i bl = load(bottom.left + index), br = load(bottom.right + index);
    const __m128i low = FilterLanes(_mm_unpacklo_epi8(tl, zero), _mm_unpacklo_epi8(tr, zero),
                                    _mm_unpacklo_epi8(bl, zero), _mm_unpacklo_epi8(br, zero), wx0,
                                    wx1, wy0, wy1);
    const __m128i high = FilterLanes(_mm_unpackhi_epi8(tl, zero), _mm_unpackhi_epi8(tr, zero),
                                     _mm_unpackhi_epi8(bl, zero), _mm_unpackhi_epi8(br, zero), wx0,
                                     wx1, wy0, wy1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + index), _mm_packus_epi16(low, high));
  }
  for (; index < count; ++index) {
    out[index] = BilinearPixel(top.left[index], top.right[index], bottom.left[index],
                               bottom.right[index], fractionX, fractionY);
  }
}

}  // namespace

void SampleSpan(const SamplerSetup& sampler, bool minifying, const TexelRun& run, int count,
                std::uint32_t* texels) {
  if (sampler.texels == nullptr) {
    std::fill(texels, texels + count, kWhite.ToArgb());
    return;
  }
  const TexelReader reader(sampler);
  const bool linear = FiltersLinearly(sampler, minifying);
  std::int64_t u = run.u;
  std::int64_t v = run.v;
  int index = 0;
  if (linear) {
    if (HasAvx2()) {
      index = FilterSpanAvx2(sampler, run, count, texels);
      u += index * run.du;
      v += index * run.dv;
    }
    for (; index + 2 <= count; index += 2, u += 2 * run.du, v += 2 * run.dv) {
      FilterPair(ReadQuad(reader, TexelPosition(u), TexelPosition(v)),
                 ReadQuad(reader, TexelPosition(u + run.du), TexelPosition(v + run.dv)),
                 texels + index);
    }
    if (index < count) {
      const TexelQuad last = ReadQuad(reader, TexelPosition(u), TexelPosition(v));
      std::uint32_t pair[2];
      FilterPair(last, last, pair);
      texels[index] = pair[0];
    }
  } else {
    for (; index < count; ++index, u += run.du, v += run.dv) {
      texels[index] = PointSample(reader, TexelPosition(u), TexelPosition(v));
    }
  }
  if (sampler.texels->opaque()) {
    ForceOpaque(texels, count);
  }
}

namespace {

// How many of a walk's first pixels of a row, a whole number of groups of
// eight or all of them, read only texels inside the texture's rows, where
// they can be read in place.
int PixelsInPlace(const TexelWalk& walk, int firstColumn, int count, int width) {
  if (walk.stepX < 0 || firstColumn < 0) {
    return 0;
  }
  // Pixel k reads columns firstColumn + k and the one after it.
  const int inside = width - 1 - firstColumn;
  return inside >= count ? count : std::max(0, inside) & ~7;
}

// Whether the first of `count` pixels from `firstColumn` on reads the texel
// before the texture's left edge and the next seven pixels none outside: its
// group of eight is read in place but for that texel.
bool ReadsBeforeLeftEdge(const TexelWalk& walk, int firstColumn, int count, int width) {
  return walk.stepX > 0 && firstColumn == -1 && count >= 8 && width >= 8;
}

// Whether `count` pixels from `firstColumn` on end exactly at the texture's
// right edge: the last one's right texel is the only one outside.
bool EndsAtRightEdge(const TexelWalk& walk, int firstColumn, int count, int width) {
  return walk.stepX > 0 && firstColumn >= 0 && firstColumn + count == width;
}

// The usual tile at the edge: the texels of a row from `firstColumn` to the
// edge and the one the edge addresses, copied texel by texel (a library
// call costs more for so few).
const std::uint32_t* CopyToRightEdge(const TexelReader& reader, int firstColumn, int row,
                                     std::uint32_t* copy) {
  const std::uint32_t* texels = reader.Row(row);
  const int width = reader.width();
  for (int column = firstColumn; column < width; ++column) {
    copy[column - firstColumn] = texels[column];
  }
  copy[width - firstColumn] = texels[reader.Column(width)];
  return copy;
}

// Points `rows[entry]` (`count` entries) at texel row first + entry × step
// as addressed, `column` texels on; rows inside the texture, as nearly
// all are, are one stride apart.
void PointAtRows(const TexelReader& reader, int first, int step, int count, int column,
                 const std::uint32_t** rows) {
  const int last = first + step * (count - 1);
  if (std::min(first, last) >= 0 && std::max(first, last) < reader.height()) {
    const std::uint32_t* row = reader.Row(first) + column;
    const std::ptrdiff_t stride = step * reader.RowStride();
    for (int entry = 0; entry < count; ++entry, row += stride) {
      rows[entry] = row;
    }
    return;
  }
  for (int entry = 0; entry < count; ++entry) {
    rows[entry] = reader.Row(first + step * entry) + column;
  }
}

}  // namespace

void BlendFilteredWalk(const SamplerSetup& sampler, const TexelWalk& walk, int width, int height,
                       std::uint32_t* target, std::ptrdiff_t targetStride, bool opaqueTarget) {
  // Bands of rows keep the texel rows' copies small; each band makes its
  // first texel row's sums once more.
  constexpr int kBandRows = 32;
  const TexelReader reader(sampler);
  const PixelBuffer& texels = *sampler.texels;
  const bool upwards = walk.stepY < 0;
  const int rowStep = upwards ? -1 : 1;
  std::uint32_t copies[kBandRows + 1][kSpanChunk + 1];
  std::uint32_t ascending[kSpanChunk + 1];
  const std::uint32_t* left[kBandRows + 1];
  const FilteredRows rows{left, walk.stepX, walk.fractionX, walk.fractionY, upwards,
                          texels.opaque()};
  for (int x = 0; x < width; x += kSpanChunk) {
    const int chunk = std::min(kSpanChunk, width - x);
    const int chunkColumn = walk.column + walk.stepX * x;
    // A tile at the texture's left edge reads its first pixel's left texel
    // before it: its first group is read in place but for that texel.
    const int leftEdgeGroup = ReadsBeforeLeftEdge(walk, chunkColumn, chunk, texels.width()) ? 8 : 0;
    const int count = chunk - leftEdgeGroup;
    const int firstColumn = chunkColumn + leftEdgeGroup;
    // A tile at the texture's right edge reads its last pixel's right texel
    // beyond it: only the pixels that do are read through copies.
    const int inPlace = PixelsInPlace(walk, firstColumn, count, texels.width());
    for (int y = 0; y < height; y += kBandRows) {
      const int bandRows = std::min(kBandRows, height - y);
      // Downwards pixel row r reads texel rows r and r + 1, upwards its
      // row and the one above.
      auto rowOf = [&](int entry) {
        return upwards ? walk.row - (y + entry) + 1 : walk.row + y + entry;
      };
      std::uint32_t* band = target + y * targetStride + x;
      if (leftEdgeGroup > 0) {
        PointAtRows(reader, rowOf(0), rowStep, bandRows + 1, 0, left);
        BlendFilteredEdgeGroupAvx2(rows, TextureEdge::kLeft, reader.Column(-1), bandRows, band,
                                   targetStride, opaqueTarget);
        band += leftEdgeGroup;
      }
      if (inPlace > 0) {
        PointAtRows(reader, rowOf(0), rowStep, bandRows + 1, firstColumn, left);
        BlendFilteredRowsAvx2(rows, inPlace, bandRows, band, targetStride, opaqueTarget);
      }
      if (inPlace < count) {
        const int rest = count - inPlace;
        const int restColumn = firstColumn + walk.stepX * inPlace;
        const bool toRightEdge = EndsAtRightEdge(walk, restColumn, rest, texels.width());
        if (toRightEdge && rest == 8) {
          PointAtRows(reader, rowOf(0), rowStep, bandRows + 1, restColumn, left);
          BlendFilteredEdgeGroupAvx2(rows, TextureEdge::kRight,
                                     reader.Column(texels.width()) - restColumn, bandRows,
                                     band + inPlace, targetStride, opaqueTarget);
          continue;
        }
        for (int entry = 0; entry <= bandRows; ++entry) {
          left[entry] = toRightEdge
                            ? CopyToRightEdge(reader, restColumn, rowOf(entry), copies[entry])
                            : ReadWalkRow(reader, restColumn, walk.stepX, rowOf(entry), rest,
                                          walk.stepX > 0 ? copies[entry] : ascending,
                                          copies[entry])
                                  .left;
        }
        BlendFilteredRowsAvx2(rows, rest, bandRows, band + inPlace, targetStride, opaqueTarget);
      }
    }
  }
}

void WalkReader::Start(const SamplerSetup& sampler, const TexelWalk& walk) {
  sampler_ = &sampler;
  walk_ = walk;
  filtered_ = walk.fractionX != 0 || walk.fractionY != 0;
  cached_ = HasAvx2();
  for (CachedRow& cached : rows_) {
    cached.row = kNoRow;
  }
}

const std::uint32_t* WalkReader::Read(int offsetX, int offsetY, int count) {
  if (filtered_) {
    return Filter(offsetX, offsetY, count);
  }
  const TexelReader reader(*sampler_);
  const int firstColumn = walk_.column + walk_.stepX * offsetX;
  const int row = walk_.row + walk_.stepY * offsetY;
  const std::uint32_t* texels;
  if (walk_.stepX > 0) {
    texels = ReadRow(reader, firstColumn, row, count, texels_);
  } else {
    // Pixel k reads column firstColumn − k.
    const std::uint32_t* ascending = ReadRow(reader, firstColumn - count + 1, row, count, rowTexels_[0]);
    std::reverse_copy(ascending, ascending + count, texels_);
    texels = texels_;
  }
  if (!sampler_->texels->opaque()) {
    return texels;
  }
  if (texels != texels_) {
    std::copy(texels, texels + count, texels_);
  }
  ForceOpaque(texels_, count);
  return texels_;
}

const std::int16_t* WalkReader::RowSums(int offsetX, int row, int count, int keep) {
  auto holds = [&](const CachedRow& cached, int wanted) {
    return cached.row == wanted && cached.offsetX == offsetX && cached.count == count;
  };
  for (CachedRow& cached : rows_) {
    if (holds(cached, row)) {
      return cached.sums;
    }
  }
  CachedRow& slot = holds(rows_[0], keep) ? rows_[1] : rows_[0];
  const TexelReader reader(*sampler_);
  const WalkRow texels = ReadWalkRow(reader, walk_.column + walk_.stepX * offsetX, walk_.stepX, row,
                                     count, rowTexels_[0], rowTexels_[1]);
  FilterRowAvx2(texels.left, texels.right, walk_.fractionX, count, slot.sums);
  slot.offsetX = offsetX;
  slot.row = row;
  slot.count = count;
  return slot.sums;
}

const std::uint32_t* WalkReader::Filter(int offsetX, int offsetY, int count) {
  const TexelReader reader(*sampler_);
  const int row = walk_.row + walk_.stepY * offsetY;
  if (cached_) {
    const int top = reader.RowIndex(row);
    const int bottom = reader.RowIndex(row + 1);
    const std::int16_t* topSums = RowSums(offsetX, top, count, bottom);
    const std::int16_t* bottomSums =
        walk_.fractionY == 0 ? topSums : RowSums(offsetX, bottom, count, top);
    FilterColumnsAvx2(topSums, bottomSums, walk_.fractionY, count, texels_);
  } else {
    const int firstColumn = walk_.column + walk_.stepX * offsetX;
    std::uint32_t reversed[2][kSpanChunk + 1];
    const WalkRow top =
        ReadWalkRow(reader, firstColumn, walk_.stepX, row, count, rowTexels_[0], reversed[0]);
    const WalkRow bottom = walk_.fractionY == 0 ? top
                                                : ReadWalkRow(reader, firstColumn, walk_.stepX,
                                                              row + 1, count, rowTexels_[1],
                                                              reversed[1]);
    FilterWalk(top, bottom, walk_.fractionX, walk_.fractionY, count, texels_);
  }
  if (sampler_->texels->opaque()) {
    ForceOpaque(texels_, count);
  }
  return texels_;
}

}  // namespace platform::d3d
