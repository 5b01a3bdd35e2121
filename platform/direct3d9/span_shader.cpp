// Span shading with SSE2. Channel products are rounded as Div255 rounds:
// (x + 127) / 255 equals (t + (t >> 8)) >> 8, which is (t × 257) >> 16, with
// t = x + 128, for every sum of products up to 255 × 255.
#include "platform/direct3d9/span_shader.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/direct3d9/render_target.h"
#include "platform/direct3d9/span_avx2.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {
namespace {

// Turns spans of texels and diffuse colours into blended target pixels. ChooseSpans inspects the
// setup and returns flags, which a SpanShader copies from `shading.spans` when it is constructed,
// so they must be filled in before that. Shade tries the faded-texel pass, then the joined AVX2
// pass, and otherwise runs Combine for the sources and Blend for the target. Where an AVX2
// function returns a count, the work goes on from that pixel, and the SSE2 loops here pad a
// remainder of fewer than four pixels to a full group. Blends of kind kOther go pixel by pixel.
constexpr int kLanes = 4;

// Unaligned, because spans begin at whatever pixel the caller's pointer names.
__m128i Load(const std::uint32_t* pixels) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
}
void Store(std::uint32_t* pixels, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), value);
}

// Div255 of 16-bit products.
__m128i Div255Lanes(__m128i products) {
  // The largest sum, 255 × 255 = 65025, becomes 65153 with the 128 added and still fits an
  // unsigned 16-bit lane; a larger sum could wrap. For 128 × 128 = 16384, 16512 × 257 >> 16 gives
  // 64, as (16384 + 127) / 255 does.
  return _mm_mulhi_epu16(_mm_add_epi16(products, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Scale8 of each channel pair.
__m128i Modulate(__m128i a, __m128i b) {
  const __m128i zero = _mm_setzero_si128();
  // Bytes are widened to 16 bits with zeros so that a product of two channels fits its lane. The
  // low half holds two pixels and the high half the other two, and the pack puts them back in
  // order.
  const __m128i low = Div255Lanes(
      _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
  const __m128i high = Div255Lanes(
      _mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
  return _mm_packus_epi16(low, high);
}

// Doubles the alpha byte twice: 0x80 becomes 0x8080, then 0x80808080.
__m128i ReplicateAlpha(__m128i pixels) {
  const __m128i alpha = _mm_srli_epi32(pixels, 24);
  const __m128i twice = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
  return _mm_or_si128(twice, _mm_slli_epi32(twice, 16));
}

// What a stage's arguments can name, four pixels each. `diffuse` and `factor` hold for the whole
// cascade, while CombineLanes replaces `texture` before each stage and `current` after it.
struct StageValues {
  __m128i diffuse, current, texture, factor;
};

__m128i Argument(DWORD argument, const StageValues& values) {
  __m128i value;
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
      // An unsupported selector reads as zero in all four channels, as in SelectArgument of the
      // per-pixel combiner; the modifiers below still apply to it.
      value = _mm_setzero_si128();
  }
  if ((argument & D3DTA_ALPHAREPLICATE) != 0) {
    value = ReplicateAlpha(value);
  }
  if ((argument & D3DTA_COMPLEMENT) != 0) {
    // Flipping all the bits of a byte gives 255 − c, so 200 becomes 55; alpha is complemented too.
    value = _mm_xor_si128(value, _mm_set1_epi32(-1));
  }
  return value;
}

// Div255(a × t + b × (255 − t)) of each channel, t the texture's alpha.
__m128i BlendByTextureAlpha(__m128i a, __m128i b, __m128i texture) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = ReplicateAlpha(texture);
  // The complement of each alpha byte is 255 − t, so the two weights add up to 255 and the sum
  // below stays within the range Div255Lanes accepts. With a = 200, b = 100 and t = 64, 12800 +
  // 19100 = 31900 gives 125.
  const __m128i inverse = _mm_xor_si128(alpha, _mm_set1_epi32(-1));
  auto half = [&](auto unpack) {
    return Div255Lanes(_mm_add_epi16(_mm_mullo_epi16(unpack(a, zero), unpack(alpha, zero)),
                                     _mm_mullo_epi16(unpack(b, zero), unpack(inverse, zero))));
  };
  return _mm_packus_epi16(half([](__m128i x, __m128i y) { return _mm_unpacklo_epi8(x, y); }),
                          half([](__m128i x, __m128i y) { return _mm_unpackhi_epi8(x, y); }));
}

// Applies the operation to all four channels, alpha included; CombineLanes then keeps only the
// bytes it wants. The cases must agree with Operate in the per-pixel combiner, since both must
// give the same pixels.
__m128i Operate(DWORD operation, DWORD arg1, DWORD arg2, const StageValues& values) {
  switch (operation) {
    case D3DTOP_SELECTARG1:
      return Argument(arg1, values);
    case D3DTOP_SELECTARG2:
      return Argument(arg2, values);
    case D3DTOP_MODULATE:
      return Modulate(Argument(arg1, values), Argument(arg2, values));
    case D3DTOP_ADD:
      return _mm_adds_epu8(Argument(arg1, values), Argument(arg2, values));
    case D3DTOP_BLENDTEXTUREALPHA:
      return BlendByTextureAlpha(Argument(arg1, values), Argument(arg2, values), values.texture);
    default:
      // Disabled, bump and unsupported operations leave the current colour as it is.
      return values.current;
  }
}

// Chooses bit by bit, so a mask may cover whole pixels, as in the blends, or just the alpha byte,
// as in CombineLanes.
__m128i Select(__m128i mask, __m128i whereSet, __m128i whereClear) {
  return _mm_or_si128(_mm_and_si128(mask, whereSet), _mm_andnot_si128(mask, whereClear));
}

__m128i CombineLanes(const ShadingSetup& shading, __m128i diffuse, const __m128i* texels) {
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // The current colour starts as the diffuse colour, so with no stages the diffuse colour is the
  // result. The zero texture is replaced before the first stage reads it.
  StageValues values{diffuse, diffuse, _mm_setzero_si128(),
                     _mm_set1_epi32(static_cast<int>(shading.textureFactor.ToArgb()))};
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const StageSetup& setup = shading.stages[stage];
    values.texture = texels[stage];
    // Colour and alpha are both worked out from the colour the stage received; `current` may
    // change only after both, or the alpha operation would read this stage's own result.
    const __m128i color = Operate(setup.colorOp, setup.colorArg1, setup.colorArg2, values);
    const __m128i alpha = setup.alphaOp == D3DTOP_DISABLE
                              ? values.current
                              : Operate(setup.alphaOp, setup.alphaArg1, setup.alphaArg2, values);
    // The top byte of each pixel comes from the alpha operation and the other three from the
    // colour operation.
    values.current = Select(alphaMask, alpha, color);
  }
  return values.current;
}

// Whether the source is the first stage's texel as it is.
bool SourceIsTexture(const ShadingSetup& shading) {
  if (shading.stageCount != 1) {
    return false;
  }
  const StageSetup& stage = shading.stages[0];
  // The arguments are compared whole, without masking, so a texture argument with a complement or
  // alpha-replicate modifier does not count as the plain texel.
  return stage.colorOp == D3DTOP_SELECTARG1 && stage.colorArg1 == D3DTA_TEXTURE &&
         stage.alphaOp == D3DTOP_SELECTARG1 && stage.alphaArg1 == D3DTA_TEXTURE;
}

// Whether an argument is the stage's texel as it is.
bool IsTexel(DWORD operation, DWORD arg1, DWORD arg2) {
  return (operation == D3DTOP_SELECTARG1 && arg1 == D3DTA_TEXTURE) ||
         (operation == D3DTOP_SELECTARG2 && arg2 == D3DTA_TEXTURE);
}

// The stage whose texel is the source as it is (the last, selecting its
// texel for colour and alpha: what the stages before it did is
// overwritten), or −1.
int SourceStage(const ShadingSetup& shading) {
  if (shading.stageCount == 0) {
    return -1;
  }
  const int last = shading.stageCount - 1;
  const StageSetup& stage = shading.stages[last];
  // A bump stage is left out because its texel only offsets the next stage's coordinates and is
  // not a colour.
  return stage.readsTexture && !stage.bump &&
                 IsTexel(stage.colorOp, stage.colorArg1, stage.colorArg2) &&
                 IsTexel(stage.alphaOp, stage.alphaArg1, stage.alphaArg2)
             ? last
             : -1;
}

// Whether the one stage selects its texel for colour and modulates the
// texel's alpha by the texture factor's (a sprite faded by the factor).
bool FadesTexel(const ShadingSetup& shading) {
  if (shading.stageCount != 1) {
    return false;
  }
  const StageSetup& stage = shading.stages[0];
  // Modulation is symmetric, so the texel and the factor may come in either order.
  const bool alphaByFactor =
      (stage.alphaArg1 == D3DTA_TEXTURE && stage.alphaArg2 == D3DTA_TFACTOR) ||
      (stage.alphaArg1 == D3DTA_TFACTOR && stage.alphaArg2 == D3DTA_TEXTURE);
  return stage.readsTexture && !stage.bump &&
         IsTexel(stage.colorOp, stage.colorArg1, stage.colorArg2) &&
         stage.alphaOp == D3DTOP_MODULATE && alphaByFactor;
}

bool ReadsNoTexture(const ShadingSetup& shading) {
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    if (shading.stages[stage].readsTexture) {
      return false;
    }
  }
  // Also true with no stages at all, when the source is the diffuse colour.
  return true;
}

using BlendKind = SpanShader::BlendKind;

BlendKind KindOf(const BlendSetup& blend) {
  // Source × 1 + target × 0 is the source itself, so this pair needs no read of the target, just
  // as with blending switched off.
  if (!blend.enabled || (blend.source == D3DBLEND_ONE && blend.dest == D3DBLEND_ZERO)) {
    return BlendKind::kCopy;
  }
  if (blend.source == D3DBLEND_SRCALPHA && blend.dest == D3DBLEND_INVSRCALPHA) {
    return BlendKind::kSourceAlpha;
  }
  if (blend.source == D3DBLEND_ONE && blend.dest == D3DBLEND_ONE) {
    return BlendKind::kAdd;
  }
  // Pairs of factors with no lane loop; Blend sends them through BlendPixels.
  return BlendKind::kOther;
}

// s × a + t × (255 − a) on the channels of two pixels in 16-bit lanes, a
// the source's alpha.
__m128i BlendSourceAlphaWide(__m128i source, __m128i target) {
  // Copies lane 3 of each pixel, its alpha, over the pixel's four lanes. The alpha channel is
  // therefore weighted like the colours: source alpha 128 over target alpha 255 gives (16384 +
  // 32385) / 255, rounded to 191.
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
  const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
  return Div255Lanes(_mm_add_epi16(_mm_mullo_epi16(source, alpha), _mm_mullo_epi16(target, inverse)));
}

__m128i BlendSourceAlpha(__m128i source, __m128i target) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low =
      BlendSourceAlphaWide(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(target, zero));
  const __m128i high =
      BlendSourceAlphaWide(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(target, zero));
  return _mm_packus_epi16(low, high);
}

