// Executes a draw call: decodes the vertices from stream 0 (whose stride is
// authoritative, whatever the vertex format's own size), assembles
// triangles (strips alternate their winding), clips them, and hands each to
// the rectangle fast path or the span rasteriser, or on the reference path
// to the reference rasteriser; point lists go to the point rasteriser.
// Triangle draws on the fast path can instead be held back in a frame and
// drawn later, band by band (held_frame.h).
#pragma once

#include <vector>

#include "platform/direct3d9/band_workers.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/direct3d9/geometry.h"
#include "platform/direct3d9/render_target.h"
#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

class FilteredCells;
class HeldFrame;
class PlaneMaker;
class RectangleCache;
struct SnappedTriangle;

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

struct RowSpan {
  int top, bottom;
};

// A triangle draw with its vertices transformed and its shading gathered:
// it keeps all it needs, so it can be drawn after the state and the vertex
// data it came from have changed, and drawn into any band of rows of its
// target, each band giving that band's pixels of the whole draw.
class PreparedTriangles {
 public:
  ShadingSetup shading;
  VertexTransform transform;
  DWORD cullMode = D3DCULL_NONE;
  RasterPath path = RasterPath::kFast;
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT triangleCount = 0;
  PixelRect scissor{};  // of the viewport within the target
  PixelRect covered{};  // the pixels the draw may cover within the scissor

  void Prepare(const std::uint8_t* data, UINT stride, const VertexLayout& layout, UINT vertexCount);
  // The rows each triangle may touch, so that a band passes over those
  // outside it without setting them up; until then every band sets up all.
  void FindTriangleRows();
  const std::vector<RowSpan>& triangleRows() const { return triangleRows_; }
  // Whether the draw is many small triangles copying their textures texel
  // for texel (a layer of tiles at a whole-pixel camera), judged by its
  // first: their set-up costs more than their pixels, and bands would only
  // repeat it.
  bool ManySmallTexelCopies() const;
  // Draws triangles first..end-1 within `target`'s scissor. Drawing reads
  // the prepared vertices only, so bands can draw at once.
  void Draw(const RenderTarget& target, UINT first, UINT end) const;

 private:
  struct Triangle {
    UINT a, b, c;  // vertex numbers within the call
  };

  static bool AssembleTriangle(D3DPRIMITIVETYPE type, UINT index, Triangle& triangle);
  // Triangle `index` of the draw by the vertices that stand for its corners.
  Triangle SharedTriangle(UINT index) const;
  // Whether none of its corners needs clipping.
  bool Inside(const Triangle& triangle) const;
  static constexpr int kBandedTriangleArea = 4096;
  // The pair as one rectangle, its set-up kept in `setUps`, its filtered
  // tile cells in `cells`; false (having drawn nothing) where it is none.
  bool DrawRectangle(const RenderTarget& target, const PlaneMaker& planeMaker,
                     RectangleCache& setUps, FilteredCells& cells, const SnappedTriangle& first,
                     const SnappedTriangle& second) const;
  // The first rows of the quad drawn next (PrefetchRowsFrom).
  void PrefetchNextQuad(UINT index, const RenderTarget& target) const;

  ClipVertex ClipVertexOf(UINT index) const;

  struct ClipPosition {
    float position[4];
  };
  // Of each vertex: its position in clip space, whether it needs no
  // clipping, and its attributes with, where it needs none, its window
  // position, shared by every triangle it is part of.
  std::vector<ClipPosition> clipPositions_;
  std::vector<std::uint8_t> inside_;  // bytes: bits would make each store wait on the last
  std::vector<ScreenVertex> windowVertices_;
  // The vertex each one repeats (itself where it repeats none): triangles
  // of a list share the repeated corners of its quads.
  std::vector<UINT> sources_;
  // Of each triangle once FindTriangleRows has run; empty before.
  std::vector<RowSpan> triangleRows_;
};

class PrimitiveDrawer {
 public:
  // With no workers the calling thread draws it all. With a held frame, a
  // triangle draw on the fast path is held back in it; any other draw
  // first draws what the frame holds, then itself at once.
  HRESULT Draw(const DeviceState& state, const PixelBuffer* const (&textures)[kStageCount],
               const VertexStream& stream, PixelBuffer& target, RasterPath path,
               const DrawCall& call, BandWorkers* workers, HeldFrame* held);

 private:
  void DrawPoints(const ShadingSetup& shading, const VertexTransform& transform,
                  const RenderTarget& target, bool sprites, RasterPath path) const;
  // Draws the prepared draw at once, in bands on the workers where it pays.
  static void DrawNow(PreparedTriangles& draw, PixelBuffer& target, BandWorkers* workers);

  PreparedTriangles immediate_;
  std::vector<ClipVertex> points_;
  std::vector<float> pointSizes_;  // of each vertex of a point list
};

}  // namespace platform::d3d
