// Setting up a triangle's attribute planes from its snapped vertices.
#include "platform/direct3d9/attribute_planes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::d3d {
namespace {

// A linear attribute of the triangle, in double: its value at the origin
// pixel and its change per pixel.
struct LinearAttribute {
  double base, dx, dy;
};

inline TriangleWeights WeightsAt(const SnappedTriangle& t, int originX, int originY) {
  const int edges[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  const double perArea = 1.0 / double(t.area);
  TriangleWeights weights;
  for (int vertex = 0; vertex < 3; ++vertex) {
    const int from = edges[vertex][0];
    const int to = edges[vertex][1];
    // Vertex i's weight is the edge function of the edge facing it.
    weights.atOrigin[vertex] =
        double(EdgeFunction(t.x[from], t.y[from], t.x[to], t.y[to], originX * kSubpixelOne,
                            originY * kSubpixelOne)) *
        perArea;
    weights.dx[vertex] = double(-(t.y[to] - t.y[from]) * kSubpixelOne) * perArea;
    weights.dy[vertex] = double((t.x[to] - t.x[from]) * kSubpixelOne) * perArea;
  }
  return weights;
}

inline LinearAttribute Of(const TriangleWeights& weights, double a, double b, double c) {
  const double values[3] = {a, b, c};
  LinearAttribute result{0, 0, 0};
  for (int vertex = 0; vertex < 3; ++vertex) {
    result.base += values[vertex] * weights.atOrigin[vertex];
    result.dx += values[vertex] * weights.dx[vertex];
    result.dy += values[vertex] * weights.dy[vertex];
  }
  return result;
}

// Bounds that keep every evaluation within the guard band far from overflow.
constexpr double kBaseLimit = 4.5e15;      // about 2^52
constexpr double kGradientLimit = 1.0e12;  // about 2^40 per pixel

// Rounds half away from zero, without a library call.
inline std::int64_t Fixed(double value, double limit) {
  const double clamped = std::clamp(value, -limit, limit);
  return static_cast<std::int64_t>(clamped + (clamped < 0 ? -0.5 : 0.5));
}

inline AttributePlane ToPlane(const LinearAttribute& linear, double scale, double offset) {
  return AttributePlane{Fixed((linear.base * scale + offset) * (1 << kPlaneFractionBits), kBaseLimit),
                        Fixed(linear.dx * scale * (1 << kPlaneFractionBits), kGradientLimit),
                        Fixed(linear.dy * scale * (1 << kPlaneFractionBits), kGradientLimit)};
}

inline AttributePlane ConstantPlane(double value) {
  return AttributePlane{Fixed(value * (1 << kPlaneFractionBits), kBaseLimit), 0, 0};
}

// Whether more than one texel falls on a pixel; the mapping is affine, so
// one answer holds for the whole triangle.
bool Minifies(const LinearAttribute& u, const LinearAttribute& v, double width, double height) {
  const double texelsPerPixel = std::abs(u.dx * v.dy - u.dy * v.dx) * width * height;
  return texelsPerPixel > 1.0;
}

// Whether each diffuse channel is equal at all three vertices, so exactly
// constant.
bool ConstantDiffuse(const SnappedTriangle& t) {
  const float* a = t.vertices[0]->attributes.diffuse;
  const float* b = t.vertices[1]->attributes.diffuse;
  const float* c = t.vertices[2]->attributes.diffuse;
  bool constant = true;
  for (int channel = 0; channel < 4; ++channel) {
    constant &= a[channel] == b[channel] && a[channel] == c[channel];
  }
  return constant;
}

// Texture coordinate `axis` of a stage across the triangle.
LinearAttribute CoordinateOf(const TriangleWeights& weights, const SnappedTriangle& t, int stage,
                             int axis) {
  return Of(weights, t.vertices[0]->attributes.uv[stage][axis],
            t.vertices[1]->attributes.uv[stage][axis], t.vertices[2]->attributes.uv[stage][axis]);
}

// Positions in 1/256 texels, texel centres on whole steps.
AttributePlane TexelPlane(const LinearAttribute& coordinate, double size) {
  return ToPlane(coordinate, 256.0 * size, -128.0);
}

// Whether two colours have the same bits, by two words each: a library
// call would cost more than the planes it saves.
bool SameBits(const float* a, const float* b) {
  std::uint64_t words[4];
  std::memcpy(words, a, 16);
  std::memcpy(words + 2, b, 16);
  return ((words[0] ^ words[2]) | (words[1] ^ words[3])) == 0;
}

// The diffuse planes one by one: the first vertex's colour under flat
// shading, a channel equal at all three vertices exactly constant.
inline void MakeEachDiffuse(const TriangleWeights& weights, const SnappedTriangle& t,
                            bool flatShading, AttributePlane (&diffuse)[4]) {
  const Attributes* a[3] = {&t.vertices[0]->attributes, &t.vertices[1]->attributes,
                            &t.vertices[2]->attributes};
  for (int channel = 0; channel < 4; ++channel) {
    const float first = a[0]->diffuse[channel];
    const float second = a[1]->diffuse[channel];
    const float third = a[2]->diffuse[channel];
    diffuse[channel] = flatShading ? ConstantPlane(t.first->attributes.diffuse[channel])
                       : first == second && first == third
                           ? ConstantPlane(first)
                           : ToPlane(Of(weights, first, second, third), 1.0, 0.0);
  }
}

inline void MakeTexelPlanes(const TriangleWeights& weights, const SnappedTriangle& t, int stage,
                            double width, double height, TrianglePlanes& planes) {
  const LinearAttribute u = CoordinateOf(weights, t, stage, 0);
  const LinearAttribute v = CoordinateOf(weights, t, stage, 1);
  planes.texel[stage][0] = TexelPlane(u, width);
  planes.texel[stage][1] = TexelPlane(v, height);
  planes.minifying[stage] = Minifies(u, v, width, height);
}

}  // namespace

inline void PlaneMaker::MakeDiffuse(const TriangleWeights& weights, const SnappedTriangle& t,
                                    AttributePlane (&diffuse)[4]) const {
  if (!shading_.flatShading && !ConstantDiffuse(t)) {
    MakeEachDiffuse(weights, t, false, diffuse);
    return;
  }
  // A constant colour's planes depend on its bits alone, and a draw's
  // triangles mostly share one colour.
  const float* colour =
      shading_.flatShading ? t.first->attributes.diffuse : t.vertices[0]->attributes.diffuse;
  if (!remembersDiffuse_ || !SameBits(colour, rememberedColour_)) {
    std::memcpy(rememberedColour_, colour, sizeof rememberedColour_);
    for (int channel = 0; channel < 4; ++channel) {
      rememberedDiffuse_[channel] = ConstantPlane(colour[channel]);
    }
    remembersDiffuse_ = true;
  }
  std::copy(std::begin(rememberedDiffuse_), std::end(rememberedDiffuse_), diffuse);
}

inline const TriangleWeights& PlaneMaker::WeightsOf(const SnappedTriangle& t, int originX,
                                                    int originY) const {
  // The weights depend on the corners relative to the origin alone, which
  // the two halves of each rectangle in a layer of tiles repeat.
  std::int64_t x[3], y[3];
  for (int vertex = 0; vertex < 3; ++vertex) {
    x[vertex] = t.x[vertex] - originX * kSubpixelOne;
    y[vertex] = t.y[vertex] - originY * kSubpixelOne;
  }
  for (RememberedShape& shape : shapes_) {
    if (shape.valid && shape.area == t.area && std::equal(x, x + 3, shape.x) &&
        std::equal(y, y + 3, shape.y)) {
      return shape.weights;
    }
  }
  RememberedShape& shape = shapes_[nextShape_];
  nextShape_ = (nextShape_ + 1) % kRememberedShapes;
  shape.valid = true;
  shape.area = t.area;
  std::copy(x, x + 3, shape.x);
  std::copy(y, y + 3, shape.y);
  shape.weights = WeightsAt(t, originX, originY);
  return shape.weights;
}

PlaneMaker::PlaneMaker(const ShadingSetup& shading) : shading_(shading) {
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const PixelBuffer* texels = shading.stages[stage].sampler.texels;
    if (shading.stages[stage].readsTexture && texels != nullptr) {
      reading_[readingCount_++] =
          TexelStage{stage, double(texels->width()), double(texels->height())};
    } else {
      blankStages_[blankCount_++] = stage;
    }
  }
}

