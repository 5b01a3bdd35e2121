// Blending and filtering with AVX2, compiled for AVX2 function by function so
// the rest of the library runs on any x86-64.
#include "platform/direct3d9/span_avx2.h"

#include <immintrin.h>

#include <algorithm>

#include "platform/direct3d9/lane_mask_avx2.h"
#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

__attribute__((target("avx2"))) __m256i Load(const std::uint32_t* pixels) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
}

}  // namespace

bool HasAvx2() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

namespace {

__attribute__((target("avx2"))) void Store(std::uint32_t* pixels, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), value);
}

// Div255 of 16-bit products: ((x + 128) × 257) >> 16.
__attribute__((target("avx2"))) __m256i Div255Lanes(__m256i products) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(products, _mm256_set1_epi16(128)),
                            _mm256_set1_epi16(257));
}

// Bytes offset by −128 into signed bytes (x ^ 0x80).
__attribute__((target("avx2"))) __m256i Biased(__m256i bytes) {
  return _mm256_xor_si256(bytes, _mm256_set1_epi8(static_cast<char>(0x80)));
}

// Eight target pixels read and written whole.
struct WholeGroup {
  std::uint32_t* pixels;
  __attribute__((target("avx2"))) __m256i Read() const {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
  }
  __attribute__((target("avx2"))) void Write(__m256i value) const {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), value);
  }
};

// The first pixels of a group of eight, those of the lanes whose top bit
// `lanes` sets: the others are neither read nor written.
struct PartialGroup {
  std::uint32_t* pixels;
  __m256i lanes;
  __attribute__((target("avx2"))) __m256i Read() const {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(pixels), lanes);
  }
  __attribute__((target("avx2"))) void Write(__m256i value) const {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(pixels), lanes, value);
  }
};

// The first 1..7 pixels of a group of eight: read by a masked load, written
// by at most three plain stores (masked stores are slow on some
// processors); the others are neither read nor written.
struct TailGroup {
  std::uint32_t* pixels;
  int count;
  __attribute__((target("avx2"))) __m256i Read() const {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(pixels), FirstLanes(count));
  }
  __attribute__((target("avx2"))) void Write(__m256i value) const {
    StoreFirstLanes(pixels, value, count);
  }
};

// How a blend treats its target's alpha. Forced: `forcedAlpha` is ORed into
// the target's pixels before they are blended (an opaque target's alpha
// reads as 255), and a clear pixel keeps its old alpha byte. Blended: the
// target's alpha blends as its colour does, and a clear pixel comes out as
// it was; only for targets whose alpha is not forced.
enum class TargetAlpha { kForced, kBlended };

// The blend by source alpha of groups of eight pixels, with its constants.
template <TargetAlpha kTargetAlpha = TargetAlpha::kForced>
class SourceAlphaBlender {
 public:
  __attribute__((target("avx2"))) explicit SourceAlphaBlender(
      __m256i forcedAlpha = _mm256_setzero_si256())
      : unbias_(_mm256_set1_epi16(0x7F80)),
        offset_(_mm256_set1_epi16(static_cast<short>(0x8000))),
        scale_(_mm256_set1_epi16(257)),
        alphaBits_(_mm256_set1_epi32(static_cast<int>(0xFF000000u))),
        clearBelow_(_mm256_set1_epi32(static_cast<int>(0x81000000u))),
        forcedAlpha_(forcedAlpha) {}

  // Made before a loop, the constants stay in registers: GCC would otherwise
  // make each broadcast again inside the loop's blending branch.
  __attribute__((target("avx2"))) SourceAlphaBlender& KeptInRegisters() {
    asm("" : "+x"(unbias_), "+x"(offset_), "+x"(scale_), "+x"(alphaBits_), "+x"(clearBelow_),
        "+x"(forcedAlpha_));
    return *this;
  }

  // Blends eight source pixels, given as they are and offset by −128;
  // pixels the blend leaves as they are are not written.
  template <class Group>
  __attribute__((target("avx2"))) void BlendBiased(__m256i s, __m256i biased,
                                                   const Group& target) const {
    // Tests of the alpha bits alone: none set, all clear; all set, all solid.
    if (_mm256_testz_si256(s, alphaBits_)) {
      return;
    }
    if (_mm256_testc_si256(s, alphaBits_)) {
      target.Write(s);
      return;
    }
    const __m256i old = target.Read();
    if (kTargetAlpha == TargetAlpha::kBlended) {
      target.Write(Over(biased, old));
      return;
    }
    // Offset by −128, a clear pixel's alpha byte is 0x80: only such pixels
    // lie below 0x81000000 as signed numbers.
    const __m256i clear = _mm256_cmpgt_epi32(clearBelow_, biased);
    const __m256i blended = Over(biased, _mm256_or_si256(old, forcedAlpha_));
    target.Write(_mm256_blendv_epi8(blended, old, clear));
  }

  __attribute__((target("avx2"))) void Blend(__m256i s, std::uint32_t* target) const {
    BlendBiased(s, Biased(s), WholeGroup{target});
  }

 private:
  // s × a + t × (255 − a) per channel, a the source's alpha, as one
  // multiply-add of bytes: with s and t offset by −128 into signed bytes
  // (the source given so) the sum is exactly 128 × 255 less, and it fits 16
  // signed bits.
  __attribute__((target("avx2"))) __m256i Over(__m256i biasedSource, __m256i target) const {
    const __m256i t = Biased(target);
    // Each pixel's alpha in both bytes of its channels' 16-bit lanes, then
    // 255 − alpha in the high byte (the offset taken out of both).
    const __m256i lowAlpha = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7, 3, 3,
                                              3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7);
    const __m256i highAlpha = _mm256_add_epi8(lowAlpha, _mm256_set1_epi8(8));
    const __m256i lowWeights =
        _mm256_xor_si256(_mm256_shuffle_epi8(biasedSource, lowAlpha), unbias_);
    const __m256i highWeights =
        _mm256_xor_si256(_mm256_shuffle_epi8(biasedSource, highAlpha), unbias_);
    // Div255 of (sum + 128 × 255): the rounding's + 128 makes it + 32768.
    const __m256i low = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_maddubs_epi16(lowWeights, _mm256_unpacklo_epi8(biasedSource, t)),
                         offset_),
        scale_);
    const __m256i high = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_maddubs_epi16(highWeights, _mm256_unpackhi_epi8(biasedSource, t)),
                         offset_),
        scale_);
    return _mm256_packus_epi16(low, high);
  }

  __m256i unbias_, offset_, scale_, alphaBits_, clearBelow_, forcedAlpha_;
};

__attribute__((target("avx2"))) void BlendEight(__m256i s, std::uint32_t* target,
                                                __m256i forcedAlpha) {
  SourceAlphaBlender<>(forcedAlpha).Blend(s, target);
}

// Blending a row takes long enough for the target row two further on to
// arrive from memory meanwhile, which the processor would not fetch itself.
constexpr int kNarrowRow = 128;
constexpr int kPrefetchRows = 2;

void PrefetchRow(const std::uint32_t* pixels, int count) {
  const char* bytes = reinterpret_cast<const char*>(pixels);
  for (int offset = 0; offset < count * 4 + 63; offset += 64) {
    __builtin_prefetch(bytes + offset, 1);
  }
}

__attribute__((target("avx2"))) __m256i ForcedAlpha(bool opaqueTarget) {
  return _mm256_set1_epi32(opaqueTarget ? static_cast<int>(0xFF000000u) : 0);
}

// One colour's channels, each times its alpha plus Div255's 128, in the
// 16-bit lanes of two unpacked pixels.
__attribute__((target("avx2"))) __m256i WeightedColour(std::uint32_t colour) {
  const int alpha = static_cast<int>(colour >> 24);
  auto channel = [&](int shift) {
    return static_cast<std::int64_t>(((colour >> shift) & 0xFF) * alpha + 128) << (shift * 2);
  };
  return _mm256_set1_epi64x(channel(0) | channel(8) | channel(16) | channel(24));
}

