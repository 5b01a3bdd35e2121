// The fast path for what dominates a frame: two triangles that together make
// an axis-aligned rectangle with one flat colour and every texture mapped one
// texel per pixel (tiles, sprites, glyphs, overlays, full-screen tints, also
// at fractional positions). Such a rectangle covers exactly the pixel
// centres in [left, right) × [top, bottom), and all its pixels share the
// same filter weights, so it needs no edge tests and no interpolation. Both
// halves must have the same attribute planes, which makes the pixels those
// of the reference.
#pragma once

#include <algorithm>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/filtered_cells.h"
#include "platform/direct3d9/render_target.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {

// False, having drawn nothing, when the pair is not such a rectangle.
bool DrawRectangleFast(const RenderTarget& target, const ShadingSetup& shading,
                       const SnappedTriangle& first, const SnappedTriangle& second);

// The subpixel bounds of a rectangle.
struct RectangleBounds {
  std::int64_t left, top, right, bottom;
};

inline RectangleBounds BoundsOf(const SnappedTriangle& triangle) {
  const auto& t = triangle;
  return RectangleBounds{std::min({t.x[0], t.x[1], t.x[2]}), std::min({t.y[0], t.y[1], t.y[2]}),
                         std::max({t.x[0], t.x[1], t.x[2]}), std::max({t.y[0], t.y[1], t.y[2]})};
}

// DrawRectangleFast in two steps, so that a caller can keep what the first
// finds: whether the pair is such a rectangle, with its bounds and planes;
// then its pixels, false (having drawn nothing) when its texels cannot be
// walked.
bool SetUpRectangle(const PlaneMaker& planes, const SnappedTriangle& first,
                    const SnappedTriangle& second, RectangleBounds& bounds,
                    TrianglePlanes& trianglePlanes);
// The draw's filtered cells are `cells` (none when null).
bool DrawSetUpRectangle(const RenderTarget& target, const ShadingSetup& shading,
                        const RectangleBounds& bounds, const TrianglePlanes& planes,
                        FilteredCells* cells = nullptr);

// Fetches the first rows a rectangle drawn next covers from its corner at
// (x, y), while the one before it is drawn: each row of a tile lies in a
// page of its own, which the processor would not fetch ahead.
inline void PrefetchRowsFrom(const RenderTarget& target, float x, float y) {
  constexpr int kPrefetchedRows = 2;
  const PixelRect& scissor = target.scissor;
  if (!(x >= float(scissor.left) && x < float(scissor.right) && y >= float(scissor.top) &&
        y < float(scissor.bottom))) {
    return;
  }
  const int column = static_cast<int>(x);
  const int top = static_cast<int>(y);
  for (int row = top; row < std::min(top + kPrefetchedRows, scissor.bottom); ++row) {
    const char* pixels = reinterpret_cast<const char*>(target.pixels->Row(row) + column);
    __builtin_prefetch(pixels, 1);
    __builtin_prefetch(pixels + 64, 1);
  }
}

// Whether both halves interpolate alike and the colour is flat.
bool SharePlanes(const ShadingSetup& shading, const TrianglePlanes& a, const TrianglePlanes& b);

// The walk of a stage's texels from the pixel (dx, dy) away from the
// planes' origin; false when the planes do not map one texel per pixel.
bool FindTexelWalk(const StageSetup& stage, const AttributePlane (&plane)[2], bool minifying,
                   std::int64_t dx, std::int64_t dy, TexelWalk& walk);

// Whether the blend is the usual one by source alpha.
bool BlendsBySourceAlpha(const BlendSetup& blend);

}  // namespace platform::d3d
