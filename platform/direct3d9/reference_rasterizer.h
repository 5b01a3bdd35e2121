// The reference rasteriser: every pixel centre in the triangle's bounds is
// tested against the three edge functions, and every attribute is evaluated
// from its plane at that pixel. Slow and plainly right; the fast paths are
// tested against it pixel for pixel.
#pragma once

#include "platform/direct3d9/render_target.h"

namespace platform::d3d {

void DrawTriangleReference(const RenderTarget& target, const ShadingSetup& shading,
                           const SnappedTriangle& triangle);

}  // namespace platform::d3d
