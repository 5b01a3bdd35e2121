// Snapping and culling.
#include "platform/direct3d9/triangle_setup.h"

#include <utility>

namespace platform::d3d {

bool SetUpTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                   DWORD cullMode, SnappedTriangle& triangle) {
  triangle.vertices[0] = &a;
  triangle.vertices[1] = &b;
  triangle.vertices[2] = &c;
  triangle.first = &a;
  for (int index = 0; index < 3; ++index) {
    triangle.x[index] = Snap(triangle.vertices[index]->x);
    triangle.y[index] = Snap(triangle.vertices[index]->y);
  }
  std::int64_t area = EdgeFunction(triangle.x[0], triangle.y[0], triangle.x[1], triangle.y[1],
                                   triangle.x[2], triangle.y[2]);
  const bool clockwise = area > 0;
  if (area == 0 || (cullMode == D3DCULL_CCW && !clockwise) ||
      (cullMode == D3DCULL_CW && clockwise)) {
    return false;
  }
  if (!clockwise) {
    std::swap(triangle.vertices[1], triangle.vertices[2]);
    std::swap(triangle.x[1], triangle.x[2]);
    std::swap(triangle.y[1], triangle.y[2]);
    area = -area;
  }
  triangle.area = area;
  return true;
}

}  // namespace platform::d3d
