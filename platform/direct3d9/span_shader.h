// Shading a horizontal span of pixels at once: the texture-stage cascade and
// the framebuffer blend of `WriteShadedPixel`, four pixels at a time with
// SSE2, giving exactly the pixels the per-pixel functions give (the tests
// compare the two).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/direct3d9/shading_setup.h"
#include "platform/direct3d9/span_avx2.h"

namespace platform::d3d {

// What the span's pixels read, in A8R8G8B8, one entry per pixel.
struct SpanInputs {
  const std::uint32_t* texels[kStageCount];  // for the stages that read their texture
  const std::uint32_t* diffuse;              // null: `flatDiffuse` for every pixel
  std::uint32_t flatDiffuse;
};

// The choice of loops for a draw's spans, made once per draw.
SpanChoices ChooseSpans(const ShadingSetup& shading);

// Set up once per primitive: spans are short (a tile's rows are 32 pixels),
// so the choice of loops is made here and not per span.
class SpanShader {
 public:
  using BlendKind = SpanChoices::Blend;

  // Shades by `shading.spans`.
  SpanShader(const ShadingSetup& shading, bool opaqueTarget);

  // Shades and blends `count` pixels (at most kSpanChunk) into `target`.
  void Shade(const SpanInputs& inputs, int count, std::uint32_t* target) const;

  // The sources of `count` pixels (at most kSpanChunk), before blending:
  // a stage's texels themselves where they are the source, else `storage`.
  // Shading many short spans at once and blending each on its own saves
  // the cascade's cost per call.
  const std::uint32_t* Combine(const SpanInputs& inputs, int count, std::uint32_t* storage) const;

  // Blends `count` sources (at most kSpanChunk) into `target`.
  void BlendSources(const std::uint32_t* source, int count, std::uint32_t* target) const {
    Blend(source, count, target);
  }

  // Whether every pixel's source is the first stage's texel as it is, so
  // that texels blend without shading.
  bool BlendsTexelsDirectly() const { return sourceIsTexture_; }

  // Blends `rows` rows of `count` texels (any number) into as many target
  // rows, rows being `sourceStride` and `targetStride` pixels apart: a
  // whole rectangle in one call.
  void BlendRows(const std::uint32_t* source, std::ptrdiff_t sourceStride, int count, int rows,
                 std::uint32_t* target, std::ptrdiff_t targetStride) const;

  // Whether no stage reads a texture, so that with a flat diffuse colour
  // every pixel has the same source.
  bool ShadesOneColour() const { return readsNoTexture_; }

  // Shades the one source of a flat diffuse colour and blends it into
  // `rows` rows of `count` pixels (any number), `targetStride` apart.
  void BlendColourRows(std::uint32_t flatDiffuse, int count, int rows, std::uint32_t* target,
                       std::ptrdiff_t targetStride) const;

 private:
  // Whether the cascade and a blend by source alpha run in one pass over
  // the span, with no sources stored between them.
  bool ShadesAndBlendsAtOnce(const SpanInputs& inputs) const;
  void Blend(const std::uint32_t* source, int count, std::uint32_t* target) const;
  // Blends the last few pixels (fewer than four) by source alpha or adding.
  void BlendPaddedLanes(const std::uint32_t* source, int count, std::uint32_t* target) const;

  const ShadingSetup& shading_;
  bool opaqueTarget_;
  BlendKind blendKind_;
  bool sourceIsTexture_;  // the first stage's texel as it is
  int sourceStage_;       // the stage whose texel is the source as it is, or −1
  bool readsNoTexture_;   // with a flat colour, one source for every pixel
  bool avx2_;
  bool combinesWithAvx2_;
  bool fadesTexel_;  // blended by source alpha, the texel's alpha times the factor's
};

}  // namespace platform::d3d
