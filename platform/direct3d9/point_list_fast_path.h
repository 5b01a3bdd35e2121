// Lists of plain points of one size whose stages read no texture, as the
// glitter effects draw them: each point's colour depends on its diffuse
// colour alone, so it is shaded once per colour; each vertex is read for its
// position and colour only, eight placed at once with AVX2 where the
// processor has it, else four with SSE2; a batch of squares is placed
// before it is drawn, in list order; a colour that replaces the target is
// stored without reading it, and an opaque one-pixel point of a list that
// only passes the diffuse colour on is just its pixel's offset and colour.
// The per-point rasteriser (`DrawPoint`) remains the definition these
// pixels equal.
#pragma once

#include "platform/direct3d9/geometry.h"
#include "platform/direct3d9/render_target.h"

namespace platform::d3d {

struct PointList {
  const std::uint8_t* data;
  UINT stride;
  UINT count;
  const VertexLayout* layout;
  float size;  // of every point
};

// Whether the list's points can be drawn by DrawFlatPointList: one size
// for all (no sizes in the vertices) and no stage reading a texture.
bool IsFlatPointList(const ShadingSetup& shading, const VertexLayout& layout);

void DrawFlatPointList(const RenderTarget& target, const ShadingSetup& shading,
                       const VertexTransform& transform, const PointList& points);

}  // namespace platform::d3d
