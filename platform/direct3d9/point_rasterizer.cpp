// Point and point-sprite rasterising.
#include "platform/direct3d9/point_rasterizer.h"

#include <algorithm>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/rectangle_fast_path.h"
#include "platform/direct3d9/reference_rasterizer.h"
#include "platform/direct3d9/span_rasterizer.h"
#include "platform/direct3d9/stage_sampling.h"

namespace platform::d3d {
namespace {

// A texture coordinate as a texel position in 1/256 texels (texel centres
// on whole steps), limited as the planes limit theirs.
int TexelPositionOf(float coordinate, int size) {
  const double position = double(coordinate) * 256.0 * size - 128.0;
  const double limit = double(kTexelPositionLimit);
  const double clamped = std::clamp(position, -limit, limit);
  return static_cast<int>(clamped + (clamped < 0 ? -0.5 : 0.5));
}

void DrawFlatPoint(const RenderTarget& target, const ShadingSetup& shading,
                   const ScreenVertex& point, float size) {
  const float half = 0.5f * size;
  const int left = std::max(target.scissor.left, FirstPixelFrom(Snap(point.x - half)));
  const int right = std::min(target.scissor.right, FirstPixelFrom(Snap(point.x + half)));
  const int top = std::max(target.scissor.top, FirstPixelFrom(Snap(point.y - half)));
  const int bottom = std::min(target.scissor.bottom, FirstPixelFrom(Snap(point.y + half)));
  if (left >= right || top >= bottom) {
    return;
  }
  int positions[kStageCount][2] = {};
  const bool minifying[kStageCount] = {};
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const PixelBuffer* texels = shading.stages[stage].sampler.texels;
    if (texels != nullptr) {
      positions[stage][0] = TexelPositionOf(point.attributes.uv[stage][0], texels->width());
      positions[stage][1] = TexelPositionOf(point.attributes.uv[stage][1], texels->height());
    }
  }
  Rgba texels[kStageCount];
  SampleStages(shading, positions, minifying, texels);
  const Rgba diffuse{static_cast<std::uint8_t>(point.attributes.diffuse[0]),
                     static_cast<std::uint8_t>(point.attributes.diffuse[1]),
                     static_cast<std::uint8_t>(point.attributes.diffuse[2]),
                     static_cast<std::uint8_t>(point.attributes.diffuse[3])};
  const bool opaqueTarget = target.pixels->opaque();
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = target.pixels->Row(y);
    for (int x = left; x < right; ++x) {
      WriteShadedPixel(shading, diffuse, texels, row[x], opaqueTarget);
    }
  }
}

void DrawSprite(const RenderTarget& target, const ShadingSetup& shading, const ScreenVertex& point,
                float size, RasterPath path) {
  const float half = 0.5f * size;
  ScreenVertex corners[4];
  for (int corner = 0; corner < 4; ++corner) {
    const float right = float(corner & 1);
    const float bottom = float(corner >> 1);
    ScreenVertex& vertex = corners[corner];
    vertex = point;
    vertex.x = point.x - half + size * right;
    vertex.y = point.y - half + size * bottom;
    for (int stage = 0; stage < shading.stageCount; ++stage) {
      vertex.attributes.uv[stage][0] = right;
      vertex.attributes.uv[stage][1] = bottom;
    }
  }
  SnappedTriangle halves[2];
  if (!SetUpTriangle(corners[0], corners[1], corners[2], D3DCULL_NONE, halves[0]) ||
      !SetUpTriangle(corners[1], corners[3], corners[2], D3DCULL_NONE, halves[1])) {
    return;
  }
  if (path == RasterPath::kFast && !shading.bumps &&
      DrawRectangleFast(target, shading, halves[0], halves[1])) {
    return;
  }
  const auto drawTriangle = path == RasterPath::kFast ? DrawTriangleSpans : DrawTriangleReference;
  drawTriangle(target, shading, halves[0]);
  drawTriangle(target, shading, halves[1]);
}

}  // namespace

void DrawPoint(const RenderTarget& target, const ShadingSetup& shading, const ScreenVertex& point,
               float size, bool sprite, RasterPath path) {
  if (sprite) {
    DrawSprite(target, shading, point, size, path);
  } else {
    DrawFlatPoint(target, shading, point, size);
  }
}

}  // namespace platform::d3d
