// Sampling the stages of a pixel, with bump offsets.
#include "platform/direct3d9/stage_sampling.h"

#include <emmintrin.h>

#include <algorithm>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/bump_avx2.h"
#include "platform/direct3d9/span_avx2.h"
#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

// Keeps an offset position within the range of the sampler's arithmetic.
constexpr std::int64_t kOffsetLimit = 100'000'000;

// Most indices lie inside the texture and need no addressing.
inline int Addressed(int index, int size, DWORD mode) {
  // A negative index turns into a huge unsigned number, so one comparison checks both ends: −1
  // becomes 4294967295 and goes to AddressTexel.
  return static_cast<unsigned>(index) < static_cast<unsigned>(size) ? index
                                                                     : AddressTexel(index, size, mode);
}

// Whether index and index + 1 both lie inside the texture.
inline bool InsideWithNext(int index, int size) {
  // Accepts 0 to size − 2. With a size of 1 nothing passes, and the corners are addressed one by
  // one.
  return static_cast<unsigned>(index) < static_cast<unsigned>(size - 1);
}

// −128 means −1, as −127 does.
inline BumpValue Bump(const std::int8_t* texel) {
  return BumpValue{std::max<int>(-127, texel[0]), std::max<int>(-127, texel[1])};
}

// The du, dv pair of a texel, after the addressing modes.
inline const std::int8_t* BumpTexel(const SamplerSetup& sampler, int x, int y) {
  const PixelBuffer& texels = *sampler.texels;
  const int column = Addressed(x, texels.width(), sampler.addressU);
  const int row = Addressed(y, texels.height(), sampler.addressV);
  // A texel is two signed bytes, du and then dv, hence 2 × column.
  return texels.SignedRow(row) + 2 * column;
}

// `SampleTexture` for the scattered positions of a bumped span, with the
// same arithmetic, reading texels inside the texture without addressing.
class ScatteredSampler {
 public:
  // Holds the sampler by reference, so the sampler must outlive this object. The filter choice and
  // the forced alpha are worked out once, for all the positions of the span.
  ScatteredSampler(const SamplerSetup& sampler, bool minifying)
      : sampler_(sampler),
        texels_(sampler.texels),
        linear_(FiltersLinearly(sampler, minifying)),
        opaque_(texels_ != nullptr && texels_->opaque() ? 0xFF000000u : 0) {}

  std::uint32_t Sample(int x, int y) const {
    if (texels_ == nullptr) {
      return kWhite.ToArgb();
    }
    if (!linear_) {
      // Positions are in 256ths of a texel, and adding 128 rounds to the nearest: 384 gives texel
      // 2, 383 gives texel 1.
      return At((x + 128) >> 8, (y + 128) >> 8) | opaque_;
    }
    // The shift rounds down for negative positions too, in step with x & 255 below: −1 is column
    // −1 with fraction 255.
    const int column = x >> 8;
    const int row = y >> 8;
    std::uint32_t corners[4];
    if (InsideWithNext(column, texels_->width()) && InsideWithNext(row, texels_->height())) {
      const std::uint32_t* top = texels_->Row(row) + column;
      const std::uint32_t* bottom = texels_->Row(row + 1) + column;
      corners[0] = top[0];
      corners[1] = top[1];
      corners[2] = bottom[0];
      corners[3] = bottom[1];
    } else {
      // At an edge each corner is addressed on its own, because the neighbour of the last column
      // may be the first one or the same one again, depending on the mode.
      corners[0] = At(column, row);
      corners[1] = At(column + 1, row);
      corners[2] = At(column, row + 1);
      corners[3] = At(column + 1, row + 1);
    }
    return Filter(corners, x & 255, y & 255) | opaque_;
  }

 private:
  std::uint32_t At(int column, int row) const {
    return texels_->Row(Addressed(row, texels_->height(), sampler_.addressV))[Addressed(
        column, texels_->width(), sampler_.addressU)];
  }