// The target as the blend reads it: an opaque target's alpha is 255.
__m128i TargetAlphaForced(__m128i target, bool opaqueTarget) {
  return _mm_or_si128(target, _mm_set1_epi32(opaqueTarget ? static_cast<int>(0xFF000000u) : 0));
}

// Blend four source pixels into the target by source alpha or by adding;
// pixels the blend would leave as they are are not written, as
// `WriteShadedPixel` leaves them.
void BlendSourceAlphaLanes(__m128i source, std::uint32_t* target, bool opaqueTarget) {
  const __m128i alpha = _mm_srli_epi32(source, 24);
  // Marks the pixels with alpha 0. If all four are, the target is neither read nor written.
  const __m128i clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
  if (_mm_movemask_epi8(clear) == 0xFFFF) {
    return;
  }
  // With alpha 255 the target's weight is 0, so the source is stored without reading the target.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) {
    Store(target, source);
    return;
  }
  const __m128i old = Load(target);
  // The `clear` pixels take their old bits rather than the blend's result, because for an opaque
  // target that result would carry the forced alpha 255 and change the stored byte.
  Store(target, Select(clear, old, BlendSourceAlpha(source, TargetAlphaForced(old, opaqueTarget))));
}

void AddLanes(__m128i source, std::uint32_t* target, bool opaqueTarget) {
  const __m128i old = Load(target);
  // A source counts as nothing only when all four channels are 0. Its sum would equal the target
  // but for the forced alpha, so the old bits are kept.
  const __m128i nothing = _mm_cmpeq_epi32(source, _mm_setzero_si128());
  Store(target, Select(nothing, old, _mm_adds_epu8(source, TargetAlphaForced(old, opaqueTarget))));
}

