// Recognising 1:1 rectangles and drawing them span by span.
#include "platform/direct3d9/rectangle_fast_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

// How far, in texels, a mapping may stray from whole texels and still be
// read exactly by the reference path's 1/256-texel rounding.
constexpr double kTexelTolerance = 1.0 / 1024;

enum Corner { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3 };

struct Rectangle {
  std::int64_t left, top, right, bottom;  // subpixels
  const Attributes* corners[4];
};

bool SameAttributes(const Attributes& a, const Attributes& b) {
  return std::memcmp(&a, &b, sizeof(Attributes)) == 0;
}

// Which corner each triangle lacks; -1 when a vertex is not on a corner or
// two vertices on one corner disagree.
int AssignCorners(const SnappedTriangle& triangle, Rectangle& rectangle) {
  int missing = kTopLeft + kTopRight + kBottomLeft + kBottomRight;
  for (int index = 0; index < 3; ++index) {
    const bool onRight = triangle.x[index] == rectangle.right;
    const bool onBottom = triangle.y[index] == rectangle.bottom;
    if ((!onRight && triangle.x[index] != rectangle.left) ||
        (!onBottom && triangle.y[index] != rectangle.top)) {
      return -1;
    }
    const int corner = (onRight ? 1 : 0) + (onBottom ? 2 : 0);
    const Attributes& attributes = triangle.vertices[index]->attributes;
    if (rectangle.corners[corner] != nullptr && !SameAttributes(*rectangle.corners[corner], attributes)) {
      return -1;
    }
    rectangle.corners[corner] = &attributes;
    missing -= corner;
  }
  return missing;
}

bool FindRectangle(const SnappedTriangle& first, const SnappedTriangle& second, Rectangle& rectangle) {
  rectangle.left = std::min({first.x[0], first.x[1], first.x[2]});
  rectangle.right = std::max({first.x[0], first.x[1], first.x[2]});
  rectangle.top = std::min({first.y[0], first.y[1], first.y[2]});
  rectangle.bottom = std::max({first.y[0], first.y[1], first.y[2]});
  std::fill(std::begin(rectangle.corners), std::end(rectangle.corners), nullptr);
  const int firstMissing = AssignCorners(first, rectangle);
  const int secondMissing = firstMissing < 0 ? -1 : AssignCorners(second, rectangle);
  // The halves of a rectangle lack opposite corners and share a diagonal.
  return firstMissing >= 0 && secondMissing >= 0 && (firstMissing ^ secondMissing) == 3;
}

bool NearlyEqual(double a, double b) { return std::abs(a - b) <= kTexelTolerance; }

// A stage's texels along the rectangle: the texel under the first pixel and
// the step (+1 or -1) per pixel on each axis.
struct TexelWalk {
  int originX, originY;
  int stepX, stepY;
};

bool FindTexelWalk(const Rectangle& rectangle, int stage, const PixelBuffer& texels, int firstX,
                   int firstY, TexelWalk& walk) {
  const double width = double(rectangle.right - rectangle.left) / kSubpixelOne;
  const double height = double(rectangle.bottom - rectangle.top) / kSubpixelOne;
  double at[4][2];
  for (int corner = 0; corner < 4; ++corner) {
    at[corner][0] = double(rectangle.corners[corner]->uv[stage][0]) * texels.width();
    at[corner][1] = double(rectangle.corners[corner]->uv[stage][1]) * texels.height();
  }
  for (int axis = 0; axis < 2; ++axis) {
    if (!NearlyEqual(at[kTopLeft][axis] + at[kBottomRight][axis],
                     at[kTopRight][axis] + at[kBottomLeft][axis])) {
      return false;
    }
  }
  const double dudx = (at[kTopRight][0] - at[kTopLeft][0]) / width;
  const double dvdx = (at[kTopRight][1] - at[kTopLeft][1]) / width;
  const double dudy = (at[kBottomLeft][0] - at[kTopLeft][0]) / height;
  const double dvdy = (at[kBottomLeft][1] - at[kTopLeft][1]) / height;
  if (!NearlyEqual(dvdx * width, 0) || !NearlyEqual(dudy * height, 0) ||
      !NearlyEqual(std::abs(dudx) * width, width) || !NearlyEqual(std::abs(dvdy) * height, height)) {
    return false;
  }
  const double offsetX = firstX - double(rectangle.left) / kSubpixelOne;
  const double offsetY = firstY - double(rectangle.top) / kSubpixelOne;
  const double texelX = at[kTopLeft][0] + dudx * offsetX - 0.5;
  const double texelY = at[kTopLeft][1] + dvdy * offsetY - 0.5;
  if (!NearlyEqual(texelX, std::round(texelX)) || !NearlyEqual(texelY, std::round(texelY))) {
    return false;
  }
  walk = TexelWalk{int(std::lround(texelX)), int(std::lround(texelY)), dudx > 0 ? 1 : -1,
                   dvdy > 0 ? 1 : -1};
  return true;
}

bool HasFlatColor(const Rectangle& rectangle) {
  for (int corner = 1; corner < 4; ++corner) {
    if (std::memcmp(rectangle.corners[corner]->diffuse, rectangle.corners[0]->diffuse,
                    sizeof rectangle.corners[0]->diffuse) != 0) {
      return false;
    }
  }
  return true;
}

std::uint8_t Channel(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

bool DrawRectangleFast(const RenderTarget& target, const ShadingSetup& shading,
                       const SnappedTriangle& first, const SnappedTriangle& second) {
  Rectangle rectangle;
  if (!FindRectangle(first, second, rectangle) || !HasFlatColor(rectangle)) {
    return false;
  }
  const int left = std::max(target.scissor.left, FirstPixelFrom(rectangle.left));
  const int right = std::min(target.scissor.right, FirstPixelFrom(rectangle.right));
  const int top = std::max(target.scissor.top, FirstPixelFrom(rectangle.top));
  const int bottom = std::min(target.scissor.bottom, FirstPixelFrom(rectangle.bottom));

  TexelWalk walks[kStageCount] = {};
  bool sampled[kStageCount] = {};
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const StageSetup& setup = shading.stages[stage];
    sampled[stage] = setup.readsTexture && setup.sampler.texels != nullptr;
    if (sampled[stage] &&
        !FindTexelWalk(rectangle, stage, *setup.sampler.texels, left, top, walks[stage])) {
      return false;
    }
  }
  const float* d = rectangle.corners[kTopLeft]->diffuse;
  const Rgba diffuse{Channel(d[0]), Channel(d[1]), Channel(d[2]), Channel(d[3])};
  const bool opaqueTarget = target.pixels->opaque();
  Rgba texels[kStageCount];
  std::fill(std::begin(texels), std::end(texels), kWhite);
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = target.pixels->Row(y);
    for (int x = left; x < right; ++x) {
      for (int stage = 0; stage < shading.stageCount; ++stage) {
        if (sampled[stage]) {
          const TexelWalk& walk = walks[stage];
          texels[stage] = FetchTexel(shading.stages[stage].sampler,
                                     walk.originX + walk.stepX * (x - left),
                                     walk.originY + walk.stepY * (y - top));
        }
      }
      WriteShadedPixel(shading, diffuse, texels, row[x], opaqueTarget);
    }
  }
  return true;
}

}  // namespace platform::d3d
