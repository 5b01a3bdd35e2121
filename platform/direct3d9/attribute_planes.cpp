// Setting up a triangle's attribute planes from its snapped vertices.
#include "platform/direct3d9/attribute_planes.h"

#include <algorithm>
#include <cmath>

namespace platform::d3d {
namespace {

// Bounds that keep every evaluation within the guard band far from overflow.
constexpr double kBaseLimit = 4.5e15;      // about 2^52
constexpr double kGradientLimit = 1.0e12;  // about 2^40 per pixel

// Rounds half away from zero, without a library call.
std::int64_t Fixed(double value, double limit) {
  const double clamped = std::clamp(value, -limit, limit);
  return static_cast<std::int64_t>(clamped + (clamped < 0 ? -0.5 : 0.5));
}

// A linear attribute of the triangle, in double: its value at the origin
// pixel and its change per pixel.
struct LinearAttribute {
  double base, dx, dy;
};

class PlaneBuilder {
 public:
  PlaneBuilder(const SnappedTriangle& triangle, int originX, int originY) {
    const auto& t = triangle;
    const int edges[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const double perArea = 1.0 / double(t.area);
    for (int vertex = 0; vertex < 3; ++vertex) {
      const int from = edges[vertex][0];
      const int to = edges[vertex][1];
      // Vertex i's weight is the edge function of the edge facing it.
      weightAtOrigin_[vertex] =
          double(EdgeFunction(t.x[from], t.y[from], t.x[to], t.y[to], originX * kSubpixelOne,
                              originY * kSubpixelOne)) *
          perArea;
      weightDx_[vertex] = double(-(t.y[to] - t.y[from]) * kSubpixelOne) * perArea;
      weightDy_[vertex] = double((t.x[to] - t.x[from]) * kSubpixelOne) * perArea;
    }
  }

  LinearAttribute Of(double a, double b, double c) const {
    const double values[3] = {a, b, c};
    LinearAttribute result{0, 0, 0};
    for (int vertex = 0; vertex < 3; ++vertex) {
      result.base += values[vertex] * weightAtOrigin_[vertex];
      result.dx += values[vertex] * weightDx_[vertex];
      result.dy += values[vertex] * weightDy_[vertex];
    }
    return result;
  }

 private:
  double weightAtOrigin_[3];
  double weightDx_[3];
  double weightDy_[3];
};

AttributePlane ToPlane(const LinearAttribute& linear, double scale, double offset) {
  return AttributePlane{Fixed((linear.base * scale + offset) * (1 << kPlaneFractionBits), kBaseLimit),
                        Fixed(linear.dx * scale * (1 << kPlaneFractionBits), kGradientLimit),
                        Fixed(linear.dy * scale * (1 << kPlaneFractionBits), kGradientLimit)};
}

AttributePlane ConstantPlane(double value) {
  return AttributePlane{Fixed(value * (1 << kPlaneFractionBits), kBaseLimit), 0, 0};
}

// Whether more than one texel falls on a pixel; the mapping is affine, so
// one answer holds for the whole triangle.
bool Minifies(const LinearAttribute& u, const LinearAttribute& v, const PixelBuffer& texels) {
  const double texelsPerPixel =
      std::abs(u.dx * v.dy - u.dy * v.dx) * texels.width() * texels.height();
  return texelsPerPixel > 1.0;
}

}  // namespace

TrianglePlanes MakeTrianglePlanes(const SnappedTriangle& triangle, const ShadingSetup& shading) {
  const auto& t = triangle;
  // Only the planes of the draw's stages are set: clearing all of them would
  // cost more than setting up a rectangle's.
  TrianglePlanes planes;
  planes.originX = FirstPixelFrom(std::min({t.x[0], t.x[1], t.x[2]}));
  planes.originY = FirstPixelFrom(std::min({t.y[0], t.y[1], t.y[2]}));
  const PlaneBuilder builder(triangle, planes.originX, planes.originY);
  const Attributes* a[3] = {&t.vertices[0]->attributes, &t.vertices[1]->attributes,
                            &t.vertices[2]->attributes};
  for (int channel = 0; channel < 4; ++channel) {
    const float first = a[0]->diffuse[channel];
    // A channel equal at all three vertices is exactly constant.
    const bool constant = first == a[1]->diffuse[channel] && first == a[2]->diffuse[channel];
    planes.diffuse[channel] =
        shading.flatShading ? ConstantPlane(t.first->attributes.diffuse[channel])
        : constant          ? ConstantPlane(first)
                            : ToPlane(builder.Of(first, a[1]->diffuse[channel], a[2]->diffuse[channel]),
                                      1.0, 0.0);
  }
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const PixelBuffer* texels = shading.stages[stage].sampler.texels;
    if (!shading.stages[stage].readsTexture || texels == nullptr) {
      planes.texel[stage][0] = planes.texel[stage][1] = AttributePlane{0, 0, 0};
      planes.minifying[stage] = false;
      continue;
    }
    const LinearAttribute u = builder.Of(a[0]->uv[stage][0], a[1]->uv[stage][0], a[2]->uv[stage][0]);
    const LinearAttribute v = builder.Of(a[0]->uv[stage][1], a[1]->uv[stage][1], a[2]->uv[stage][1]);
    // Positions in 1/256 texels, texel centres on whole steps.
    planes.texel[stage][0] = ToPlane(u, 256.0 * texels->width(), -128.0);
    planes.texel[stage][1] = ToPlane(v, 256.0 * texels->height(), -128.0);
    planes.minifying[stage] = Minifies(u, v, *texels);
  }
  return planes;
}

}  // namespace platform::d3d
