// Draw calls from vertices to pixels.
#include "platform/direct3d9/primitive_drawer.h"

#include <algorithm>

#include "platform/direct3d9/rectangle_fast_path.h"
#include "platform/direct3d9/reference_rasterizer.h"
#include "platform/direct3d9/span_rasterizer.h"

namespace platform::d3d {
namespace {

// How many vertices a call reads; 0 for types that are not drawn.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_TRIANGLELIST:
      return 3 * primitives;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return primitives + 2;
    default:
      return 0;
  }
}

PixelRect Scissor(const D3DVIEWPORT9& viewport, const PixelBuffer& target) {
  return PixelRect{std::min<int>(viewport.X, target.width()), std::min<int>(viewport.Y, target.height()),
                   std::min<int>(viewport.X + viewport.Width, target.width()),
                   std::min<int>(viewport.Y + viewport.Height, target.height())};
}

}  // namespace

bool PrimitiveDrawer::AssembleTriangle(D3DPRIMITIVETYPE type, UINT index, Triangle& triangle) {
  switch (type) {
    case D3DPT_TRIANGLELIST:
      triangle = Triangle{3 * index, 3 * index + 1, 3 * index + 2};
      return true;
    case D3DPT_TRIANGLESTRIP:
      triangle = index % 2 == 0 ? Triangle{index, index + 1, index + 2}
                                : Triangle{index + 1, index, index + 2};
      return true;
    case D3DPT_TRIANGLEFAN:
      triangle = Triangle{0, index + 1, index + 2};
      return true;
    default:
      return false;
  }
}

HRESULT PrimitiveDrawer::Draw(const DeviceState& state,
                              const PixelBuffer* const (&textures)[kStageCount],
                              const VertexStream& stream, PixelBuffer& target, RasterPath path,
                              const DrawCall& call) {
  const UINT vertexCount = VertexCount(call.type, call.primitiveCount);
  const VertexLayout layout = LayoutOfFvf(state.fvf);
  if (vertexCount == 0 || !layout.valid || stream.bytes == nullptr ||
      stream.stride < static_cast<UINT>(layout.size)) {
    return D3DERR_INVALIDCALL;
  }
  const std::size_t first = stream.offset + std::size_t{call.startVertex} * stream.stride;
  const std::size_t end = first + std::size_t{vertexCount - 1} * stream.stride + layout.size;
  if (end > stream.bytes->size()) {
    return D3DERR_INVALIDCALL;
  }
  const ShadingSetup shading = MakeShadingSetup(state, textures);
  const VertexTransform transform = MakeVertexTransform(state);
  vertices_.resize(vertexCount);
  for (UINT index = 0; index < vertexCount; ++index) {
    const Vertex vertex = DecodeVertex(stream.bytes->data() + first + std::size_t{index} * stream.stride, layout);
    vertices_[index] = TransformVertex(vertex, transform, shading);
  }
  const RenderTarget renderTarget{&target, Scissor(state.viewport, target)};
  DrawTriangles(shading, transform, renderTarget, state.render[D3DRS_CULLMODE], path,
                call.primitiveCount, call.type);
  return D3D_OK;
}

void PrimitiveDrawer::DrawTriangles(const ShadingSetup& shading, const VertexTransform& transform,
                                    const RenderTarget& target, DWORD cullMode, RasterPath path,
                                    UINT triangleCount, D3DPRIMITIVETYPE type) {
  const auto drawTriangle = path == RasterPath::kFast ? DrawTriangleSpans : DrawTriangleReference;
  // A triangle that came through clipping whole is kept back for one step,
  // in case it and the next make a rectangle for the fast path.
  ClippedPolygon polygons[2];
  SnappedTriangle pending;
  bool havePending = false;
  int slot = 0;
  for (UINT index = 0; index < triangleCount; ++index) {
    Triangle triangle;
    AssembleTriangle(type, index, triangle);
    ClippedPolygon& polygon = polygons[slot];
    ClipTriangle(vertices_[triangle.a], vertices_[triangle.b], vertices_[triangle.c], transform,
                 polygon);
    SnappedTriangle whole;
    const bool candidate = path == RasterPath::kFast && polygon.count == 3 && !polygon.cut &&
                           SetUpTriangle(polygon.vertices[0], polygon.vertices[1],
                                         polygon.vertices[2], cullMode, whole);
    if (havePending) {
      havePending = false;
      if (candidate && DrawRectangleFast(target, shading, pending, whole)) {
        continue;
      }
      drawTriangle(target, shading, pending);
    }
    if (candidate) {
      pending = whole;
      havePending = true;
      slot = 1 - slot;
      continue;
    }
    for (int fan = 1; fan + 1 < polygon.count; ++fan) {
      SnappedTriangle part;
      if (SetUpTriangle(polygon.vertices[0], polygon.vertices[fan], polygon.vertices[fan + 1],
                        cullMode, part)) {
        drawTriangle(target, shading, part);
      }
    }
  }
  if (havePending) {
    drawTriangle(target, shading, pending);
  }
}

}  // namespace platform::d3d
