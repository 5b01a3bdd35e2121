// Draw calls from vertices to pixels.
#include "platform/direct3d9/primitive_drawer.h"

#include <algorithm>
#include <climits>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/held_frame.h"
#include "platform/direct3d9/point_list_fast_path.h"
#include "platform/direct3d9/point_rasterizer.h"
#include "platform/direct3d9/point_sprite_list.h"
#include "platform/direct3d9/rectangle_cache.h"
#include "platform/direct3d9/rectangle_fast_path.h"
#include "platform/direct3d9/reference_rasterizer.h"
#include "platform/direct3d9/span_rasterizer.h"

namespace platform::d3d {
namespace {

// How many vertices a call reads; 0 for types that are not drawn.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST:
      return primitives;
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

// A point's size from its vertex or the render state, within the limits of
// the render states and the capabilities.
float PointSize(const DeviceState& state, const Vertex& vertex, const VertexLayout& layout) {
  const float size = layout.pointSizeOffset >= 0 ? vertex.pointSize
                                                 : FloatOfBits(state.render[D3DRS_POINTSIZE]);
  const float largest =
      std::min(FloatOfBits(state.render[D3DRS_POINTSIZE_MAX]), Adapter().caps.MaxPointSize);
  return std::max(std::min(size, largest), FloatOfBits(state.render[D3DRS_POINTSIZE_MIN]));
}

// The pixels a box of window positions can touch, with a pixel to spare on
// each side for rounding; positions lie within the guard band, so they fit.
PixelRect PixelsAround(float left, float top, float right, float bottom) {
  return PixelRect{static_cast<int>(left) - 1, static_cast<int>(top) - 1,
                   static_cast<int>(right) + 2, static_cast<int>(bottom) + 2};
}

bool WrapsCoordinates(const ShadingSetup& shading) {
  return std::any_of(shading.stages, shading.stages + shading.stageCount,
                     [](const StageSetup& stage) { return stage.wrap != 0; });
}

}  // namespace

// The small helpers below are inline so that the draw loop, called for
// every triangle, can take them in.
inline bool PreparedTriangles::AssembleTriangle(D3DPRIMITIVETYPE type, UINT index,
                                                Triangle& triangle) {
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

inline PreparedTriangles::Triangle PreparedTriangles::SharedTriangle(UINT index) const {
  Triangle triangle{};
  AssembleTriangle(type, index, triangle);
  return Triangle{sources_[triangle.a], sources_[triangle.b], sources_[triangle.c]};
}

ClipVertex PreparedTriangles::ClipVertexOf(UINT index) const {
  ClipVertex vertex;
  std::copy(std::begin(clipPositions_[index].position), std::end(clipPositions_[index].position),
            vertex.position);
  vertex.attributes = windowVertices_[index].attributes;
  return vertex;
}

inline bool PreparedTriangles::Inside(const Triangle& triangle) const {
  return inside_[triangle.a] && inside_[triangle.b] && inside_[triangle.c];
}

HRESULT PrimitiveDrawer::Draw(const DeviceState& state,
                              const PixelBuffer* const (&textures)[kStageCount],
                              const VertexStream& stream, PixelBuffer& target, RasterPath path,
                              const DrawCall& call, BandWorkers* workers, HeldFrame* held) {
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
  const std::uint8_t* data = stream.bytes->data() + first;
  const PixelRect scissor = Scissor(state.viewport, target);
  const bool holds = held != nullptr && path == RasterPath::kFast && call.type != D3DPT_POINTLIST;
  if (held != nullptr && (!holds || held->full())) {
    // What was called before is drawn first.
    held->Draw(target, *workers);
  }
  if (call.type == D3DPT_POINTLIST) {
    const ShadingSetup shading = MakeShadingSetup(state, textures);
    const VertexTransform transform = MakeVertexTransform(state);
    const RenderTarget renderTarget{&target, scissor};
    const bool sprites = state.render[D3DRS_POINTSPRITEENABLE] != FALSE;
    if (path == RasterPath::kFast && !sprites && IsFlatPointList(shading, layout)) {
      const float size = PointSize(state, DecodeVertex(data, layout), layout);
      DrawFlatPointList(renderTarget, shading, transform,
                        PointList{data, stream.stride, vertexCount, &layout, size});
      return D3D_OK;
    }
    points_.resize(vertexCount);
    pointSizes_.resize(vertexCount);
    for (UINT index = 0; index < vertexCount; ++index) {
      const Vertex vertex = DecodeVertex(data + std::size_t{index} * stream.stride, layout);
      TransformVertex(vertex, transform, shading, points_[index]);
      pointSizes_[index] = PointSize(state, vertex, layout);
    }
    // Points stay on the calling thread: each band would place every point.
    DrawPoints(shading, transform, renderTarget, sprites, path);
    return D3D_OK;
  }
  PreparedTriangles& draw = holds ? held->HoldTriangles(state.textures, vertexCount) : immediate_;
  draw.shading = MakeShadingSetup(state, textures);
  draw.transform = MakeVertexTransform(state);
  draw.cullMode = state.render[D3DRS_CULLMODE];
  draw.path = path;
  draw.type = call.type;
  draw.triangleCount = call.primitiveCount;
  draw.scissor = scissor;
  draw.Prepare(data, stream.stride, layout, vertexCount);
  if (holds) {
    draw.FindTriangleRows();
    return D3D_OK;
  }
  DrawNow(draw, target, workers);
  return D3D_OK;
}

void PrimitiveDrawer::DrawNow(PreparedTriangles& draw, PixelBuffer& target,
                              BandWorkers* workers) {
  // The reference path stays the plain definition of every pixel.
  if (workers == nullptr || workers->threads() == 1 || draw.path == RasterPath::kReference ||
      draw.ManySmallTexelCopies()) {
    draw.Draw(RenderTarget{&target, draw.scissor}, 0, draw.triangleCount);
    return;
  }
  draw.FindTriangleRows();
  workers->ForEachBand(draw.covered, Area(draw.covered), [&](const PixelRect& rows) {
    draw.Draw(RenderTarget{&target, rows}, 0, draw.triangleCount);
  });
}

void PreparedTriangles::Prepare(const std::uint8_t* data, UINT stride, const VertexLayout& layout,
                                UINT vertexCount) {
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  bool clipped = false;
  clipPositions_.resize(vertexCount);
  inside_.resize(vertexCount);
  windowVertices_.resize(vertexCount);
  sources_.resize(vertexCount);
  triangleRows_.clear();
  const std::size_t size = static_cast<std::size_t>(layout.size);
  const VertexReader reader(layout, transform, shading);
  // Through local pointers: a store of a byte to `inside_` could alias the
  // arrays' own pointers, which would then be read again for every vertex.
  UINT* const sources = sources_.data();
  std::uint8_t* const inside = inside_.data();
  ClipPosition* const clipPositions = clipPositions_.data();
  ScreenVertex* const windowVertices = windowVertices_.data();
  for (UINT index = 0; index < vertexCount; ++index) {
    const std::uint8_t* bytes = data + std::size_t{index} * stride;
    // Lists of quads repeat two corners of each: a vertex of the same bytes
    // as one just before it gives the same results: it stands for that one.
    UINT same = index;
    for (UINT back = 2; back <= 3 && back <= index && same == index; ++back) {
      if (SameVertexBytes(bytes, bytes - std::size_t{back} * stride, size)) {
        same = sources[index - back];
      }
    }
    sources[index] = same;
    if (same != index) {
      continue;
    }
    ScreenVertex& vertex = windowVertices[index];
    float (&clip)[4] = clipPositions[index].position;
    reader.Read(bytes, clip, vertex.attributes);
    const bool within = InsideClipVolume(clip, transform);
    inside[index] = within;
    if (!within) {
      clipped = true;
      continue;
    }
    const WindowPosition position = ToWindowPosition(clip, transform.viewport);
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = position.z;
    left = std::min(left, vertex.x);
    right = std::max(right, vertex.x);
    top = std::min(top, vertex.y);
    bottom = std::max(bottom, vertex.y);
  }
  // Clipping keeps a triangle inside the viewport, which the scissor bounds.
  covered = clipped ? scissor : Intersection(scissor, PixelsAround(left, top, right, bottom));
}

void PreparedTriangles::FindTriangleRows() {
  const bool wraps = WrapsCoordinates(shading);
  triangleRows_.resize(triangleCount);
  for (UINT index = 0; index < triangleCount; ++index) {
    const Triangle t = SharedTriangle(index);
    if (wraps || !Inside(t)) {
      // Clipped where it is drawn: any band may hold some of it.
      triangleRows_[index] = RowSpan{INT_MIN, INT_MAX};
      continue;
    }
    const float top = std::min({windowVertices_[t.a].y, windowVertices_[t.b].y, windowVertices_[t.c].y});
    const float bottom = std::max({windowVertices_[t.a].y, windowVertices_[t.b].y, windowVertices_[t.c].y});
    const PixelRect rows = PixelsAround(0, top, 0, bottom);
    triangleRows_[index] = RowSpan{rows.top, rows.bottom};
  }
}

bool PreparedTriangles::ManySmallTexelCopies() const {
  if (static_cast<UINT>(Area(covered)) / triangleCount >= kBandedTriangleArea) {
    return false;
  }
  const Triangle first = SharedTriangle(0);
  SnappedTriangle triangle;
  if (!Inside(first) ||
      !SetUpTriangle(windowVertices_[first.a], windowVertices_[first.b], windowVertices_[first.c],
                     D3DCULL_NONE, triangle)) {
    return false;
  }
  const TrianglePlanes planes = MakeTrianglePlanes(triangle, shading);
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const AttributePlane& u = planes.texel[stage][0];
    const AttributePlane& v = planes.texel[stage][1];
    // At a fraction of a texel every pixel is filtered, which pays bands.
    if (shading.stages[stage].readsTexture &&
        (!MapsTexelPerPixel(u, v) || (TexelPosition(u.base) & 255) != 0 ||
         (TexelPosition(v.base) & 255) != 0)) {
      return false;
    }
  }
  return true;
}

void PreparedTriangles::Draw(const RenderTarget& target, UINT first, UINT end) const {
  const auto drawTriangle = path == RasterPath::kFast ? DrawTriangleSpans : DrawTriangleReference;
  // A triangle that came through clipping whole is kept back for one step,
  // in case it and the next make a rectangle for the fast path.
  // The kept triangle stays in its slot: copying it would read back stores
  // of another width just made.
  ClippedPolygon polygons[2];
  SnappedTriangle snapped[2];
  bool havePending = false;
  int slot = 0;
  // Bump offsets move texels off the one-texel-per-pixel walk.
  const bool rectangles = path == RasterPath::kFast && !shading.bumps;
  const bool wraps = WrapsCoordinates(shading);
  const PlaneMaker planeMaker(shading);
  RectangleCache rectangleSetUps(shading, (end - first) / 2);
  // Cells filtered for this call alone: a draw, or one band of it on one
  // thread.
  FilteredCells cells;
  for (UINT index = first; index < end; ++index) {
    // A band passes over the many triangles of a draw outside its rows
    // before setting them up.
    if (!triangleRows_.empty() && (triangleRows_[index].bottom <= target.scissor.top ||
                                   triangleRows_[index].top >= target.scissor.bottom)) {
      continue;
    }
    const Triangle triangle = SharedTriangle(index);
    ClippedPolygon& polygon = polygons[slot];
    const ScreenVertex* corners[3];
    // Nearly every triangle lies wholly inside: its window vertices are
    // those of the draw.
    const bool shared = !wraps && Inside(triangle);
    if (shared) {
      corners[0] = &windowVertices_[triangle.a];
      corners[1] = &windowVertices_[triangle.b];
      corners[2] = &windowVertices_[triangle.c];
    } else {
      ClipVertex a = ClipVertexOf(triangle.a), b = ClipVertexOf(triangle.b),
                 c = ClipVertexOf(triangle.c);
      if (wraps) {
        WrapCoordinates(shading, a, b, c);
      }
      ClipTriangle(a, b, c, transform, polygon);
      for (int corner = 0; corner < 3; ++corner) {
        corners[corner] = &polygon.vertices[corner];
      }
    }
    const bool uncut = shared || (polygon.count == 3 && !polygon.cut);
    SnappedTriangle& whole = snapped[slot];
    const SnappedTriangle& pending = snapped[1 - slot];
    const bool candidate = rectangles && uncut &&
                           SetUpTriangle(*corners[0], *corners[1], *corners[2], cullMode, whole);
    if (havePending) {
      havePending = false;
      if (candidate && index + 1 < end) {
        PrefetchNextQuad(index + 1, target);
      }
      if (candidate &&
          DrawRectangle(target, planeMaker, rectangleSetUps, cells, pending, whole)) {
        continue;
      }
      drawTriangle(target, shading, pending);
    }
    if (candidate) {
      havePending = true;
      slot = 1 - slot;
      continue;
    }
    if (shared) {
      SnappedTriangle part;
      if (SetUpTriangle(*corners[0], *corners[1], *corners[2], cullMode, part)) {
        drawTriangle(target, shading, part);
      }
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
    drawTriangle(target, shading, snapped[1 - slot]);
  }
}

bool PreparedTriangles::DrawRectangle(const RenderTarget& target, const PlaneMaker& planeMaker,
                                      RectangleCache& setUps, FilteredCells& cells,
                                      const SnappedTriangle& first,
                                      const SnappedTriangle& second) const {
  RectangleBounds bounds;
  TrianglePlanes planes;
  return setUps.SetUp(planeMaker, first, second, bounds, planes) &&
         DrawSetUpRectangle(target, shading, bounds, planes, &cells);
}

void PreparedTriangles::PrefetchNextQuad(UINT index, const RenderTarget& target) const {
  Triangle next{};
  AssembleTriangle(type, index, next);
  const UINT corner = sources_[next.a];
  if (!inside_[corner]) {
    return;
  }
  PrefetchRowsFrom(target, windowVertices_[corner].x, windowVertices_[corner].y);
}

void PrimitiveDrawer::DrawPoints(const ShadingSetup& shading, const VertexTransform& transform,
                                 const RenderTarget& target, bool sprites, RasterPath path) const {
  if (sprites && path == RasterPath::kFast && PointSpriteList::Draws(shading)) {
    PointSpriteList list(target, shading);
    for (std::size_t index = 0; index < points_.size(); ++index) {
      ScreenVertex point;
      if (PointToWindow(points_[index], transform, point)) {
        list.Draw(point, pointSizes_[index]);
      }
    }
    list.Flush();
    return;
  }
  for (std::size_t index = 0; index < points_.size(); ++index) {
    ScreenVertex point;
    if (PointToWindow(points_[index], transform, point)) {
      DrawPoint(target, shading, point, pointSizes_[index], sprites, path);
    }
  }
}

}  // namespace platform::d3d