// Div255(s × a + t × (255 − a)) of target channels t in 16-bit lanes,
// given 255 − a and s × a + 128: ((t × (255 − a) + s × a + 128) × 257) >> 16.
__attribute__((target("avx2"))) __m256i BlendUnder(__m256i target, __m256i inverse,
                                                   __m256i weighted) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(target, inverse), weighted),
                            _mm256_set1_epi16(257));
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

__attribute__((target("avx2"))) void BlendSourceAlphaTailAvx2(const std::uint32_t* source,
                                                              int count, std::uint32_t* target,
                                                              bool opaqueTarget) {
  BlendSourceAlphaTailRowsAvx2(source, 0, count, 1, target, 0, opaqueTarget);
}

__attribute__((target("avx2"))) void BlendSourceAlphaTailRowsAvx2(
    const std::uint32_t* source, std::ptrdiff_t sourceStride, int count, int rows,
    std::uint32_t* target, std::ptrdiff_t targetStride, bool opaqueTarget) {
  const __m256i lanes = FirstLanes(count);
  const SourceAlphaBlender<> blender(ForcedAlpha(opaqueTarget));
  for (int row = 0; row < rows; ++row, source += sourceStride, target += targetStride) {
    // The lanes past `count` read as clear sources, which keep their target.
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(source), lanes);
    blender.BlendBiased(s, Biased(s), TailGroup{target, count});
  }
}

namespace {

template <TargetAlpha kTargetAlpha>
__attribute__((target("avx2"))) void BlendSourceAlphaRows(SourceAlphaBlender<kTargetAlpha> blender,
                                                          const std::uint32_t* source,
                                                          std::ptrdiff_t sourceStride, int count,
                                                          int rows, std::uint32_t* target,
                                                          std::ptrdiff_t targetStride) {
  blender.KeptInRegisters();
  // Wide rows the processor streams in itself.
  const bool prefetch = count <= kNarrowRow;
  for (int row = 0; row < rows; ++row, source += sourceStride, target += targetStride) {
    if (prefetch && row + kPrefetchRows < rows) {
      PrefetchRow(target + kPrefetchRows * targetStride, count);
    }
    for (int index = 0; index + 8 <= count; index += 8) {
      blender.Blend(Load(source + index), target + index);
    }
  }
}

}  // namespace

__attribute__((target("avx2"))) int BlendSourceAlphaRowsAvx2(const std::uint32_t* source,
                                                             std::ptrdiff_t sourceStride, int count,
                                                             int rows, std::uint32_t* target,
                                                             std::ptrdiff_t targetStride,
                                                             bool opaqueTarget) {
  if (opaqueTarget) {
    BlendSourceAlphaRows(SourceAlphaBlender<>(ForcedAlpha(true)), source, sourceStride, count, rows,
                         target, targetStride);
  } else {
    BlendSourceAlphaRows(SourceAlphaBlender<TargetAlpha::kBlended>(), source, sourceStride, count,
                         rows, target, targetStride);
  }
  return count & ~7;
}

__attribute__((target("avx2"))) int BlendColourRowsAvx2(std::uint32_t colour, int count, int rows,
                                                        std::uint32_t* target,
                                                        std::ptrdiff_t targetStride,
                                                        bool opaqueTarget) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i forcedAlpha = ForcedAlpha(opaqueTarget);
  const __m256i weighted = WeightedColour(colour);
  const __m256i inverse = _mm256_set1_epi16(static_cast<short>(255 - (colour >> 24)));
  const int whole = count & ~7;
  for (int row = 0; row < rows; ++row, target += targetStride) {
    for (int index = 0; index < whole; index += 8) {
      const __m256i old = _mm256_or_si256(Load(target + index), forcedAlpha);
      Store(target + index,
            _mm256_packus_epi16(BlendUnder(_mm256_unpacklo_epi8(old, zero), inverse, weighted),
                                BlendUnder(_mm256_unpackhi_epi8(old, zero), inverse, weighted)));
    }
  }
  return whole;
}

namespace {

// How a stage's alpha is found, settled once per draw.
enum class AlphaPlan { kKeep, kAsColour, kFirst, kSecond, kProduct, kOperation };

struct StagePlan {
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  AlphaPlan alpha;
};

bool UsesSecondArgument(DWORD operation) { return operation != D3DTOP_SELECTARG1; }
bool UsesFirstArgument(DWORD operation) { return operation != D3DTOP_SELECTARG2; }

StagePlan PlanStage(const StageSetup& stage) {
  StagePlan plan{stage.colorOp,   stage.colorArg1, stage.colorArg2, stage.alphaOp,
                 stage.alphaArg1, stage.alphaArg2, AlphaPlan::kKeep};
  const bool sameArguments =
      (!UsesFirstArgument(stage.colorOp) || stage.alphaArg1 == stage.colorArg1) &&
      (!UsesSecondArgument(stage.colorOp) || stage.alphaArg2 == stage.colorArg2);
  if (stage.alphaOp == D3DTOP_DISABLE) {
    plan.alpha = AlphaPlan::kKeep;
  } else if (stage.alphaOp == stage.colorOp && sameArguments) {
    // The colour's own alpha byte is the stage's alpha.
    plan.alpha = AlphaPlan::kAsColour;
  } else if (stage.alphaOp == D3DTOP_SELECTARG1) {
    plan.alpha = AlphaPlan::kFirst;
  } else if (stage.alphaOp == D3DTOP_SELECTARG2) {
    plan.alpha = AlphaPlan::kSecond;
  } else if (stage.alphaOp == D3DTOP_MODULATE) {
    plan.alpha = AlphaPlan::kProduct;
  } else {
    plan.alpha = AlphaPlan::kOperation;
  }
  return plan;
}

// BUMPENVMAP passes the current colour on, as operations the cascade does
// not know do.
bool KnownColourOperation(DWORD operation) {
  return operation == D3DTOP_SELECTARG1 || operation == D3DTOP_SELECTARG2 ||
         operation == D3DTOP_MODULATE || operation == D3DTOP_ADD ||
         operation == D3DTOP_BLENDTEXTUREALPHA || operation == D3DTOP_BUMPENVMAP;
}

struct StageLanes {
  __m256i diffuse, current, texture, factor;
};

// An argument's modifiers applied to its value.
__attribute__((target("avx2"))) __m256i Modified(DWORD argument, __m256i value) {
  if ((argument & D3DTA_ALPHAREPLICATE) != 0) {
    value = _mm256_shuffle_epi8(value, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15,
                                                        15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11,
                                                        11, 11, 15, 15, 15, 15));
  }
  if ((argument & D3DTA_COMPLEMENT) != 0) {
    value = _mm256_xor_si256(value, _mm256_set1_epi32(-1));
  }
  return value;
}

__attribute__((target("avx2"))) __m256i Argument(DWORD argument, const StageLanes& values) {
  __m256i value;
  switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
      value = values.diffuse;
      break;
    case D3DTA_CURRENT:
      value = values.current;
      break;
    case D3DTA_TEXTURE:
      value = values.texture;
      break;
    case D3DTA_TFACTOR:
      value = values.factor;
      break;
    default:
      value = _mm256_setzero_si256();
  }
  return Modified(argument, value);
}

// Scale8 of each channel pair.
__attribute__((target("avx2"))) __m256i Modulate(__m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = Div255Lanes(
      _mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero)));
  const __m256i high = Div255Lanes(
      _mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero)));
  return _mm256_packus_epi16(low, high);
}

