// Shading a horizontal span of pixels at once: the texture-stage cascade and
// the framebuffer blend of `WriteShadedPixel`, four pixels at a time with
// SSE2, giving exactly the pixels the per-pixel functions give (the tests
// compare the two).
#pragma once

#include <cstdint>

#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

// What the span's pixels read, in A8R8G8B8, one entry per pixel.
struct SpanInputs {
  const std::uint32_t* texels[kStageCount];  // for the stages that read their texture
  const std::uint32_t* diffuse;              // null: `flatDiffuse` for every pixel
  std::uint32_t flatDiffuse;
};

// Set up once per primitive: spans are short (a tile's rows are 32 pixels),
// so the choice of loops is made here and not per span.
class SpanShader {
 public:
  enum class BlendKind { kCopy, kSourceAlpha, kAdd, kOther };

  SpanShader(const ShadingSetup& shading, bool opaqueTarget);

  // Shades and blends `count` pixels (at most kSpanChunk) into `target`.
  void Shade(const SpanInputs& inputs, int count, std::uint32_t* target) const;

 private:
  void Blend(const std::uint32_t* source, int count, std::uint32_t* target) const;

  const ShadingSetup& shading_;
  bool opaqueTarget_;
  BlendKind blendKind_;
  bool sourceIsTexture_;  // the first stage's texel as it is
  bool avx2_;
};

}  // namespace platform::d3d
