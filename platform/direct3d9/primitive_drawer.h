// Executes a draw call at once: decodes the vertices from stream 0 (whose
// stride is authoritative, whatever the vertex format's own size), assembles
// triangles (strips alternate their winding), clips them, and hands each to
// the rectangle fast path or the span rasteriser, or on the reference path
// to the reference rasteriser; point lists go to the point rasteriser.
#pragma once

#include <vector>

#include "platform/direct3d9/band_workers.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/direct3d9/geometry.h"
#include "platform/direct3d9/render_target.h"

namespace platform::d3d {

struct DrawCall {
  D3DPRIMITIVETYPE type;
  UINT startVertex;
  UINT primitiveCount;
};

struct VertexStream {
  const std::vector<std::uint8_t>* bytes;  // null: no buffer bound
  UINT offset;
  UINT stride;
};

class PrimitiveDrawer {
 public:
  // With no workers the calling thread draws it all.
  HRESULT Draw(const DeviceState& state, const PixelBuffer* const (&textures)[kStageCount],
               const VertexStream& stream, PixelBuffer& target, RasterPath path,
               const DrawCall& call, BandWorkers* workers);

 private:
  struct Triangle {
    UINT a, b, c;  // vertex numbers within the call
  };

  static bool AssembleTriangle(D3DPRIMITIVETYPE type, UINT index, Triangle& triangle);
  // Triangle `index` of the draw by the vertices that stand for its corners.
  Triangle SharedTriangle(D3DPRIMITIVETYPE type, UINT index) const;
  // Whether none of its corners needs clipping.
  bool Inside(const Triangle& triangle) const;
  // Transforms the vertices of a triangle draw and finds those that need
  // no clipping; returns the pixels they may cover within `scissor`.
  PixelRect PrepareVertices(const std::uint8_t* data, UINT stride, const VertexLayout& layout,
                            UINT vertexCount, const ShadingSetup& shading,
                            const VertexTransform& transform, const PixelRect& scissor);
  // Whether the draw is many small triangles copying their textures texel
  // for texel (a layer of tiles at a whole-pixel camera), judged by its
  // first: their set-up costs more than their pixels, and bands would only
  // repeat it.
  static constexpr int kBandedTriangleArea = 4096;
  bool ManySmallTexelCopies(const ShadingSetup& shading, const DrawCall& call,
                            const PixelRect& covered) const;
  // The rows each triangle of a draw shared out in bands may touch.
  void FindTriangleRows(D3DPRIMITIVETYPE type, UINT triangleCount, bool wraps);
  // Drawing reads the prepared vertices only, so bands can draw at once.
  void DrawTriangles(const ShadingSetup& shading, const VertexTransform& transform,
                     const RenderTarget& target, DWORD cullMode, RasterPath path,
                     UINT triangleCount, D3DPRIMITIVETYPE type) const;
  // The first rows a rectangle drawn next covers are fetched while this
  // one is drawn: each row of a tile lies in a page of its own, which the
  // processor would not fetch ahead.
  static constexpr int kPrefetchedRows = 2;
  void PrefetchNextQuad(D3DPRIMITIVETYPE type, UINT index, const RenderTarget& target) const;
  void DrawPoints(const ShadingSetup& shading, const VertexTransform& transform,
                  const RenderTarget& target, bool sprites, RasterPath path) const;

  std::vector<ClipVertex> vertices_;
  // Of each vertex of a triangle draw: whether it needs no clipping, and
  // then its window position, shared by every triangle it is part of.
  std::vector<bool> inside_;
  std::vector<ScreenVertex> windowVertices_;
  // The vertex each one repeats (itself where it repeats none): triangles
  // of a list share the repeated corners of its quads.
  std::vector<UINT> sources_;
  std::vector<float> pointSizes_;  // of each vertex of a point list
  struct RowSpan {
    int top, bottom;
  };
  // Of each triangle of a draw shared out in bands; empty otherwise.
  std::vector<RowSpan> triangleRows_;
};

}  // namespace platform::d3d