// Scale8 of the alpha channels alone, in the alpha byte.
__attribute__((target("avx2"))) __m256i AlphaProduct(__m256i a, __m256i b) {
  const __m256i product = _mm256_mullo_epi16(_mm256_srli_epi32(a, 24), _mm256_srli_epi32(b, 24));
  return _mm256_slli_epi32(Div255Lanes(product), 24);
}

// Div255(a × t + b × (255 − t)) of each channel, t the texture's alpha.
__attribute__((target("avx2"))) __m256i BlendByTextureAlpha(__m256i a, __m256i b,
                                                            __m256i texture) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_shuffle_epi8(
      texture, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3,
                                7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
  const __m256i inverse = _mm256_xor_si256(alpha, _mm256_set1_epi32(-1));
  const __m256i low = Div255Lanes(_mm256_add_epi16(
      _mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(alpha, zero)),
      _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(inverse, zero))));
  const __m256i high = Div255Lanes(_mm256_add_epi16(
      _mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(alpha, zero)),
      _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(inverse, zero))));
  return _mm256_packus_epi16(low, high);
}

// An operation on every channel of its arguments.
__attribute__((target("avx2"))) __m256i Operate(DWORD operation, DWORD arg1, DWORD arg2,
                                                const StageLanes& values) {
  switch (operation) {
    case D3DTOP_SELECTARG1:
      return Argument(arg1, values);
    case D3DTOP_SELECTARG2:
      return Argument(arg2, values);
    case D3DTOP_MODULATE:
      return Modulate(Argument(arg1, values), Argument(arg2, values));
    case D3DTOP_ADD:
      return _mm256_adds_epu8(Argument(arg1, values), Argument(arg2, values));
    case D3DTOP_BLENDTEXTUREALPHA:
      return BlendByTextureAlpha(Argument(arg1, values), Argument(arg2, values), values.texture);
    default:
      return values.current;
  }
}

__attribute__((target("avx2"))) __m256i ColourOf(const StagePlan& plan, const StageLanes& values) {
  return Operate(plan.colorOp, plan.colorArg1, plan.colorArg2, values);
}

__attribute__((target("avx2"))) __m256i RunStage(const StagePlan& plan, const StageLanes& values) {
  const __m256i colour = ColourOf(plan, values);
  __m256i alpha;
  switch (plan.alpha) {
    case AlphaPlan::kAsColour:
      return colour;
    case AlphaPlan::kKeep:
      alpha = values.current;
      break;
    case AlphaPlan::kFirst:
      alpha = Argument(plan.alphaArg1, values);
      break;
    case AlphaPlan::kSecond:
      alpha = Argument(plan.alphaArg2, values);
      break;
    case AlphaPlan::kOperation:
      alpha = Operate(plan.alphaOp, plan.alphaArg1, plan.alphaArg2, values);
      break;
    default:
      alpha = AlphaProduct(Argument(plan.alphaArg1, values), Argument(plan.alphaArg2, values));
  }
  return _mm256_blendv_epi8(colour, alpha, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

}  // namespace

bool CombinesWithAvx2(const ShadingSetup& shading) {
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const StageSetup& setup = shading.stages[stage];
    if (!KnownColourOperation(setup.colorOp) ||
        (setup.alphaOp != D3DTOP_DISABLE && !KnownColourOperation(setup.alphaOp))) {
      return false;
    }
  }
  return true;
}

namespace {

// A span's worth of groups of eight pixels. The cascade of a span runs
// stage by stage and operation by operation, each loop over all its groups:
// chosen once per span, not once per group, the operations cost no
// dispatch per pixel.
constexpr int kCascadeGroups = 16;

struct SpanLanes {
  __m256i lanes[kCascadeGroups];
};

// What a stage's arguments read. The current colour and the texels are
// those of earlier stages' own storage, never written again for the span,
// so that no stage copies lanes.
struct CascadeSpan {
  int groups;
  SpanLanes factor;
  const SpanLanes* diffuse;
  const SpanLanes* current;
  const SpanLanes* texture;
};

// Filled once: filling lanes with zeros per span took a string store's
// start-up each time.
const SpanLanes kZeroLanes{};

// Room for an operation's two modified arguments and its result.
struct OperationScratch {
  SpanLanes first, second, result;
};

// Each stage's own storage: its operations' and its merged colour and
// alpha. (The stages' texels lie apart from it: at the 4 KiB this would
// make a stage, the loads of one stage's texels waited on the stores of
// the next one's, their addresses alike in the low bits.)
struct StageScratch {
  OperationScratch colour, alpha;
  SpanLanes merged;
};

const SpanLanes& SourceOf(DWORD argument, const CascadeSpan& span) {
  switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
      return *span.diffuse;
    case D3DTA_CURRENT:
      return *span.current;
    case D3DTA_TEXTURE:
      return *span.texture;
    case D3DTA_TFACTOR:
      return span.factor;
    default:
      return kZeroLanes;
  }
}

// An argument's lanes: its source's own, or `scratch` holding them modified.
__attribute__((target("avx2"))) const SpanLanes& ArgumentLanes(DWORD argument,
                                                               const CascadeSpan& span,
                                                               SpanLanes& scratch) {
  const SpanLanes& source = SourceOf(argument, span);
  if ((argument & (D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT)) == 0) {
    return source;
  }
  for (int group = 0; group < span.groups; ++group) {
    scratch.lanes[group] = Modified(argument, source.lanes[group]);
  }
  return scratch;
}

// Each group of two arguments combined by `combine` into the scratch's
// result.
template <class Combine>
__attribute__((target("avx2"))) const SpanLanes& CombineArguments(DWORD arg1, DWORD arg2,
                                                                  const CascadeSpan& span,
                                                                  OperationScratch& scratch,
                                                                  Combine combine) {
  const __m256i* a = ArgumentLanes(arg1, span, scratch.first).lanes;
  const __m256i* b = ArgumentLanes(arg2, span, scratch.second).lanes;
  for (int group = 0; group < span.groups; ++group) {
    scratch.result.lanes[group] = combine(a[group], b[group], group);
  }
  return scratch.result;
}

// The operations on one group of two arguments.
struct ModulateGroup {
  __attribute__((target("avx2"))) __m256i operator()(__m256i a, __m256i b, int) const {
    return Modulate(a, b);
  }
};

struct AddGroup {
  __attribute__((target("avx2"))) __m256i operator()(__m256i a, __m256i b, int) const {
    return _mm256_adds_epu8(a, b);
  }
};

struct BlendByTextureGroup {
  const __m256i* texture;
  __attribute__((target("avx2"))) __m256i operator()(__m256i a, __m256i b, int group) const {
    return BlendByTextureAlpha(a, b, texture[group]);
  }
};

struct AlphaProductGroup {
  __attribute__((target("avx2"))) __m256i operator()(__m256i a, __m256i b, int) const {
    return AlphaProduct(a, b);
  }
};

// As Operate for every group; the result is a source's lanes or the
// scratch's.
__attribute__((target("avx2"))) const SpanLanes& OperateSpan(DWORD operation, DWORD arg1,
                                                             DWORD arg2, const CascadeSpan& span,
                                                             OperationScratch& scratch) {
  switch (operation) {
    case D3DTOP_SELECTARG1:
      return ArgumentLanes(arg1, span, scratch.first);
    case D3DTOP_SELECTARG2:
      return ArgumentLanes(arg2, span, scratch.second);
    case D3DTOP_MODULATE:
      return CombineArguments(arg1, arg2, span, scratch, ModulateGroup{});
    case D3DTOP_ADD:
      return CombineArguments(arg1, arg2, span, scratch, AddGroup{});
    case D3DTOP_BLENDTEXTUREALPHA:
      return CombineArguments(arg1, arg2, span, scratch, BlendByTextureGroup{span.texture->lanes});
    default:
      return *span.current;
  }
}

