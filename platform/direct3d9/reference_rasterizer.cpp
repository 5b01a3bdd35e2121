// Per-pixel triangle rasterising.
#include "platform/direct3d9/reference_rasterizer.h"

#include <algorithm>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/stage_sampling.h"

namespace platform::d3d {
namespace {

// Draws a triangle by testing the pixels of its bounding box, cut to the scissor, one at a time.
// Covers decides from the three edge functions whether a pixel belongs to the triangle. For those
// that do, attribute planes made once per triangle give the texel positions and the diffuse
// colour, the stages are sampled, and WriteShadedPixel combines and blends the result into the
// target row.
bool Covers(const SnappedTriangle& t, int x, int y) {
  const int edges[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  for (const auto& [from, to] : edges) {
    const std::int64_t w = EdgeFunction(t.x[from], t.y[from], t.x[to], t.y[to], x * kSubpixelOne,
                                        y * kSubpixelOne);
    // A pixel exactly on an edge counts only if the edge is a top or left one, so two triangles
    // sharing an edge do not both draw it. The sign test needs vertices wound so that the inside
    // is positive.
    if (w < 0 || (w == 0 && !IsTopLeftEdge(t.x[from], t.y[from], t.x[to], t.y[to]))) {
      return false;
    }
  }
  return true;
}

Rgba DiffuseAt(const TrianglePlanes& planes, std::int64_t dx, std::int64_t dy) {
  return Rgba{DiffuseChannel(PlaneAt(planes.diffuse[0], dx, dy)),
              DiffuseChannel(PlaneAt(planes.diffuse[1], dx, dy)),
              DiffuseChannel(PlaneAt(planes.diffuse[2], dx, dy)),
              DiffuseChannel(PlaneAt(planes.diffuse[3], dx, dy))};
}

}  // namespace

void DrawTriangleReference(const RenderTarget& target, const ShadingSetup& shading,
                           const SnappedTriangle& triangle) {
  const auto& t = triangle;
  const int left = std::max(target.scissor.left,
                            FirstPixelFrom(std::min({t.x[0], t.x[1], t.x[2]})));
  // Exclusive end: a maximum of 3.0 pixels gives 3 + 1 = 4, so column 3 is still tested and the
  // edge rule decides. The clamp to the scissor runs in 64 bits, before narrowing to int.
  const int right =
      std::min<std::int64_t>(target.scissor.right, (std::max({t.x[0], t.x[1], t.x[2]}) >> kSubpixelBits) + 1);
  const int top = std::max(target.scissor.top, FirstPixelFrom(std::min({t.y[0], t.y[1], t.y[2]})));
  const int bottom =
      std::min<std::int64_t>(target.scissor.bottom, (std::max({t.y[0], t.y[1], t.y[2]}) >> kSubpixelBits) + 1);
  const TrianglePlanes planes = MakeTrianglePlanes(triangle, shading);
  const bool opaqueTarget = target.pixels->opaque();
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = target.pixels->Row(y);
    for (int x = left; x < right; ++x) {
      if (!Covers(t, x, y)) {
        continue;
      }
      const std::int64_t dx = x - planes.originX;
      const std::int64_t dy = y - planes.originY;
      int positions[kStageCount][2];
      for (int stage = 0; stage < shading.stageCount; ++stage) {
        positions[stage][0] = TexelPosition(PlaneAt(planes.texel[stage][0], dx, dy));
        positions[stage][1] = TexelPosition(PlaneAt(planes.texel[stage][1], dx, dy));
      }
      Rgba texels[kStageCount];
      SampleStages(shading, positions, planes.minifying, texels);
      WriteShadedPixel(shading, DiffuseAt(planes, dx, dy), texels, row[x], opaqueTarget);
    }
  }
}

}  // namespace platform::d3d
