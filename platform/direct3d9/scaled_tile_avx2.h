// Axis-aligned rectangles whose one texture is stretched, not rotated, and
// filtered bilinearly as their pixels' source (tiles drawn into a capture
// of another size): u depends on the column alone and v on the row alone,
// so each column's texels and weights are found once per rectangle and
// each texel row is filtered across once, its sums kept for the next pixel
// row, with AVX2. The pixels are those `SampleTexture` gives.
#pragma once

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/render_target.h"

namespace platform::d3d {

// Draws the pixel centres [left, right) × [top, bottom) (inside the
// scissor) of a rectangle with `planes`; false, having drawn nothing, when
// it is not such a rectangle, the processor lacks AVX2, or the texture
// shrinks too fast along a row for a group of eight pixels to read its
// texels from sixteen consecutive ones.
bool DrawScaledTile(const RenderTarget& target, const ShadingSetup& shading,
                    const TrianglePlanes& planes, const PixelRect& pixels);

}  // namespace platform::d3d