// The stage's alpha lanes by its plan (not kAsColour).
__attribute__((target("avx2"))) const SpanLanes& AlphaLanes(const StagePlan& plan,
                                                            const CascadeSpan& span,
                                                            OperationScratch& scratch) {
  switch (plan.alpha) {
    case AlphaPlan::kFirst:
      return ArgumentLanes(plan.alphaArg1, span, scratch.first);
    case AlphaPlan::kSecond:
      return ArgumentLanes(plan.alphaArg2, span, scratch.second);
    case AlphaPlan::kOperation:
      return OperateSpan(plan.alphaOp, plan.alphaArg1, plan.alphaArg2, span, scratch);
    case AlphaPlan::kProduct:
      return CombineArguments(plan.alphaArg1, plan.alphaArg2, span, scratch, AlphaProductGroup{});
    default:
      return *span.current;
  }
}

// As RunStage for every group: the stage's colour becomes the current one.
__attribute__((target("avx2"))) void RunStageSpan(const StagePlan& plan, CascadeSpan& span,
                                                  StageScratch& scratch) {
  const SpanLanes& colour =
      OperateSpan(plan.colorOp, plan.colorArg1, plan.colorArg2, span, scratch.colour);
  if (plan.alpha == AlphaPlan::kAsColour) {
    span.current = &colour;
    return;
  }
  const SpanLanes& alpha = AlphaLanes(plan, span, scratch.alpha);
  const __m256i alphaByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (int group = 0; group < span.groups; ++group) {
    scratch.merged.lanes[group] =
        _mm256_blendv_epi8(colour.lanes[group], alpha.lanes[group], alphaByte);
  }
  span.current = &scratch.merged;
}

__attribute__((target("avx2"))) void FillLanes(SpanLanes& lanes, __m256i value, int groups) {
  for (int group = 0; group < groups; ++group) {
    lanes.lanes[group] = value;
  }
}

__attribute__((target("avx2"))) void LoadLanes(SpanLanes& lanes, const std::uint32_t* pixels,
                                               int groups) {
  for (int group = 0; group < groups; ++group) {
    lanes.lanes[group] = Load(pixels + 8 * group);
  }
}

// The cascade of one draw over spans of up to kCascadeGroups groups,
// planned once.
class SpanCascade {
 public:
  __attribute__((target("avx2"))) explicit SpanCascade(const ShadingSetup& shading)
      : stageCount_(shading.stageCount),
        factor_(_mm256_set1_epi32(static_cast<int>(shading.textureFactor.ToArgb()))) {
    for (int stage = 0; stage < stageCount_; ++stage) {
      plans_[stage] = PlanStage(shading.stages[stage]);
    }
  }

  // The colours of `groups` groups from their diffuse lanes; `fill(stage,
  // lanes)` puts a stage's texels into `lanes` and says whether it has any
  // (a stage that reads none has zeros).
  template <class Fill>
  __attribute__((target("avx2"))) const SpanLanes& Run(int groups, const SpanLanes& diffuse,
                                                       Fill fill) {
    // The factor's lanes are filled as far as a span first needs them.
    for (; factorGroups_ < groups; ++factorGroups_) {
      span_.factor.lanes[factorGroups_] = factor_;
    }
    span_.groups = groups;
    span_.diffuse = &diffuse;
    span_.current = &diffuse;
    for (int stage = 0; stage < stageCount_; ++stage) {
      span_.texture = fill(stage, textures_[stage]) ? &textures_[stage] : &kZeroLanes;
      RunStageSpan(plans_[stage], span_, scratch_[stage]);
    }
    return *span_.current;
  }

 private:
  int stageCount_;
  StagePlan plans_[kStageCount];
  __m256i factor_;
  int factorGroups_ = 0;
  CascadeSpan span_;
  StageScratch scratch_[kStageCount];
  SpanLanes textures_[kStageCount];
};

// The cascade over the whole groups of `count` pixels with texels in
// memory, each span of groups handed to `finish` (its first pixel, its
// lanes); returns how many pixels it did.
template <class Finish>
__attribute__((target("avx2"))) int CascadeGroups(const ShadingSetup& shading,
                                                  const std::uint32_t* const* texels,
                                                  const std::uint32_t* diffuse,
                                                  std::uint32_t flatDiffuse, int count,
                                                  Finish finish) {
  SpanCascade cascade(shading);
  const int whole = count & ~7;
  SpanLanes diffuseLanes;
  if (diffuse == nullptr) {
    FillLanes(diffuseLanes, _mm256_set1_epi32(static_cast<int>(flatDiffuse)),
              std::min(whole / 8, kCascadeGroups));
  }
  for (int first = 0; first < whole; first += 8 * kCascadeGroups) {
    const int groups = std::min((whole - first) / 8, kCascadeGroups);
    if (diffuse != nullptr) {
      LoadLanes(diffuseLanes, diffuse + first, groups);
    }
    auto fill = [&](int stage, SpanLanes& lanes) __attribute__((target("avx2"))) {
      if (texels[stage] == nullptr) {
        return false;
      }
      LoadLanes(lanes, texels[stage] + first, groups);
      return true;
    };
    finish(first, cascade.Run(groups, diffuseLanes, fill), groups);
  }
  return whole;
}

}  // namespace

__attribute__((target("avx2"))) int CombineStagesAvx2(const ShadingSetup& shading,
                                                      const std::uint32_t* const* texels,
                                                      const std::uint32_t* diffuse,
                                                      std::uint32_t flatDiffuse, int count,
                                                      std::uint32_t* out) {
  return CascadeGroups(shading, texels, diffuse, flatDiffuse, count,
                       [out](int first, const SpanLanes& lanes, int groups)
                           __attribute__((target("avx2"))) {
                             for (int group = 0; group < groups; ++group) {
                               Store(out + first + 8 * group, lanes.lanes[group]);
                             }
                           });
}

namespace {

// The cascade for groups of eight pixels of one draw, planned once, each
// group blended into the target.
class GroupShader {
 public:
  __attribute__((target("avx2"))) GroupShader(const ShadingSetup& shading,
                                              std::uint32_t flatDiffuse, bool opaqueTarget)
      : stageCount_(shading.stageCount),
        factor_(_mm256_set1_epi32(static_cast<int>(shading.textureFactor.ToArgb()))),
        flat_(_mm256_set1_epi32(static_cast<int>(flatDiffuse))),
        forcedAlpha_(ForcedAlpha(opaqueTarget)) {
    for (int stage = 0; stage < stageCount_; ++stage) {
      plans_[stage] = PlanStage(shading.stages[stage]);
    }
  }

  // Shades and blends the first `count` (fewer than eight) pixels of a
  // group, `texels[stage]` its texels (null for a stage that reads none),
  // `diffuse` null for the flat colour: only those pixels are read and
  // written (the lanes are independent, so the others change nothing).
  __attribute__((target("avx2"))) void BlendPart(const std::uint32_t* const* texels,
                                                 const std::uint32_t* diffuse, int count,
                                                 std::uint32_t* target) const {
    const __m256i lanes = FirstLanes(count);
    auto loadPart = [lanes](const std::uint32_t* pixels) __attribute__((target("avx2"))) {
      return _mm256_maskload_epi32(reinterpret_cast<const int*>(pixels), lanes);
    };
    const __m256i colours = Shade(diffuse != nullptr ? loadPart(diffuse) : flat_,
                                  [&](int stage) __attribute__((target("avx2"))) {
                                    return texels[stage] != nullptr ? loadPart(texels[stage])
                                                                    : _mm256_setzero_si256();
                                  });
    alignas(32) std::uint32_t padded[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(padded), loadPart(target));
    BlendEight(colours, padded, forcedAlpha_);
    StoreFirstLanes(target, _mm256_load_si256(reinterpret_cast<const __m256i*>(padded)), count);
  }

