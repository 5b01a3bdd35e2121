// The fast path for what dominates a frame: two triangles that together make
// an axis-aligned rectangle with one flat colour and every texture mapped
// 1:1 onto texel centres (tiles, sprites, glyphs, overlays, full-screen
// tints). Such a rectangle covers exactly the pixel centres in
// [left, right) × [top, bottom) and reads whole texels, so it needs no edge
// tests, no interpolation and no filtering.
#pragma once

#include "platform/direct3d9/render_target.h"

namespace platform::d3d {

// False, having drawn nothing, when the pair is not such a rectangle.
bool DrawRectangleFast(const RenderTarget& target, const ShadingSetup& shading,
                       const SnappedTriangle& first, const SnappedTriangle& second);

}  // namespace platform::d3d
