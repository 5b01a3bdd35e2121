// A triangle list drawn straight from its vertex bytes, two triangles at a
// time: a layer of tiles is a list of quads whose second triangle repeats two
// corners of its first. Each pair's distinct vertices are read and placed in
// the window once, kept on the stack rather than in per-draw arrays, and the
// pair goes to the rectangle fast path; pairs that are no rectangle, and
// triangles that need clipping, are drawn as the triangles they are. The
// draw's rectangles share one plane maker, and the set-up of the pairs it
// repeats is kept.
#pragma once

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/geometry.h"
#include "platform/direct3d9/rectangle_cache.h"
#include "platform/direct3d9/render_target.h"

namespace platform::d3d {

class QuadList {
 public:
  // Whether a draw of this shading may be drawn so: wrapped coordinates are
  // moved per triangle and bump offsets leave the rectangle path.
  static bool Takes(const ShadingSetup& shading);

  QuadList(const RenderTarget& target, const ShadingSetup& shading,
           const VertexTransform& transform, const VertexLayout& layout, DWORD cullMode,
           UINT triangleCount);

  // Draws the triangles from vertices `stride` bytes apart.
  void Draw(const std::uint8_t* data, UINT stride);

 private:
  // The vertices of one pair of triangles (or of the list's last triangle
  // alone); a vertex repeating the bytes of one two or three before it in
  // the pair stands for that one.
  struct Pair {
    int triangles = 0;
    ScreenVertex vertices[6];
    float clip[6][4];
    bool inside[6];
    int source[6];
    const std::uint8_t* bytes[6];
  };
  struct Halves {
    SnappedTriangle snapped[2];
    bool setUp[2] = {false, false};
    bool inside[2] = {false, false};
  };

  void Read(const std::uint8_t* bytes, UINT stride, int triangles, Pair& pair) const;
  void SetUp(const Pair& pair, Halves& halves) const;
  // The first rows of the pair drawn next (PrefetchRowsFrom).
  void PrefetchRows(const Pair& pair) const;
  void DrawPair(const Pair& pair, const Halves& halves);
  void DrawClipped(const Pair& pair, int triangle) const;
  bool SetUpRectangleOf(const Pair& pair, const Halves& halves, RectangleBounds& bounds,
                        TrianglePlanes& planes);

  const RenderTarget target_;
  const ShadingSetup& shading_;
  const VertexTransform& transform_;
  UINT triangleCount_;
  std::size_t vertexSize_;
  DWORD cullMode_;
  VertexReader reader_;
  PlaneMaker planeMaker_;
  RectangleCache rectangles_;
};

}  // namespace platform::d3d