 private:
  // The cascade's colours of one group; `texel(stage)` gives a stage's
  // texels.
  template <class Texel>
  __attribute__((target("avx2"))) __m256i Shade(__m256i diffuse, Texel texel) const {
    StageLanes values{diffuse, diffuse, _mm256_setzero_si256(), factor_};
    for (int stage = 0; stage < stageCount_; ++stage) {
      values.texture = texel(stage);
      values.current = RunStage(plans_[stage], values);
    }
    return values.current;
  }

  int stageCount_;
  StagePlan plans_[kStageCount];
  __m256i factor_, flat_, forcedAlpha_;
};

// Rows shaded and blended by source alpha, a span's worth of groups at
// once: as many whole rows as fit (one group each for a glyph's), so that
// the cascade's stages are dispatched once for them all, not once a group.
class RowsShader {
 public:
  __attribute__((target("avx2"))) RowsShader(const ShadingSetup& shading,
                                             const std::uint32_t* const* texels,
                                             const std::ptrdiff_t* texelStrides,
                                             std::uint32_t flatDiffuse)
      : cascade_(shading), texels_(texels), texelStrides_(texelStrides) {
    FillLanes(diffuse_, _mm256_set1_epi32(static_cast<int>(flatDiffuse)), kCascadeGroups);
  }

  template <TargetAlpha kTargetAlpha>
  __attribute__((target("avx2"))) void Blend(SourceAlphaBlender<kTargetAlpha> blender, int count,
                                             int rows, std::uint32_t* target,
                                             std::ptrdiff_t targetStride) {
    blender.KeptInRegisters();
    for (int x = 0; x < count; x += 8 * kCascadeGroups) {
      const RowsRun run{x, std::min(count - x, 8 * kCascadeGroups)};
      for (int y = 0; y < rows; y += run.RowsAtOnce()) {
        const int runRows = std::min(rows - y, run.RowsAtOnce());
        std::uint32_t* first = target + y * targetStride + x;
        // The target rows arrive while the cascade runs.
        for (int row = 0; row < runRows; ++row) {
          PrefetchRow(first + row * targetStride, run.width);
        }
        const SpanLanes& colours = Shade(run, y, runRows);
        for (int row = 0; row < runRows; ++row) {
          BlendRow(blender, run, &colours.lanes[row * run.Groups()], first + row * targetStride);
        }
      }
    }
  }

 private:
  // Columns x to x + width (at most a span's worth) of the rows.
  struct RowsRun {
    int x, width;
    int Groups() const { return (width + 7) / 8; }
    int RowsAtOnce() const { return kCascadeGroups / Groups(); }
  };

  template <TargetAlpha kTargetAlpha>
  __attribute__((target("avx2"))) static void BlendRow(
      const SourceAlphaBlender<kTargetAlpha>& blender, const RowsRun& run, const __m256i* lanes,
      std::uint32_t* pixels) {
    int index = 0;
    for (; index + 8 <= run.width; index += 8, ++lanes) {
      blender.BlendBiased(*lanes, Biased(*lanes), WholeGroup{pixels + index});
    }
    if (index < run.width) {
      // The lanes past the row's end are neither read nor written.
      blender.BlendBiased(*lanes, Biased(*lanes), TailGroup{pixels + index, run.width - index});
    }
  }

  __attribute__((target("avx2"))) const SpanLanes& Shade(const RowsRun& run, int y, int runRows) {
    const __m256i tailLanes = FirstLanes(run.width & 7);
    auto fill = [&](int stage, SpanLanes& out) __attribute__((target("avx2"))) {
      if (texels_[stage] == nullptr) {
        return false;
      }
      const std::ptrdiff_t stride = texelStrides_[stage];
      const std::uint32_t* row = texels_[stage] + y * stride + run.x;
      __m256i* lanes = out.lanes;
      for (int rowIndex = 0; rowIndex < runRows; ++rowIndex, row += stride) {
        int index = 0;
        for (; index + 8 <= run.width; index += 8) {
          *lanes++ = Load(row + index);
        }
        if (index < run.width) {
          *lanes++ = _mm256_maskload_epi32(reinterpret_cast<const int*>(row + index), tailLanes);
        }
      }
      return true;
    };
    return cascade_.Run(runRows * run.Groups(), diffuse_, fill);
  }

  SpanCascade cascade_;
  SpanLanes diffuse_;
  const std::uint32_t* const* texels_;
  const std::ptrdiff_t* texelStrides_;
};

}  // namespace

__attribute__((target("avx2"))) void ShadeRowsAvx2(const ShadingSetup& shading,
                                                   const std::uint32_t* const* texels,
                                                   const std::ptrdiff_t* texelStrides,
                                                   std::uint32_t flatDiffuse, int count, int rows,
                                                   std::uint32_t* target,
                                                   std::ptrdiff_t targetStride, bool opaqueTarget) {
  RowsShader shader(shading, texels, texelStrides, flatDiffuse);
  if (opaqueTarget) {
    shader.Blend(SourceAlphaBlender<>(ForcedAlpha(true)), count, rows, target, targetStride);
  } else {
    shader.Blend(SourceAlphaBlender<TargetAlpha::kBlended>(), count, rows, target, targetStride);
  }
}

__attribute__((target("avx2"))) void ShadeSpanAvx2(const ShadingSetup& shading,
                                                   const std::uint32_t* const* texels,
                                                   const std::uint32_t* diffuse,
                                                   std::uint32_t flatDiffuse, int count,
                                                   std::uint32_t* target, bool opaqueTarget) {
  const __m256i forcedAlpha = ForcedAlpha(opaqueTarget);
  const int whole =
      CascadeGroups(shading, texels, diffuse, flatDiffuse, count,
                    [&](int first, const SpanLanes& lanes, int groups)
                        __attribute__((target("avx2"))) {
                          for (int group = 0; group < groups; ++group) {
                            BlendEight(lanes.lanes[group], target + first + 8 * group, forcedAlpha);
                          }
                        });
  if (whole == count) {
    return;
  }
  const std::uint32_t* rest[kStageCount];
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    rest[stage] = texels[stage] != nullptr ? texels[stage] + whole : nullptr;
  }
  GroupShader(shading, flatDiffuse, opaqueTarget)
      .BlendPart(rest, diffuse != nullptr ? diffuse + whole : nullptr, count - whole,
                 target + whole);
}

__attribute__((target("avx2"))) void BlendFadedTexelsAvx2(const std::uint32_t* texels,
                                                          std::uint32_t factor, int count,
                                                          std::uint32_t* target,
                                                          bool opaqueTarget) {
  SourceAlphaBlender<> blender(ForcedAlpha(opaqueTarget));
  blender.KeptInRegisters();
  const __m256i factorAlpha = _mm256_set1_epi32(static_cast<int>(factor >> 24));
  const __m256i colourBits = _mm256_set1_epi32(0x00FFFFFF);
  // The texel's colour with its alpha times the factor's, as the cascade's
  // alpha product gives it.
  auto faded = [&](__m256i texel) __attribute__((target("avx2"))) {
    const __m256i alpha = _mm256_mullo_epi16(_mm256_srli_epi32(texel, 24), factorAlpha);
    return _mm256_or_si256(_mm256_and_si256(texel, colourBits),
                           _mm256_slli_epi32(Div255Lanes(alpha), 24));
  };
  const int whole = count & ~7;
  for (int index = 0; index < whole; index += 8) {
    blender.Blend(faded(Load(texels + index)), target + index);
  }
  if (whole < count) {
    // The lanes past `count` read as clear sources, which keep their target.
    const __m256i s = faded(_mm256_maskload_epi32(reinterpret_cast<const int*>(texels + whole),
                                                  FirstLanes(count - whole)));
    blender.BlendBiased(s, Biased(s), TailGroup{target + whole, count - whole});
  }
}