void BlendPixels(const BlendSetup& blend, const std::uint32_t* source, int first, int count,
                 std::uint32_t* target, bool opaqueTarget) {
  for (int index = first; index < count; ++index) {
    const Rgba color = Rgba::FromArgb(source[index]);
    if (BlendKeepsTarget(blend, color)) {
      continue;
    }
    // The blend reads an opaque target's alpha as 255, whatever byte is stored there; a pixel
    // skipped above keeps that byte.
    Rgba old = Rgba::FromArgb(target[index]);
    if (opaqueTarget) {
      old.a = 255;
    }
    target[index] = BlendPixel(blend, color, old).ToArgb();
  }
}

// The cascade's result for the span's pixels from `first` on.
void CombineSpan(const ShadingSetup& shading, const SpanInputs& inputs, int first, int count,
                 std::uint32_t* source) {
  const __m128i flatDiffuse = _mm_set1_epi32(static_cast<int>(inputs.flatDiffuse));
  int index = first;
  for (; index + kLanes <= count; index += kLanes) {
    // Only the first `stageCount` entries are set, and CombineLanes reads no others.
    __m128i texels[kStageCount];
    for (int stage = 0; stage < shading.stageCount; ++stage) {
      texels[stage] = inputs.texels[stage] != nullptr ? Load(inputs.texels[stage] + index)
                                                      : _mm_setzero_si128();
    }
    const __m128i diffuse = inputs.diffuse != nullptr ? Load(inputs.diffuse + index) : flatDiffuse;
    Store(source + index, CombineLanes(shading, diffuse, texels));
  }
  // Also taken when an earlier pass had already done the whole span, with `first` equal to
  // `count`.
  if (index == count) {
    return;
  }
  // The last few pixels through the same lanes, padded: lanes are
  // independent, so the padding changes nothing.
  const int rest = count - index;
  // One row of four pixels for each stage's texels, then one for the diffuse colour and one for
  // the result. The inputs are copied here because a full load at `index` would read past `count`:
  // with a count of 10, the loop stops at 8 and 2 pixels are padded.
  std::uint32_t padded[kStageCount + 2][kLanes] = {};
  __m128i texels[kStageCount];
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    if (inputs.texels[stage] != nullptr) {
      std::copy(inputs.texels[stage] + index, inputs.texels[stage] + count, padded[stage]);
    }
    texels[stage] = Load(padded[stage]);
  }
  std::uint32_t* diffuse = padded[kStageCount];
  if (inputs.diffuse != nullptr) {
    std::copy(inputs.diffuse + index, inputs.diffuse + count, diffuse);
  } else {
    std::fill(diffuse, diffuse + kLanes, inputs.flatDiffuse);
  }
  std::uint32_t* combined = padded[kStageCount + 1];
  Store(combined, CombineLanes(shading, Load(diffuse), texels));
  // Only the `rest` real pixels are copied out, so nothing past `count` in `source` is written.
  std::copy(combined, combined + rest, source + index);
}

}  // namespace