  // Σ texel × (256 − fx or fx) × (256 − fy or fy), rounded, as `Bilinear`:
  // each row's sum fits 16 bits; the sum of the rows is taken in 32 bits in
  // two halves, row >> 8 and row & 255, so that the products stay signed.
  static std::uint32_t Filter(const std::uint32_t (&corners)[4], int fx, int fy) {
    const __m128i zero = _mm_setzero_si128();
    // The low four lanes weight the left texel and the high four the right one, matching the order
    // in which `row` unpacks them.
    const __m128i weightX = _mm_set_epi16(short(fx), short(fx), short(fx), short(fx),
                                          short(256 - fx), short(256 - fx), short(256 - fx),
                                          short(256 - fx));
    const auto row = [&](std::uint32_t left, std::uint32_t right) {
      const __m128i texels = _mm_unpacklo_epi8(
          _mm_set_epi32(0, 0, static_cast<int>(right), static_cast<int>(left)), zero);
      const __m128i products = _mm_mullo_epi16(texels, weightX);
      // Adds the right texel's products to the left's. The weights sum to 256, so a channel
      // reaches at most 255 × 256 = 65280, which fits only as an unsigned 16-bit value.
      return _mm_add_epi16(products, _mm_srli_si128(products, 8));
    };
    const __m128i top = row(corners[0], corners[1]);
    const __m128i bottom = row(corners[2], corners[3]);
    // Each pair of 16-bit lanes holds the top row's weight and then the bottom row's, the order in
    // which the rows are interleaved below.
    const __m128i weightY = _mm_set1_epi32((fy << 16) | (256 - fy));
    const __m128i high =
        _mm_madd_epi16(_mm_unpacklo_epi16(_mm_srli_epi16(top, 8), _mm_srli_epi16(bottom, 8)), weightY);
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    const __m128i low = _mm_madd_epi16(
        _mm_unpacklo_epi16(_mm_and_si128(top, lowByte), _mm_and_si128(bottom, lowByte)), weightY);
    // Puts the halves back together as high × 256 + low and divides by 65536 with rounding. With
    // 100 on the left, 200 on the right and both fractions 128, each row sums to 38400, which
    // would be negative as a signed lane; its halves are 150 and 0, and the result is 150.
    const __m128i sum = _mm_srli_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(high, 8), low), _mm_set1_epi32(32768)), 16);
    const __m128i channels = _mm_packs_epi32(sum, zero);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(channels, zero)));
  }

  const SamplerSetup& sampler_;
  const PixelBuffer* texels_;
  bool linear_;
  std::uint32_t opaque_;  // alpha forced on every texel of an opaque texture
};

inline int Offset(const std::int64_t (&row)[2], BumpValue value) {
  // Summed in 64 bits and rounded by half of 65536 before the shift. A row of {65536, 0} turns a
  // du of 512 into an offset of 512, which is two texels.
  const std::int64_t offset = (row[0] * value.du + row[1] * value.dv + 32768) >> 16;
  // Clamped while still 64 bits wide, so that the cast to int cannot cut off high bits.
  return static_cast<int>(std::clamp(offset, -kOffsetLimit, kOffsetLimit));
}

inline BumpValue SampleBumpAt(const SamplerSetup& sampler, int x, int y, bool minifying) {
  if (!FiltersLinearly(sampler, minifying)) {
    const BumpValue texel = Bump(BumpTexel(sampler, (x + 128) >> 8, (y + 128) >> 8));
    // Scaled by 256 to match what the filtered path returns, so the same matrix serves both.
    return BumpValue{texel.du * 256, texel.dv * 256};
  }
  const int column = x >> 8;
  const int row = y >> 8;
  const PixelBuffer& texels = *sampler.texels;
  const std::int8_t* corners[4];
  if (InsideWithNext(column, texels.width()) && InsideWithNext(row, texels.height())) {
    corners[0] = texels.SignedRow(row) + 2 * column;
    // The right neighbour is two bytes further on.
    corners[1] = corners[0] + 2;
    corners[2] = texels.SignedRow(row + 1) + 2 * column;
    corners[3] = corners[2] + 2;
  } else {
    corners[0] = BumpTexel(sampler, column, row);
    corners[1] = BumpTexel(sampler, column + 1, row);
    corners[2] = BumpTexel(sampler, column, row + 1);
    corners[3] = BumpTexel(sampler, column + 1, row + 1);
  }
  // Σ value × (256 − fx or fx) × (256 − fy or fy), row by row.
  const int fx = x & 255;
  const int fy = y & 255;
  const auto filtered = [&](int channel) {
    const auto value = [&](int corner) { return std::max<int>(-127, corners[corner][channel]); };
    const int top = value(0) * (256 - fx) + value(1) * fx;
    const int bottom = value(2) * (256 - fx) + value(3) * fx;
    // The weights of both directions multiply to 65536, and shifting by 8 leaves the value times
    // 256. Four corners of 10 give 2560 per row and 2560 again here, the same as the unfiltered
    // path.
    return (top * (256 - fy) + bottom * fy + 128) >> 8;
  };
  return BumpValue{filtered(0), filtered(1)};
}