namespace {

// Eight pixels' texels of one stage along its walk, row by row, as its
// sampler addresses them.
class AddressedTexels {
 public:
  __attribute__((target("avx2"))) void Start(const SamplerSetup& sampler,
                                             const AddressedWalk& walk) {
    sampler_ = &sampler;
    walk_ = walk;
    width_ = sampler.texels->width();
    wraps_ = sampler.addressU == D3DTADDRESS_WRAP;
    // Texels without alpha read as opaque.
    opaque_ = sampler.texels->opaque();
  }

  void PointAtRow(int y) {
    row_ = sampler_->texels->Row(AddressRow(walk_.row + walk_.stepY * y, *sampler_));
  }

  // The texels of `groups` groups of eight pixels from pixel x of the row
  // on. Most spans lie wholly inside the texture or, clamped, wholly past
  // one edge; only the others are read group by group.
  __attribute__((target("avx2"))) void Fill(int x, int groups, SpanLanes& lanes) const {
    const int column = FirstColumn(x);
    const int end = column + 8 * groups;
    if (column >= 0 && end <= width_) {
      for (int group = 0; group < groups; ++group) {
        lanes.lanes[group] = Load(row_ + column + 8 * group);
      }
    } else if (!wraps_ && (end <= 0 || column >= width_)) {
      FillLanes(lanes, _mm256_set1_epi32(static_cast<int>(row_[column < 0 ? 0 : width_ - 1])),
                groups);
    } else {
      for (int group = 0; group < groups; ++group) {
        lanes.lanes[group] = Group(x + 8 * group);
      }
    }
    if (opaque_) {
      for (int group = 0; group < groups; ++group) {
        lanes.lanes[group] = _mm256_or_si256(lanes.lanes[group], _mm256_set1_epi32(kAlphaBits));
      }
    }
  }

 private:
  static constexpr int kAlphaBits = static_cast<int>(0xFF000000u);

  // The column of pixel x, wrapped into the texture where it wraps.
  int FirstColumn(int x) const {
    const int column = walk_.column + x;
    return wraps_ ? AddressTexel(column, width_, D3DTADDRESS_WRAP) : column;
  }

  // One group of eight pixels from pixel x on, without the opaque alpha.
  __attribute__((target("avx2"))) __m256i Group(int x) const {
    const int column = FirstColumn(x);
    if (column >= 0 && column + 8 <= width_) {
      return Load(row_ + column);
    }
    if (!wraps_ && (column + 8 <= 0 || column >= width_)) {
      // Clamped wholly before or after the row: one texel repeated.
      return _mm256_set1_epi32(static_cast<int>(row_[column < 0 ? 0 : width_ - 1]));
    }
    alignas(32) int columns[8];
    for (int lane = 0; lane < 8; ++lane) {
      columns[lane] = AddressTexel(column + lane, width_, sampler_->addressU);
    }
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(row_),
                                  _mm256_load_si256(reinterpret_cast<const __m256i*>(columns)), 4);
  }

 private:
  const SamplerSetup* sampler_;
  AddressedWalk walk_;
  int width_;
  bool wraps_;
  bool opaque_;
  const std::uint32_t* row_;
};

// Blends `count` pixels' colours, whole groups of eight and then the last
// few through a padded group: only those pixels are read and written.
__attribute__((target("avx2"))) void BlendLanes(const SpanLanes& colours, int count,
                                                std::uint32_t* target, __m256i forcedAlpha) {
  const int whole = count / 8;
  for (int group = 0; group < whole; ++group) {
    BlendEight(colours.lanes[group], target + 8 * group, forcedAlpha);
  }
  const int rest = count - 8 * whole;
  if (rest == 0) {
    return;
  }
  alignas(32) std::uint32_t padded[8];
  std::uint32_t* part = target + 8 * whole;
  std::copy(part, part + rest, padded);
  BlendEight(colours.lanes[whole], padded, forcedAlpha);
  std::copy(padded, padded + rest, part);
}

}  // namespace

__attribute__((target("avx2"))) void ShadeAddressedRowsAvx2(const ShadingSetup& shading,
                                                            const AddressedWalk* walks,
                                                            std::uint32_t flatDiffuse, int count,
                                                            int rows, std::uint32_t* target,
                                                            std::ptrdiff_t targetStride,
                                                            bool opaqueTarget) {
  SpanCascade cascade(shading);
  AddressedTexels texels[kStageCount];
  bool reads[kStageCount];
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    reads[stage] = shading.stages[stage].readsTexture;
    if (reads[stage]) {
      texels[stage].Start(shading.stages[stage].sampler, walks[stage]);
    }
  }
  SpanLanes diffuse;
  FillLanes(diffuse, _mm256_set1_epi32(static_cast<int>(flatDiffuse)),
            std::min((count + 7) / 8, kCascadeGroups));
  const __m256i forcedAlpha = ForcedAlpha(opaqueTarget);
  for (int y = 0; y < rows; ++y, target += targetStride) {
    for (int stage = 0; stage < shading.stageCount; ++stage) {
      if (reads[stage]) {
        texels[stage].PointAtRow(y);
      }
    }
    for (int first = 0; first < count; first += 8 * kCascadeGroups) {
      const int pixels = std::min(count - first, 8 * kCascadeGroups);
      const int groups = (pixels + 7) / 8;
      auto fill = [&](int stage, SpanLanes& lanes) __attribute__((target("avx2"))) {
        if (!reads[stage]) {
          return false;
        }
        texels[stage].Fill(first, groups, lanes);
        return true;
      };
      BlendLanes(cascade.Run(groups, diffuse, fill), pixels, target + first, forcedAlpha);
    }
  }
}

namespace {

// Eight pixels' horizontal sums, low and high unpacked halves: texels
// offset by −128 into signed bytes times the weights 256 − fx and fx,
// which is the sum less 32768 and fits 16 signed bits.
__attribute__((target("avx2"))) void FilterRowGroup(const std::uint32_t* left,
                                                    const std::uint32_t* right, int fractionX,
                                                    __m256i weights, std::int16_t* sums) {
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i l = _mm256_xor_si256(Load(left), bias);
  auto* out = reinterpret_cast<__m256i*>(sums);
  if (fractionX == 0) {
    // The left texel alone, times 256.
    _mm256_storeu_si256(out, _mm256_unpacklo_epi8(_mm256_setzero_si256(), l));
    _mm256_storeu_si256(out + 1, _mm256_unpackhi_epi8(_mm256_setzero_si256(), l));
    return;
  }
  const __m256i r = _mm256_xor_si256(Load(right), bias);
  _mm256_storeu_si256(out, _mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(l, r)));
  _mm256_storeu_si256(out + 1, _mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(l, r)));
}

// The filtered texels of eight pixels from two rows' sums (offset by
// −32768): (top × (256 − fy) + bottom × fy + 32768) >> 16, with the offsets
// taken out as 2^23.
__attribute__((target("avx2"))) __m256i FilterColumnHalf(__m256i top, __m256i bottom,
                                                         __m256i weights) {
  const __m256i rounding = _mm256_set1_epi32((1 << 23) + (1 << 15));
  const __m256i first = _mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), weights);
  const __m256i second = _mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), weights);
  return _mm256_packus_epi32(_mm256_srli_epi32(_mm256_add_epi32(first, rounding), 16),
                             _mm256_srli_epi32(_mm256_add_epi32(second, rounding), 16));
}

}  // namespace