// Reads the stages and the blend, so it must run after both are set up; its result belongs in
// `shading.spans`, where the SpanShader constructor looks for it.
SpanChoices ChooseSpans(const ShadingSetup& shading) {
  SpanChoices choices;
  choices.blend = KindOf(shading.blend);
  choices.sourceIsTexture = SourceIsTexture(shading);
  choices.sourceStage = SourceStage(shading);
  choices.readsNoTexture = ReadsNoTexture(shading);
  choices.avx2 = HasAvx2();
  choices.combinesWithAvx2 = choices.avx2 && CombinesWithAvx2(shading);
  // Requires AVX2 and a blend by source alpha up front, because Shade calls the AVX2 function on
  // this flag without testing either again.
  choices.fadesTexel =
      choices.avx2 && choices.blend == BlendKind::kSourceAlpha && FadesTexel(shading);
  return choices;
}

// Keeps a reference to the setup, which must outlive the shader. The choices are copied, so
// changing the setup's stages or blend afterwards would leave them out of step.
SpanShader::SpanShader(const ShadingSetup& shading, bool opaqueTarget)
    : shading_(shading),
      opaqueTarget_(opaqueTarget),
      blendKind_(shading.spans.blend),
      sourceIsTexture_(shading.spans.sourceIsTexture),
      sourceStage_(shading.spans.sourceStage),
      readsNoTexture_(shading.spans.readsNoTexture),
      avx2_(shading.spans.avx2),
      combinesWithAvx2_(shading.spans.combinesWithAvx2),
      fadesTexel_(shading.spans.fadesTexel) {}

