// The general fast path: any triangle, row by row. Each row's span of
// covered pixels comes from the three edge functions solved exactly for x
// (the same top-left rule as the reference), and the attribute planes are
// stepped pixel by pixel along it, so the pixels equal the reference's.
#pragma once

#include "platform/direct3d9/render_target.h"

namespace platform::d3d {

void DrawTriangleSpans(const RenderTarget& target, const ShadingSetup& shading,
                       const SnappedTriangle& triangle);

}  // namespace platform::d3d