__attribute__((target("avx2"))) void FilterRowAvx2(const std::uint32_t* left,
                                                   const std::uint32_t* right, int fractionX,
                                                   int count, std::int16_t* sums) {
  constexpr int kSumsPerGroup = 8 * kFilterSumsPerPixel;
  const __m256i weights = _mm256_set1_epi16(static_cast<short>((fractionX << 8) | (256 - fractionX)));
  int index = 0;
  for (; index + 8 <= count; index += 8, sums += kSumsPerGroup) {
    FilterRowGroup(left + index, right + index, fractionX, weights, sums);
  }
  if (index < count) {
    std::uint32_t paddedLeft[8] = {};
    std::uint32_t paddedRight[8] = {};
    std::copy(left + index, left + count, paddedLeft);
    std::copy(right + index, right + count, paddedRight);
    FilterRowGroup(paddedLeft, paddedRight, fractionX, weights, sums);
  }
}

__attribute__((target("avx2"))) void FilterColumnsAvx2(const std::int16_t* top,
                                                       const std::int16_t* bottom, int fractionY,
                                                       int count, std::uint32_t* out) {
  const auto* above = reinterpret_cast<const __m256i*>(top);
  const auto* below = reinterpret_cast<const __m256i*>(bottom);
  const int groups = (count + 7) / 8;
  if (fractionY == 0) {
    // (sum + 128) >> 8 of the top row alone.
    const __m256i rounding = _mm256_set1_epi16(static_cast<short>(0x8080));
    for (int group = 0; group < groups; ++group, above += 2, out += 8) {
      const __m256i low = _mm256_srli_epi16(_mm256_add_epi16(_mm256_loadu_si256(above), rounding), 8);
      const __m256i high =
          _mm256_srli_epi16(_mm256_add_epi16(_mm256_loadu_si256(above + 1), rounding), 8);
      Store(out, _mm256_packus_epi16(low, high));
    }
    return;
  }
  const __m256i weights = _mm256_set1_epi32((fractionY << 16) | (256 - fractionY));
  for (int group = 0; group < groups; ++group, above += 2, below += 2, out += 8) {
    const __m256i low =
        FilterColumnHalf(_mm256_loadu_si256(above), _mm256_loadu_si256(below), weights);
    const __m256i high =
        FilterColumnHalf(_mm256_loadu_si256(above + 1), _mm256_loadu_si256(below + 1), weights);
    Store(out, _mm256_packus_epi16(low, high));
  }
}

namespace {

// Which of a rectangle's fractions are not 0: across (and maybe down),
// down only, or neither (each pixel one texel).
enum class FilterKind { kAcross, kDown, kNone };

// What a group of eight pixels keeps of one texel row for the next pixel
// row. Filtered across: the horizontal sums (as FilterRowGroup) in two
// registers, plus 128 (filtered down, the 128s add up to the rounding's
// 32768). Otherwise: the texels less 128 in `low`.
struct GroupSums {
  __m256i low, high;
};

__attribute__((target("avx2"))) GroupSums RoundedRowSums(__m256i left, __m256i right,
                                                         __m256i weights) {
  const __m256i rounding = _mm256_set1_epi16(128);
  const __m256i l = Biased(left);
  const __m256i r = Biased(right);
  return GroupSums{
      _mm256_add_epi16(_mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(l, r)), rounding),
      _mm256_add_epi16(_mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(l, r)), rounding)};
}

// Filtered texels less 128 (the offset the blend wants) of eight pixels'
// channels from two rows' rounded sums: the sums' −32768 each comes to
// −2^23, which an arithmetic shift turns into the −128.
__attribute__((target("avx2"))) __m256i BiasedColumnHalf(__m256i top, __m256i bottom,
                                                         __m256i weights) {
  const __m256i first = _mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), weights);
  const __m256i second = _mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), weights);
  return _mm256_packs_epi32(_mm256_srai_epi32(first, 16), _mm256_srai_epi32(second, 16));
}

// Filtered texels less 128 of eight pixels filtered down only, from two
// rows' texels less 128, by one byte multiply-add of each channel pair:
// (t × (256 − f) + b × f + 128) >> 8 is the filter's (256 t × (256 − f) +
// 256 b × f + 32768) >> 16, and offset by −128 the sum still fits 16
// signed bits. `weights` holds each row's weight, the upper's in the low
// byte; neither may be 256.
__attribute__((target("avx2"))) __m256i BiasedDownFiltered(__m256i upper, __m256i lower,
                                                           __m256i weights) {
  const __m256i rounding = _mm256_set1_epi16(128);
  const __m256i low = _mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(upper, lower));
  const __m256i high = _mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(upper, lower));
  return _mm256_packs_epi16(_mm256_srai_epi16(_mm256_add_epi16(low, rounding), 8),
                            _mm256_srai_epi16(_mm256_add_epi16(high, rounding), 8));
}

// One group of a filtered row: its new texel row's sums replace the kept
// ones, the two make the filtered texels, which are blended into `target`.
// Without a horizontal fraction the right texels are never read; texels of
// an opaque texture read as alpha 255.
template <FilterKind kKind, bool kOpaqueTexels>
class FilteredGroupBlender {
 public:
  __attribute__((target("avx2"))) FilteredGroupBlender(const FilteredRows& rows, bool opaqueTarget)
      : rightStep_(rows.rightStep),
        rowWeights_(_mm256_set1_epi16(
            static_cast<short>((rows.fractionX << 8) | (256 - rows.fractionX)))),
        // The kept sums are the upper row's unless the rows run upwards.
        columnWeights_(_mm256_set1_epi32(rows.bottomFirst
                                             ? ((256 - rows.fractionY) << 16) | rows.fractionY
                                             : (rows.fractionY << 16) | (256 - rows.fractionY))),
        downWeights_(_mm256_set1_epi16(static_cast<short>(
            rows.bottomFirst ? ((256 - rows.fractionY) << 8) | rows.fractionY
                             : (rows.fractionY << 8) | (256 - rows.fractionY)))),
        blender_(ForcedAlpha(opaqueTarget)) {
    blender_.KeptInRegisters();
  }

  __attribute__((target("avx2"))) GroupSums Sums(const std::uint32_t* left) const {
    const __m256i l = Load(left);
    return RowOf(l, kKind == FilterKind::kAcross ? Load(left + rightStep_) : l);
  }

