// A window-space triangle ready for rasterising: vertices snapped to 1/256
// pixel, culled by winding, and ordered clockwise as displayed (y points
// down). Coverage follows the top-left rule: a pixel centre exactly on an
// edge belongs to the triangle only when the edge is a top or a left edge, so
// triangles sharing an edge neither overlap nor leave a gap.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/direct3d9/geometry.h"

namespace platform::d3d {

inline constexpr int kSubpixelBits = 8;
inline constexpr std::int64_t kSubpixelOne = 1 << kSubpixelBits;

struct PixelRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

inline PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

inline int Area(const PixelRect& rect) {
  return std::max(0, rect.right - rect.left) * std::max(0, rect.bottom - rect.top);
}

struct SnappedTriangle {
  std::int64_t x[3], y[3];
  std::int64_t area;  // twice the area, in square subpixels; > 0
  const ScreenVertex* vertices[3];
  const ScreenVertex* first;  // the vertex that gives flat shading its colour
};

// A window coordinate in subpixels, rounded half away from zero, without a
// library call.
inline std::int64_t Snap(float coordinate) {
  const double subpixels = coordinate * double{kSubpixelOne};
  return static_cast<std::int64_t>(subpixels + (subpixels < 0 ? -0.5 : 0.5));
}

// False when the triangle is degenerate or culled by `cullMode`.
bool SetUpTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                   DWORD cullMode, SnappedTriangle& triangle);

// The edge function of edge from → to at a point: > 0 on the inside.
inline std::int64_t EdgeFunction(std::int64_t fromX, std::int64_t fromY, std::int64_t toX,
                                 std::int64_t toY, std::int64_t x, std::int64_t y) {
  return (toX - fromX) * (y - fromY) - (toY - fromY) * (x - fromX);
}

// Whether a pixel centre on edge from → to belongs to the triangle.
inline bool IsTopLeftEdge(std::int64_t fromX, std::int64_t fromY, std::int64_t toX,
                          std::int64_t toY) {
  return toY < fromY || (toY == fromY && toX > fromX);
}

// The first pixel whose centre is at or after a subpixel coordinate.
inline int FirstPixelFrom(std::int64_t subpixels) {
  return static_cast<int>((subpixels + kSubpixelOne - 1) >> kSubpixelBits);
}

}  // namespace platform::d3d
