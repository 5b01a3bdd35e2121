// Where a draw writes: the target's pixels and the scissor (the viewport
// within the target), and the last step of the reference path, shading one
// pixel and blending it into the target, which the span paths reproduce.
#pragma once

#include "platform/direct3d9/framebuffer_blend.h"
#include "platform/direct3d9/pixel_buffer.h"
#include "platform/direct3d9/stage_combiner.h"
#include "platform/direct3d9/triangle_setup.h"

namespace platform::d3d {

struct RenderTarget {
  PixelBuffer* pixels;
  PixelRect scissor;
};

inline void WriteShadedPixel(const ShadingSetup& shading, Rgba diffuse, const Rgba* texels,
                             std::uint32_t& pixel, bool opaqueTarget) {
  const Rgba source = CombineStages(shading, diffuse, texels);
  if (BlendKeepsTarget(shading.blend, source)) {
    return;
  }
  Rgba target = Rgba::FromArgb(pixel);
  if (opaqueTarget) {
    target.a = 255;
  }
  pixel = BlendPixel(shading.blend, source, target).ToArgb();
}

}  // namespace platform::d3d