  // The sums of a group of ascending texels one of which lies beyond the
  // texture's edge (as BlendFilteredEdgeGroupAvx2 gives them): in its place
  // the texel `edgeOffset` texels from `texels`.
  template <TextureEdge kEdge>
  __attribute__((target("avx2"))) GroupSums EdgeSums(const std::uint32_t* texels,
                                                     int edgeOffset) const {
    const __m256i inside = Load(texels);
    const __m256i edge = _mm256_set1_epi32(static_cast<int>(texels[edgeOffset]));
    if (kEdge == TextureEdge::kRight) {
      // The right texels are the left ones one on, the last the edge's.
      const __m256i right = _mm256_blend_epi32(
          _mm256_permutevar8x32_epi32(inside, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7)), edge,
          0x80);
      return RowOf(inside, right);
    }
    // The left texels are the right ones one back, the first the edge's.
    const __m256i left = _mm256_blend_epi32(
        _mm256_permutevar8x32_epi32(inside, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6)), edge, 0x01);
    return RowOf(left, inside);
  }

  // The filtered texels (less 128) of the pixel row between the kept texel
  // row and the `next`, whose sums then replace the kept ones.
  __attribute__((target("avx2"))) __m256i Filter(const GroupSums& next, GroupSums& kept) const {
    const __m256i filtered = Filtered(kept, next);
    kept = next;
    if (!kOpaqueTexels) {
      return filtered;
    }
    // Alpha 255 is 127 less 128, the most a signed byte holds.
    return _mm256_max_epi8(filtered, _mm256_set1_epi32(0x7F808080));
  }

  template <class Group>
  __attribute__((target("avx2"))) void Blend(__m256i filtered, const Group& target) const {
    blender_.BlendBiased(Biased(filtered), filtered, target);
  }

  // The sums of the first pixels of a group, the lanes `lanes` sets; the
  // others read no texel.
  __attribute__((target("avx2"))) GroupSums PartialSums(const std::uint32_t* left,
                                                        __m256i lanes) const {
    const __m256i l = _mm256_maskload_epi32(reinterpret_cast<const int*>(left), lanes);
    const __m256i r =
        kKind == FilterKind::kAcross
            ? _mm256_maskload_epi32(reinterpret_cast<const int*>(left + rightStep_), lanes)
            : l;
    return RowOf(l, r);
  }

  // Blends a group into the rows (at least one) down all of them, texel
  // row r's sums given by `rowSums(r)`. Each pixel row is filtered two rows
  // before it is blended: the filter and the blend do not depend on each
  // other, and with a row more between them the processor overlaps them
  // further.
  template <class RowSums>
  __attribute__((target("avx2"))) void BlendDown(const RowSums& rowSums, int rowCount,
                                                 std::uint32_t* target,
                                                 std::ptrdiff_t targetStride) const {
    GroupSums kept = rowSums(0);
    __m256i filtered = Filter(rowSums(1), kept);
    if (rowCount == 1) {
      Blend(filtered, WholeGroup{target});
      return;
    }
    __m256i following = Filter(rowSums(2), kept);
    for (int row = 2; row < rowCount; ++row, target += targetStride) {
      const __m256i next = Filter(rowSums(row + 1), kept);
      Blend(filtered, WholeGroup{target});
      filtered = following;
      following = next;
    }
    Blend(filtered, WholeGroup{target});
    Blend(following, WholeGroup{target + targetStride});
  }

 private:
  __attribute__((target("avx2"))) GroupSums RowOf(__m256i left, __m256i right) const {
    if (kKind == FilterKind::kAcross) {
      return RoundedRowSums(left, right, rowWeights_);
    }
    const __m256i texels = Biased(left);
    return GroupSums{texels, texels};
  }

  __attribute__((target("avx2"))) __m256i Filtered(const GroupSums& upper,
                                                   const GroupSums& lower) const {
    if (kKind == FilterKind::kNone) {
      return upper.low;
    }
    if (kKind == FilterKind::kDown) {
      return BiasedDownFiltered(upper.low, lower.low, downWeights_);
    }
    return _mm256_packs_epi16(BiasedColumnHalf(upper.low, lower.low, columnWeights_),
                              BiasedColumnHalf(upper.high, lower.high, columnWeights_));
  }

  int rightStep_;
  __m256i rowWeights_, columnWeights_, downWeights_;
  SourceAlphaBlender<> blender_;
};

template <FilterKind kKind, bool kOpaqueTexels>
__attribute__((target("avx2"))) void BlendFilteredGroups(const FilteredRows& rows, int count,
                                                         int rowCount, std::uint32_t* target,
                                                         std::ptrdiff_t targetStride,
                                                         bool opaqueTarget) {
  const FilteredGroupBlender<kKind, kOpaqueTexels> blender(rows, opaqueTarget);
  // A local copy: the compiler cannot tell the target's stores from it.
  const std::uint32_t* const* const left = rows.left;
  const int whole = count & ~7;
  const int rest = count - whole;
  // Group by group down all the rows: each texel row's sums stay in
  // registers for the next pixel row.
  for (int index = 0; index < whole; index += 8) {
    blender.BlendDown(
        [&](int row) __attribute__((target("avx2"))) { return blender.Sums(left[row] + index); },
        rowCount, target + index, targetStride);
  }
  if (rest > 0) {
    // The last few pixels of each row through the first lanes of a group:
    // lanes are independent, and the others touch no memory.
    const __m256i lanes = FirstLanes(rest);
    GroupSums kept = blender.PartialSums(left[0] + whole, lanes);
    std::uint32_t* pixels = target + whole;
    for (int row = 0; row < rowCount; ++row, pixels += targetStride) {
      const __m256i filtered = blender.Filter(blender.PartialSums(left[row + 1] + whole, lanes), kept);
      blender.Blend(filtered, PartialGroup{pixels, lanes});
    }
  }
}

template <FilterKind kKind, bool kOpaqueTexels, TextureEdge kEdge>
__attribute__((target("avx2"))) void BlendFilteredEdgeGroup(const FilteredRows& rows,
                                                            int edgeOffset, int rowCount,
                                                            std::uint32_t* target,
                                                            std::ptrdiff_t targetStride,
                                                            bool opaqueTarget) {
  const FilteredGroupBlender<kKind, kOpaqueTexels> blender(rows, opaqueTarget);
  const std::uint32_t* const* const texels = rows.left;
  blender.BlendDown(
      [&](int row) __attribute__((target("avx2"))) {
        return blender.template EdgeSums<kEdge>(texels[row], edgeOffset);
      },
      rowCount, target, targetStride);
}

FilterKind KindOf(const FilteredRows& rows) {
  return rows.fractionX != 0   ? FilterKind::kAcross
         : rows.fractionY != 0 ? FilterKind::kDown
                               : FilterKind::kNone;
}

template <FilterKind kKind>
auto GroupsFor(const FilteredRows& rows) {
  return rows.opaqueTexels ? BlendFilteredGroups<kKind, true> : BlendFilteredGroups<kKind, false>;
}

template <FilterKind kKind, TextureEdge kEdge>
auto EdgeGroupFor(const FilteredRows& rows) {
  return rows.opaqueTexels ? BlendFilteredEdgeGroup<kKind, true, kEdge>
                           : BlendFilteredEdgeGroup<kKind, false, kEdge>;
}

}  // namespace

__attribute__((target("avx2"))) void BlendFilteredRowsAvx2(const FilteredRows& rows, int count,
                                                           int rowCount, std::uint32_t* target,
                                                           std::ptrdiff_t targetStride,
                                                           bool opaqueTarget) {
  if (rowCount <= 0) {
    return;
  }
  const auto draw = KindOf(rows) == FilterKind::kAcross ? GroupsFor<FilterKind::kAcross>(rows)
                    : KindOf(rows) == FilterKind::kDown ? GroupsFor<FilterKind::kDown>(rows)
                                                        : GroupsFor<FilterKind::kNone>(rows);
  draw(rows, count, rowCount, target, targetStride, opaqueTarget);
}

namespace {

template <TextureEdge kEdge>
__attribute__((target("avx2"))) void BlendFilteredEdgeGroupAt(const FilteredRows& rows,
                                                              int edgeOffset, int rowCount,
                                                              std::uint32_t* target,
                                                              std::ptrdiff_t targetStride,
                                                              bool opaqueTarget) {
  const auto draw = KindOf(rows) == FilterKind::kAcross
                        ? EdgeGroupFor<FilterKind::kAcross, kEdge>(rows)
                    : KindOf(rows) == FilterKind::kDown ? EdgeGroupFor<FilterKind::kDown, kEdge>(rows)
                                                        : EdgeGroupFor<FilterKind::kNone, kEdge>(rows);
  draw(rows, edgeOffset, rowCount, target, targetStride, opaqueTarget);
}

}  // namespace

void BlendFilteredEdgeGroupAvx2(const FilteredRows& rows, TextureEdge edge, int edgeOffset,
                                int rowCount, std::uint32_t* target, std::ptrdiff_t targetStride,
                                bool opaqueTarget) {
  if (rowCount <= 0) {
    return;
  }
  const auto draw = edge == TextureEdge::kRight ? BlendFilteredEdgeGroupAt<TextureEdge::kRight>
                                                : BlendFilteredEdgeGroupAt<TextureEdge::kLeft>;
  draw(rows, edgeOffset, rowCount, target, targetStride, opaqueTarget);
}

}  // namespace platform::d3d