void SpanShader::Shade(const SpanInputs& inputs, int count, std::uint32_t* target) const {
  // This choice is made only for a single stage, so the texel is in `texels[0]`.
  if (fadesTexel_ && inputs.texels[0] != nullptr) {
    BlendFadedTexelsAvx2(inputs.texels[0], shading_.textureFactor.ToArgb(), count, target,
                         opaqueTarget_);
    return;
  }
  if (ShadesAndBlendsAtOnce(inputs)) {
    ShadeSpanAvx2(shading_, inputs.texels, inputs.diffuse, inputs.flatDiffuse, count, target,
                  opaqueTarget_);
    return;
  }
  // Holds at most kSpanChunk sources, hence the limit on `count`. It stays unused when Combine
  // returns a stage's own texels.
  std::uint32_t source[kSpanChunk];
  Blend(Combine(inputs, count, source), count, target);
}

bool SpanShader::ShadesAndBlendsAtOnce(const SpanInputs& inputs) const {
  // A source that is a texel as it is, or one colour, costs less on its own.
  return combinesWithAvx2_ && blendKind_ == BlendKind::kSourceAlpha &&
         !(sourceStage_ >= 0 && inputs.texels[sourceStage_] != nullptr) &&
         !(readsNoTexture_ && inputs.diffuse == nullptr);
}

const std::uint32_t* SpanShader::Combine(const SpanInputs& inputs, int count,
                                         std::uint32_t* storage) const {
  // Returns the caller's texels without copying, so the result lives only as long as they do and
  // `storage` is left untouched.
  if (sourceStage_ >= 0 && inputs.texels[sourceStage_] != nullptr) {
    return inputs.texels[sourceStage_];
  }
  if (readsNoTexture_ && inputs.diffuse == nullptr) {
    // Every pixel has the same source (a tint, a fade): shade it once.
    const Rgba texels[kStageCount]{};
    std::fill(storage, storage + count,
              CombineStages(shading_, Rgba::FromArgb(inputs.flatDiffuse), texels).ToArgb());
    return storage;
  }
  // The number of pixels done from the start of the span; CombineSpan finishes from there, or does
  // the whole span when it is 0.
  const int done = combinesWithAvx2_ ? CombineStagesAvx2(shading_, inputs.texels, inputs.diffuse,
                                                         inputs.flatDiffuse, count, storage)
                                     : 0;
  CombineSpan(shading_, inputs, done, count, storage);
  return storage;
}

void SpanShader::BlendColourRows(std::uint32_t flatDiffuse, int count, int rows,
                                 std::uint32_t* target, std::ptrdiff_t targetStride) const {
  const Rgba noTexels[kStageCount]{};
  const Rgba colour = CombineStages(shading_, Rgba::FromArgb(flatDiffuse), noTexels);
  const std::uint32_t argb = colour.ToArgb();
  const bool sourceAlpha = blendKind_ == BlendKind::kSourceAlpha;
  // A source alpha of 0 leaves every pixel as it is, so the rectangle is skipped.
  if (sourceAlpha && colour.a == 0) {
    return;
  }
  // Either way the target's old colour has no share in the result, and the rows are simply filled.
  if (blendKind_ == BlendKind::kCopy || (sourceAlpha && colour.a == 255)) {
    for (int row = 0; row < rows; ++row) {
      std::fill(target + row * targetStride, target + row * targetStride + count, argb);
    }
    return;
  }
  int done = 0;
  if (sourceAlpha && avx2_) {
    // The leading columns finished in every row; each row then goes on from that column. If this
    // were 64 of 70, the loop below would blend 6 pixels per row, and if it were 70, none.
    done = BlendColourRowsAvx2(argb, count, rows, target, targetStride, opaqueTarget_);
  }
  // One chunk of the colour serves every piece of every row, since Blend only reads its source.
  std::uint32_t source[kSpanChunk];
  std::fill(source, source + kSpanChunk, argb);
  for (int row = 0; row < rows; ++row) {
    for (int x = done; x < count; x += kSpanChunk) {
      Blend(source, std::min(kSpanChunk, count - x), target + row * targetStride + x);
    }
  }
}

