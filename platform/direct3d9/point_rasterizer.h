// Points: a square of side `size` pixels centred on the vertex, covering the
// pixel centres in [x − size/2, x + size/2) × [y − size/2, y + size/2) after
// snapping (the top-left rule of an axis-aligned rectangle), so a size-1
// point lands on the one pixel whose square contains it. Without sprites
// every pixel of the square reads the vertex's texture coordinates; a sprite
// instead spans texture coordinates 0..1 across the square, on every stage,
// and is drawn as two triangles through the rasterisers.
#pragma once

#include <algorithm>

#include "platform/direct3d9/device_controls.h"
#include "platform/direct3d9/render_target.h"

namespace platform::d3d {

// The pixels of the square of a point at window position (x, y) within the
// scissor; empty when none.
inline PixelRect PointSquare(const PixelRect& scissor, float x, float y, float size) {
  const float half = 0.5f * size;
  return PixelRect{std::max(scissor.left, FirstPixelFrom(Snap(x - half))),
                   std::max(scissor.top, FirstPixelFrom(Snap(y - half))),
                   std::min(scissor.right, FirstPixelFrom(Snap(x + half))),
                   std::min(scissor.bottom, FirstPixelFrom(Snap(y + half)))};
}

// Blends one source into every pixel of `square`; `replaces` is whether
// the blend gives the source itself (BlendReplacesTarget), so that the
// target need not be read.
void FillPointSquare(const RenderTarget& target, const BlendSetup& blend, const PixelRect& square,
                     Rgba source, bool replaces);

// A sprite's square as two triangles, top left, top right, bottom left
// and top right, bottom right, bottom left; the halves point at the corners.
struct SpriteSquare {
  ScreenVertex corners[4];
  SnappedTriangle halves[2];
};

// False when the square is degenerate.
bool SetUpSprite(const ShadingSetup& shading, const ScreenVertex& point, float size,
                 SpriteSquare& square);

void DrawPoint(const RenderTarget& target, const ShadingSetup& shading, const ScreenVertex& point,
               float size, bool sprite, RasterPath path);

}  // namespace platform::d3d
