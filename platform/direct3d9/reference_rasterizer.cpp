// Per-pixel triangle rasterising.
#include "platform/direct3d9/reference_rasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

struct Barycentric {
  double weight[3];

  double Of(float a, float b, float c) const {
    return weight[0] * a + weight[1] * b + weight[2] * c;
  }
};

std::uint8_t Channel(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

Rgba InterpolatedDiffuse(const SnappedTriangle& triangle, const Barycentric& at, bool flat) {
  const float* d[3];
  for (int index = 0; index < 3; ++index) {
    d[index] = triangle.vertices[index]->attributes.diffuse;
  }
  if (flat) {
    const float* first = triangle.first->attributes.diffuse;
    return Rgba{Channel(first[0]), Channel(first[1]), Channel(first[2]), Channel(first[3])};
  }
  return Rgba{Channel(at.Of(d[0][0], d[1][0], d[2][0])), Channel(at.Of(d[0][1], d[1][1], d[2][1])),
              Channel(at.Of(d[0][2], d[1][2], d[2][2])), Channel(at.Of(d[0][3], d[1][3], d[2][3]))};
}

// Whether more than one texel of the stage's texture falls on a pixel; the
// mapping is affine, so one answer holds for the whole triangle.
bool Minifies(const SnappedTriangle& triangle, int stage, const PixelBuffer& texels) {
  const auto& t = triangle;
  const double dwdx[3] = {double(t.y[1] - t.y[2]), double(t.y[2] - t.y[0]), double(t.y[0] - t.y[1])};
  const double dwdy[3] = {double(t.x[2] - t.x[1]), double(t.x[0] - t.x[2]), double(t.x[1] - t.x[0])};
  double du[2] = {0, 0};
  double dv[2] = {0, 0};
  for (int index = 0; index < 3; ++index) {
    const float* uv = t.vertices[index]->attributes.uv[stage];
    du[0] += uv[0] * dwdx[index];
    du[1] += uv[0] * dwdy[index];
    dv[0] += uv[1] * dwdx[index];
    dv[1] += uv[1] * dwdy[index];
  }
  const double scale = double{kSubpixelOne} / double(t.area);
  const double texelsPerPixel =
      std::abs(du[0] * dv[1] - du[1] * dv[0]) * scale * scale * texels.width() * texels.height();
  return texelsPerPixel > 1.0;
}

}  // namespace

void DrawTriangleReference(const RenderTarget& target, const ShadingSetup& shading,
                           const SnappedTriangle& triangle) {
  const auto& t = triangle;
  const int left = std::max(target.scissor.left,
                            FirstPixelFrom(std::min({t.x[0], t.x[1], t.x[2]})));
  const int right =
      std::min<std::int64_t>(target.scissor.right, (std::max({t.x[0], t.x[1], t.x[2]}) >> kSubpixelBits) + 1);
  const int top = std::max(target.scissor.top, FirstPixelFrom(std::min({t.y[0], t.y[1], t.y[2]})));
  const int bottom =
      std::min<std::int64_t>(target.scissor.bottom, (std::max({t.y[0], t.y[1], t.y[2]}) >> kSubpixelBits) + 1);

  bool minifying[kStageCount] = {};
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const PixelBuffer* texels = shading.stages[stage].sampler.texels;
    minifying[stage] = texels != nullptr && Minifies(t, stage, *texels);
  }
  const int edges[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  const bool opaqueTarget = target.pixels->opaque();
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = target.pixels->Row(y);
    for (int x = left; x < right; ++x) {
      const std::int64_t px = x * kSubpixelOne;
      const std::int64_t py = y * kSubpixelOne;
      Barycentric at{};
      bool inside = true;
      for (int edge = 0; edge < 3 && inside; ++edge) {
        const int from = edges[edge][0];
        const int to = edges[edge][1];
        const std::int64_t w = EdgeFunction(t.x[from], t.y[from], t.x[to], t.y[to], px, py);
        inside = w > 0 || (w == 0 && IsTopLeftEdge(t.x[from], t.y[from], t.x[to], t.y[to]));
        at.weight[edge] = double(w) / double(t.area);
      }
      if (!inside) {
        continue;
      }
      Rgba texels[kStageCount];
      for (int stage = 0; stage < shading.stageCount; ++stage) {
        const StageSetup& setup = shading.stages[stage];
        if (!setup.readsTexture) {
          continue;
        }
        const double u = at.Of(t.vertices[0]->attributes.uv[stage][0],
                                    t.vertices[1]->attributes.uv[stage][0],
                                    t.vertices[2]->attributes.uv[stage][0]);
        const double v = at.Of(t.vertices[0]->attributes.uv[stage][1],
                                    t.vertices[1]->attributes.uv[stage][1],
                                    t.vertices[2]->attributes.uv[stage][1]);
        texels[stage] = SampleTexture(setup.sampler, u, v, minifying[stage]);
      }
      WriteShadedPixel(shading, InterpolatedDiffuse(t, at, shading.flatShading), texels, row[x],
                       opaqueTarget);
    }
  }
}

}  // namespace platform::d3d