void PlaneMaker::Make(const SnappedTriangle& triangle, TrianglePlanes& planes) const {
  const auto& t = triangle;
  planes.originX = PlaneOrigin(t.x);
  planes.originY = PlaneOrigin(t.y);
  const TriangleWeights& weights = WeightsOf(triangle, planes.originX, planes.originY);
  MakeDiffuse(weights, t, planes.diffuse);
  // Only the planes of the draw's stages are set: clearing all of them would
  // cost more than setting up a rectangle's.
  for (int index = 0; index < blankCount_; ++index) {
    const int stage = blankStages_[index];
    planes.texel[stage][0] = planes.texel[stage][1] = AttributePlane{0, 0, 0};
    planes.minifying[stage] = false;
  }
  for (int index = 0; index < readingCount_; ++index) {
    const TexelStage& reading = reading_[index];
    MakeTexelPlanes(weights, t, reading.stage, reading.width, reading.height, planes);
  }
}

bool PlaneMaker::Shares(const SnappedTriangle& triangle, const TrianglePlanes& planes) const {
  const auto& t = triangle;
  if (PlaneOrigin(t.x) != planes.originX || PlaneOrigin(t.y) != planes.originY) {
    return false;
  }
  for (const AttributePlane& diffuse : planes.diffuse) {
    if (diffuse.dx != 0 || diffuse.dy != 0) {
      return false;
    }
  }
  for (int index = 0; index < blankCount_; ++index) {
    const int stage = blankStages_[index];
    if (!SamePlane(planes.texel[stage][0], AttributePlane{0, 0, 0}) ||
        !SamePlane(planes.texel[stage][1], AttributePlane{0, 0, 0}) || planes.minifying[stage]) {
      return false;
    }
  }
  const TriangleWeights& weights = WeightsOf(triangle, planes.originX, planes.originY);
  AttributePlane diffuse[4];
  MakeDiffuse(weights, t, diffuse);
  for (int channel = 0; channel < 4; ++channel) {
    if (!SamePlane(diffuse[channel], planes.diffuse[channel])) {
      return false;
    }
  }
  for (int index = 0; index < readingCount_; ++index) {
    const TexelStage& reading = reading_[index];
    const int stage = reading.stage;
    const LinearAttribute u = CoordinateOf(weights, t, stage, 0);
    if (!SamePlane(TexelPlane(u, reading.width), planes.texel[stage][0])) {
      return false;
    }
    const LinearAttribute v = CoordinateOf(weights, t, stage, 1);
    if (!SamePlane(TexelPlane(v, reading.height), planes.texel[stage][1]) ||
        Minifies(u, v, reading.width, reading.height) != planes.minifying[stage]) {
      return false;
    }
  }
  return true;
}

TrianglePlanes MakeTrianglePlanes(const SnappedTriangle& triangle, const ShadingSetup& shading) {
  const auto& t = triangle;
  // Only the planes of the draw's stages are set: clearing all of them would
  // cost more than setting up a rectangle's.
  TrianglePlanes planes;
  planes.originX = PlaneOrigin(t.x);
  planes.originY = PlaneOrigin(t.y);
  const TriangleWeights weights = WeightsAt(t, planes.originX, planes.originY);
  MakeEachDiffuse(weights, t, shading.flatShading, planes.diffuse);
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const PixelBuffer* texels = shading.stages[stage].sampler.texels;
    if (!shading.stages[stage].readsTexture || texels == nullptr) {
      planes.texel[stage][0] = planes.texel[stage][1] = AttributePlane{0, 0, 0};
      planes.minifying[stage] = false;
      continue;
    }
    MakeTexelPlanes(weights, t, stage, texels->width(), texels->height(), planes);
  }
  return planes;
}

}  // namespace platform::d3d