void SpanShader::BlendRows(const std::uint32_t* source, std::ptrdiff_t sourceStride, int count,
                           int rows, std::uint32_t* target, std::ptrdiff_t targetStride) const {
  // The wide pass does the leading columns of all the rows and the tail pass the remaining ones,
  // so together they cover the rectangle and nothing is left for the loop below.
  if (blendKind_ == BlendKind::kSourceAlpha && avx2_) {
    const int done = BlendSourceAlphaRowsAvx2(source, sourceStride, count, rows, target,
                                              targetStride, opaqueTarget_);
    if (done < count) {
      BlendSourceAlphaTailRowsAvx2(source + done, sourceStride, count - done, rows, target + done,
                                   targetStride, opaqueTarget_);
    }
    return;
  }
  if (count == 0) {
    return;
  }
  for (int row = 0; row < rows; ++row) {
    // Blend works straight from the source row with no chunk buffer, so `count` may exceed
    // kSpanChunk here.
    Blend(source + row * sourceStride, count, target + row * targetStride);
  }
}

void SpanShader::Blend(const std::uint32_t* source, int count, std::uint32_t* target) const {
  if (blendKind_ == BlendKind::kCopy) {
    // The source and the target must not overlap.
    std::memcpy(target, source, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
    return;
  }
  int index = 0;
  // When the AVX2 pass does the whole span, `index` equals `count` and the code below finds
  // nothing left to do.
  if (blendKind_ == BlendKind::kSourceAlpha && avx2_) {
    index = BlendSourceAlphaAvx2(source, count, target, opaqueTarget_);
    if (index < count) {
      BlendSourceAlphaTailAvx2(source + index, count - index, target + index, opaqueTarget_);
      return;
    }
  }
  if (blendKind_ == BlendKind::kSourceAlpha) {
    for (; index + kLanes <= count; index += kLanes) {
      BlendSourceAlphaLanes(Load(source + index), target + index, opaqueTarget_);
    }
  } else if (blendKind_ == BlendKind::kAdd) {
    for (; index + kLanes <= count; index += kLanes) {
      AddLanes(Load(source + index), target + index, opaqueTarget_);
    }
  }
  // Fewer than four pixels remain here: adding 7 pixels does four in lanes and 3 padded. For
  // kOther, `index` is still 0, and BlendPixels takes the whole span.
  if (index < count && blendKind_ != BlendKind::kOther) {
    BlendPaddedLanes(source + index, count - index, target + index);
    return;
  }
  BlendPixels(shading_.blend, source, index, count, target, opaqueTarget_);
}

void SpanShader::BlendPaddedLanes(const std::uint32_t* source, int count,
                                  std::uint32_t* target) const {
  // Lanes are independent, so the padding changes nothing.
  std::uint32_t paddedSource[kLanes] = {};
  // The target is copied in and out so that pixels beyond `count`, which may belong to a
  // neighbouring span, are neither read nor written.
  std::uint32_t paddedTarget[kLanes] = {};
  std::copy(source, source + count, paddedSource);
  std::copy(target, target + count, paddedTarget);
  if (blendKind_ == BlendKind::kSourceAlpha) {
    BlendSourceAlphaLanes(Load(paddedSource), paddedTarget, opaqueTarget_);
  } else {
    // Blend calls this only for source alpha and adding, so anything else here is adding.
    AddLanes(Load(paddedSource), paddedTarget, opaqueTarget_);
  }
  std::copy(paddedTarget, paddedTarget + count, target);
}

}  // namespace platform::d3d
