// The fast path for what dominates a frame: two triangles that together make
// an axis-aligned rectangle with one flat colour and every texture mapped one
// texel per pixel (tiles, sprites, glyphs, overlays, full-screen tints, also
// at fractional positions). Such a rectangle covers exactly the pixel
// centres in [left, right) × [top, bottom), and all its pixels share the
// same filter weights, so it needs no edge tests and no interpolation. Both
// halves must have the same attribute planes, which makes the pixels those
// of the reference.
#pragma once

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/filtered_cells.h"
#include "platform/direct3d9/render_target.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {

// False, having drawn nothing, when the pair is not such a rectangle.
bool DrawRectangleFast(const RenderTarget& target, const ShadingSetup& shading,
                       const SnappedTriangle& first, const SnappedTriangle& second);
// The same with the planes made by `planes`, made once for a draw's many
// rectangles from `shading`, and the draw's filtered cells (none when null).
bool DrawRectangleFast(const RenderTarget& target, const ShadingSetup& shading,
                       const PlaneMaker& planes, const SnappedTriangle& first,
                       const SnappedTriangle& second, FilteredCells* cells = nullptr);

// Whether both halves interpolate alike and the colour is flat.
bool SharePlanes(const ShadingSetup& shading, const TrianglePlanes& a, const TrianglePlanes& b);

// The walk of a stage's texels from the pixel (dx, dy) away from the
// planes' origin; false when the planes do not map one texel per pixel.
bool FindTexelWalk(const StageSetup& stage, const AttributePlane (&plane)[2], bool minifying,
                   std::int64_t dx, std::int64_t dy, TexelWalk& walk);

// Whether the blend is the usual one by source alpha.
bool BlendsBySourceAlpha(const BlendSetup& blend);

}  // namespace platform::d3d
