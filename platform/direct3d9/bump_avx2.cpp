// Gathered bump and colour texels with AVX2, compiled for AVX2 function by
// function so the rest of the library runs on any x86-64.
#include "platform/direct3d9/bump_avx2.h"

#include <immintrin.h>

#include <cstdlib>

namespace platform::d3d {
namespace {

// The largest bump value, 127 in 1/256 steps, times a coefficient must
// leave room for the sum of two and the rounding in 32 bits.
constexpr std::int64_t kLaneCoefficientLimit = (std::int64_t{1} << 30) / (127 * 256 * 2);

bool IsPowerOfTwo(int size) { return (size & (size - 1)) == 0; }

// How one axis's indices are addressed in lanes: wrapped by a mask or
// clamped to the last index.
class AxisLanes {
 public:
  AxisLanes(int size, DWORD mode) : wrap_(mode == D3DTADDRESS_WRAP), last_(size - 1) {}

  bool Usable() const { return !wrap_ || IsPowerOfTwo(last_ + 1); }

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

__attribute__((target("avx2"))) __m256i ColourChannel(__m256i texels, int shift) {
  return _mm256_and_si256(_mm256_srli_epi32(texels, shift), _mm256_set1_epi32(0xFF));
}

// Rounded (a × du + b × dv) / 65536.
__attribute__((target("avx2"))) __m256i Offset(int a, int b, __m256i du, __m256i dv) {
  const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(a), du),
                                       _mm256_mullo_epi32(_mm256_set1_epi32(b), dv));
  return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(32768)), 16);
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

__attribute__((target("avx2"))) int BumpOffsetsAvx2(const SamplerSetup& sampler, bool linear,
                                                    const BumpLanesMatrix& matrix, const int* x,
                                                    const int* y, int count, int* offsetX,
                                                    int* offsetY) {
  const TexelLanes texels(sampler, 2);
  if (!texels.Usable()) {
    return 0;
  }
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i fraction = _mm256_set1_epi32(255);
  int done = 0;
  for (; done + 8 <= count; done += 8) {
    const __m256i px = Load(x + done);
    const __m256i py = Load(y + done);
    __m256i du, dv;
    if (linear) {
      const __m256i column = _mm256_srai_epi32(px, 8);
      const __m256i row = _mm256_srai_epi32(py, 8);
      const __m256i nextColumn = _mm256_add_epi32(column, one);
      const __m256i nextRow = _mm256_add_epi32(row, one);
      const __m256i corners[4] = {texels.Gather(column, row), texels.Gather(nextColumn, row),
                                  texels.Gather(column, nextRow), texels.Gather(nextColumn, nextRow)};
      const __m256i fx = _mm256_and_si256(px, fraction);
      const __m256i fy = _mm256_and_si256(py, fraction);
      const __m256i rounding = _mm256_set1_epi32(128);
      du = _mm256_srai_epi32(
          _mm256_add_epi32(FilterChannel(BumpChannel(corners[0], 0), BumpChannel(corners[1], 0),
                                         BumpChannel(corners[2], 0), BumpChannel(corners[3], 0), fx, fy),
                           rounding),
          8);
      dv = _mm256_srai_epi32(
          _mm256_add_epi32(FilterChannel(BumpChannel(corners[0], 8), BumpChannel(corners[1], 8),
                                         BumpChannel(corners[2], 8), BumpChannel(corners[3], 8), fx, fy),
                           rounding),
          8);
    } else {
      const __m256i half = _mm256_set1_epi32(128);
      const __m256i pairs = texels.Gather(_mm256_srai_epi32(_mm256_add_epi32(px, half), 8),
                                          _mm256_srai_epi32(_mm256_add_epi32(py, half), 8));
      du = _mm256_slli_epi32(BumpChannel(pairs, 0), 8);
      dv = _mm256_slli_epi32(BumpChannel(pairs, 8), 8);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsetX + done),
                        Offset(matrix.m[0][0], matrix.m[0][1], du, dv));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsetY + done),
                        Offset(matrix.m[1][0], matrix.m[1][1], du, dv));
  }
  return done;
}

__attribute__((target("avx2"))) int ScatteredTexelsAvx2(const SamplerSetup& sampler, bool linear,
                                                        const int* x, const int* y, int count,
                                                        std::uint32_t* out) {
  const TexelLanes texels(sampler, 4);
  if (!texels.Usable()) {
    return 0;
  }
  const __m256i opaque = _mm256_set1_epi32(sampler.texels->opaque() ? int(0xFF000000u) : 0);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i fraction = _mm256_set1_epi32(255);
  int done = 0;
  for (; done + 8 <= count; done += 8) {
    const __m256i px = Load(x + done);
    const __m256i py = Load(y + done);
    __m256i result;
    if (linear) {
      const __m256i column = _mm256_srai_epi32(px, 8);
      const __m256i row = _mm256_srai_epi32(py, 8);
      const __m256i nextColumn = _mm256_add_epi32(column, one);
      const __m256i nextRow = _mm256_add_epi32(row, one);
      const __m256i corners[4] = {texels.Gather(column, row), texels.Gather(nextColumn, row),
                                  texels.Gather(column, nextRow), texels.Gather(nextColumn, nextRow)};
      const __m256i fx = _mm256_and_si256(px, fraction);
      const __m256i fy = _mm256_and_si256(py, fraction);
      result = _mm256_setzero_si256();
      for (int shift = 0; shift < 32; shift += 8) {
        const __m256i sum = FilterChannel(ColourChannel(corners[0], shift), ColourChannel(corners[1], shift),
                                          ColourChannel(corners[2], shift), ColourChannel(corners[3], shift),
                                          fx, fy);
        const __m256i channel = _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(32768)), 16);
        result = _mm256_or_si256(result, _mm256_slli_epi32(channel, shift));
      }
    } else {
      const __m256i half = _mm256_set1_epi32(128);
      result = texels.Gather(_mm256_srai_epi32(_mm256_add_epi32(px, half), 8),
                             _mm256_srai_epi32(_mm256_add_epi32(py, half), 8));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), _mm256_or_si256(result, opaque));
  }
  return done;
}

}  // namespace platform::d3d
