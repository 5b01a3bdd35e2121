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
  // The 128 is half a texel, which puts whole steps on texel centres: 0.5 across 64 texels gives
  // 8192 − 128 = 8064, or 31.5 texels, midway between the centres of texels 31 and 32.
  const double position = double(coordinate) * 256.0 * size - 128.0;
  const double limit = double(kTexelPositionLimit);
  // Limited while still a double, since converting a double beyond int's range is undefined.
  const double clamped = std::clamp(position, -limit, limit);
  // The conversion truncates towards zero, so half a step away from zero is added first to round
  // to the nearest: −2.6 becomes −3.1, then −3.
  return static_cast<int>(clamped + (clamped < 0 ? -0.5 : 0.5));
}

// What each stage reads at the point's coordinates, the same for every
// pixel of its square.
void SamplePointTexels(const ShadingSetup& shading, const ScreenVertex& point,
                       Rgba (&texels)[kStageCount]) {
  int positions[kStageCount][2] = {};
  // All pixels share one coordinate, so nothing shrinks across the square and no stage is marked
  // as minifying.
  const bool minifying[kStageCount] = {};
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    texels[stage] = kWhite;
    const PixelBuffer* stageTexels = shading.stages[stage].sampler.texels;
    if (stageTexels != nullptr) {
      positions[stage][0] = TexelPositionOf(point.attributes.uv[stage][0], stageTexels->width());
      positions[stage][1] = TexelPositionOf(point.attributes.uv[stage][1], stageTexels->height());
    }
  }
  SampleStages(shading, positions, minifying, texels);
}

// The channels are narrowed without a clamp, so they must already lie within 0 to 255.
Rgba PointDiffuse(const ScreenVertex& point) {
  return Rgba{static_cast<std::uint8_t>(point.attributes.diffuse[0]),
              static_cast<std::uint8_t>(point.attributes.diffuse[1]),
              static_cast<std::uint8_t>(point.attributes.diffuse[2]),
              static_cast<std::uint8_t>(point.attributes.diffuse[3])};
}

// The reference shades and blends every pixel on its own (the definition);
// the fast path shades the point's one source once, and stores it without
// reading the target where the blend replaces it.
void DrawFlatPoint(const RenderTarget& target, const ShadingSetup& shading,
                   const ScreenVertex& point, float size, RasterPath path) {
  const PixelRect square = PointSquare(target.scissor, point.x, point.y, size);
  // A square outside the scissor, or one too small to contain a pixel centre, ends here before any
  // texture is sampled.
  if (square.left >= square.right || square.top >= square.bottom) {
    return;
  }
  Rgba texels[kStageCount];
  SamplePointTexels(shading, point, texels);
  const Rgba diffuse = PointDiffuse(point);
  if (path == RasterPath::kFast) {
    const Rgba source = CombineStages(shading, diffuse, texels);
    // Where the blend would leave the target as it is, no pixel is read or written.
    if (!BlendKeepsTarget(shading.blend, source)) {
      FillPointSquare(target, shading.blend, square, source,
                      BlendReplacesTarget(shading.blend, source));
    }
    return;
  }
  const bool opaqueTarget = target.pixels->opaque();
  for (int y = square.top; y < square.bottom; ++y) {
    std::uint32_t* row = target.pixels->Row(y);
    for (int x = square.left; x < square.right; ++x) {
      WriteShadedPixel(shading, diffuse, texels, row[x], opaqueTarget);
    }
  }
}

void DrawSprite(const RenderTarget& target, const ShadingSetup& shading, const ScreenVertex& point,
                float size, RasterPath path) {
  SpriteSquare square;
  if (!SetUpSprite(shading, point, size, square)) {
    return;
  }
  const SnappedTriangle(&halves)[2] = square.halves;
  // When the rectangle path declines, both triangles are drawn in full, so it must decline before
  // writing a pixel: a blended pixel would otherwise be blended twice.
  if (path == RasterPath::kFast && !shading.bumps &&
      DrawRectangleFast(target, shading, halves[0], halves[1])) {
    return;
  }
  const auto drawTriangle = path == RasterPath::kFast ? DrawTriangleSpans : DrawTriangleReference;
  drawTriangle(target, shading, halves[0]);
  drawTriangle(target, shading, halves[1]);
}

}  // namespace

// The halves point into `square.corners`, so the caller must keep `square` alive while it draws
// them; a copy's halves would still point at the original's corners.
bool SetUpSprite(const ShadingSetup& shading, const ScreenVertex& point, float size,
                 SpriteSquare& square) {
  const float half = 0.5f * size;
  for (int corner = 0; corner < 4; ++corner) {
    // Bit 0 of the corner number chooses right and bit 1 bottom. For size 4 at (10, 10), corner 1
    // lies at (12, 8) and corner 2 at (8, 12).
    const float right = float(corner & 1);
    const float bottom = float(corner >> 1);
    ScreenVertex& vertex = square.corners[corner];
    // The whole vertex is copied before its position and coordinates are replaced, so depth and
    // colour are equal at the four corners.
    vertex = point;
    vertex.x = point.x - half + size * right;
    vertex.y = point.y - half + size * bottom;
    for (int stage = 0; stage < shading.stageCount; ++stage) {
      vertex.attributes.uv[stage][0] = right;
      vertex.attributes.uv[stage][1] = bottom;
    }
  }
  const ScreenVertex(&corners)[4] = square.corners;
  // Culling is off so that the state's cull mode cannot drop a sprite. If the first half is
  // degenerate the second is left unset, so neither may be used after false.
  return SetUpTriangle(corners[0], corners[1], corners[2], D3DCULL_NONE, square.halves[0]) &&
         SetUpTriangle(corners[1], corners[3], corners[2], D3DCULL_NONE, square.halves[1]);
}

void FillPointSquare(const RenderTarget& target, const BlendSetup& blend, const PixelRect& square,
                     Rgba source, bool replaces) {
  const std::uint32_t sourceArgb = source.ToArgb();
  const bool opaqueTarget = target.pixels->opaque();
  // Nothing here checks bounds: `square` must already be clipped to the target, as `PointSquare`
  // does through the scissor.
  for (int y = square.top; y < square.bottom; ++y) {
    std::uint32_t* row = target.pixels->Row(y);
    for (int x = square.left; x < square.right; ++x) {
      if (replaces) {
        row[x] = sourceArgb;
        continue;
      }
      Rgba old = Rgba::FromArgb(row[x]);
      // An opaque target counts as alpha 255 in the blend, whatever its stored top byte holds.
      if (opaqueTarget) {
        old.a = 255;
      }
      row[x] = BlendPixel(blend, source, old).ToArgb();
    }
  }
}

void DrawPoint(const RenderTarget& target, const ShadingSetup& shading, const ScreenVertex& point,
               float size, bool sprite, RasterPath path) {
  if (sprite) {
    DrawSprite(target, shading, point, size, path);
  } else {
    DrawFlatPoint(target, shading, point, size, path);
  }
}

}  // namespace platform::d3d