inline TexelOffset OffsetOf(const StageSetup& stage, BumpValue value) {
  // Row 0 of the matrix gives the x offset and row 1 the y offset.
  return TexelOffset{Offset(stage.bumpMatrix[0], value), Offset(stage.bumpMatrix[1], value)};
}

}  // namespace

BumpValue SampleBump(const SamplerSetup& sampler, int x, int y, bool minifying) {
  return SampleBumpAt(sampler, x, y, minifying);
}

TexelOffset BumpOffset(const StageSetup& stage, BumpValue value) {
  return OffsetOf(stage, value);
}

// Stages run in order because a bump stage's offset moves the position of the stage right after
// it. That offset is used once: any stage that is not a bump stage resets it.
void SampleStages(const ShadingSetup& shading, const int (*positions)[2], const bool* minifying,
                  Rgba* texels) {
  TexelOffset offset{0, 0};
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const StageSetup& setup = shading.stages[stage];
    if (!setup.readsTexture) {
      // A stage without a texture uses up the offset as well, and its entry in `texels` is left
      // unwritten.
      offset = TexelOffset{0, 0};
      continue;
    }
    const int x = positions[stage][0] + offset.x;
    const int y = positions[stage][1] + offset.y;
    if (setup.bump) {
      // The bump stage's own position already includes the offset of a bump stage before it.
      offset = OffsetOf(setup, SampleBumpAt(setup.sampler, x, y, minifying[stage]));
      texels[stage] = kWhite;
      continue;
    }
    texels[stage] = SampleTexture(setup.sampler, x, y, minifying[stage]);
    offset = TexelOffset{0, 0};
  }
}

// Does one stage for a whole span. `count` must not exceed kSpanChunk, the size of the position
// buffers, and a bump stage needs a `next` to write to. `offsets` may be null, meaning no shift,
// and is read completely before the later loops write `next`.
void SampleBumpedSpan(const StageSetup& stage, bool minifying, const TexelRun& run, int count,
                      const SpanOffsets* offsets, std::uint32_t* texels, SpanOffsets* next) {
  const bool lanes = HasAvx2() && stage.sampler.texels != nullptr;
  const bool linear = FiltersLinearly(stage.sampler, minifying);
  BumpLanesMatrix matrix;
  // `matrix` is used only when this is true, that is, when MakeBumpLanesMatrix accepted the stage.
  const bool bumpLanes = lanes && stage.bump && MakeBumpLanesMatrix(stage, matrix);
  // The direct pass counts only if it finished the whole span. Otherwise everything is computed
  // again below, and whatever it wrote to `next` is overwritten.
  if (bumpLanes && linear && offsets == nullptr &&
      RowBumpOffsetsAvx2(stage.sampler, matrix, run, count, next->x, next->y) == count) {
    std::fill(texels, texels + count, kWhite.ToArgb());
    return;
  }
  int x[kSpanChunk];
  int y[kSpanChunk];
  const int* offsetX = offsets != nullptr ? offsets->x : nullptr;
  const int* offsetY = offsets != nullptr ? offsets->y : nullptr;
  const int placed = lanes ? TexelPositionsAvx2(run, count, offsetX, offsetY, x, y) : 0;
  // Moves the run on past the pixels already placed: after 8 of them, u starts at run.u + 8 ×
  // run.du.
  std::int64_t u = run.u + placed * run.du;
  std::int64_t v = run.v + placed * run.dv;
  for (int index = placed; index < count; ++index, u += run.du, v += run.dv) {
    x[index] = TexelPosition(u) + (offsets != nullptr ? offsets->x[index] : 0);
    y[index] = TexelPosition(v) + (offsets != nullptr ? offsets->y[index] : 0);
  }
  if (stage.bump) {
    const int done =
        bumpLanes ? BumpOffsetsAvx2(stage.sampler, linear, matrix, x, y, count, next->x, next->y)
                  : 0;
    // Finishes the pixels the lanes left, or does all of them when `done` is 0.
    for (int index = done; index < count; ++index) {
      const TexelOffset offset =
          OffsetOf(stage, SampleBumpAt(stage.sampler, x[index], y[index], minifying));
      next->x[index] = offset.x;
      next->y[index] = offset.y;
    }
    std::fill(texels, texels + count, kWhite.ToArgb());
    return;
  }
  // Without a texture `lanes` is false, so every pixel goes through the sampler, which returns
  // white.
  const int done = lanes ? ScatteredTexelsAvx2(stage.sampler, linear, x, y, count, texels) : 0;
  const ScatteredSampler sampler(stage.sampler, minifying);
  for (int index = done; index < count; ++index) {
    texels[index] = sampler.Sample(x[index], y[index]);
  }
}

}  // namespace platform::d3d
