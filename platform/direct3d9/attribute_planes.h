// The fixed-point plane equations of a triangle's attributes: each value at
// pixel (x, y) is base + dx × (x − originX) + dy × (y − originY), exactly, in
// 64-bit integers. Every rasteriser path evaluates these same planes, the
// reference by multiplying, the span path by stepping, so their pixels are
// identical by construction.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/direct3d9/render_target.h"

namespace platform::d3d {

// Diffuse channels in 1/65536; texel positions (coordinate × size − ½) in
// 1/2^24 texel, i.e. 1/65536 of the sampler's 1/256-texel steps.
inline constexpr int kPlaneFractionBits = 16;

struct AttributePlane {
  std::int64_t base, dx, dy;
};

// Only the draw's stages (below ShadingSetup::stageCount) have planes.
struct TrianglePlanes {
  int originX, originY;  // pixel
  AttributePlane diffuse[4];
  AttributePlane texel[kStageCount][2];  // u and v of each stage
  bool minifying[kStageCount];
};

// The origin pixel of a triangle's planes along one axis: the first pixel
// centre at or after its least coordinate.
inline int PlaneOrigin(const std::int64_t (&coordinates)[3]) {
  return FirstPixelFrom(std::min({coordinates[0], coordinates[1], coordinates[2]}));
}

TrianglePlanes MakeTrianglePlanes(const SnappedTriangle& triangle, const ShadingSetup& shading);

// A triangle's weight of each vertex at its origin pixel and their steps
// per pixel.
struct TriangleWeights {
  double atOrigin[3], dx[3], dy[3];
};

// Sets up the planes of the many triangles of one draw: which stages read
// texels, and their scales, are found once for all of them, and the weights
// of the last two shapes (corners relative to the origin pixel) and the
// planes of the last constant colour are kept for the triangles that
// repeat them, as those of a layer of tiles do. Not to be shared between
// threads.
class PlaneMaker {
 public:
  explicit PlaneMaker(const ShadingSetup& shading);

  // The planes MakeTrianglePlanes gives, written in place.
  void Make(const SnappedTriangle& triangle, TrianglePlanes& planes) const;
  // Whether `triangle`'s planes equal `planes` in the origin, in flat
  // diffuse planes and in every stage's texel planes and minifying, which
  // is what two halves of a rectangle must share; it stops at the first
  // plane that differs.
  bool Shares(const SnappedTriangle& triangle, const TrianglePlanes& planes) const;

 private:
  struct TexelStage {
    int stage;
    double width, height;  // of the texture, in texels
  };

  void MakeDiffuse(const TriangleWeights& weights, const SnappedTriangle& t,
                   AttributePlane (&diffuse)[4]) const;
  const TriangleWeights& WeightsOf(const SnappedTriangle& t, int originX, int originY) const;

  struct RememberedShape {
    bool valid = false;
    std::int64_t x[3], y[3];  // the corners relative to the origin, in subpixels
    std::int64_t area;
    TriangleWeights weights;
  };
  static constexpr int kRememberedShapes = 2;

  const ShadingSetup& shading_;
  TexelStage reading_[kStageCount];
  int readingCount_ = 0;
  int blankStages_[kStageCount];  // stages that read no texels
  int blankCount_ = 0;
  // The planes of the last constant colour, by its bits.
  mutable bool remembersDiffuse_ = false;
  mutable float rememberedColour_[4];
  mutable AttributePlane rememberedDiffuse_[4];
  mutable RememberedShape shapes_[kRememberedShapes];
  mutable int nextShape_ = 0;
};

// A texel plane's step of one whole texel.
inline constexpr std::int64_t kTexelPerPixel = std::int64_t{256} << kPlaneFractionBits;

// Whether u and v move one texel per pixel along x and y, without rotation.
inline bool MapsTexelPerPixel(const AttributePlane& u, const AttributePlane& v) {
  return u.dy == 0 && v.dx == 0 && (u.dx == kTexelPerPixel || u.dx == -kTexelPerPixel) &&
         (v.dy == kTexelPerPixel || v.dy == -kTexelPerPixel);
}

inline bool SamePlane(const AttributePlane& a, const AttributePlane& b) {
  return a.base == b.base && a.dx == b.dx && a.dy == b.dy;
}

inline std::int64_t PlaneAt(const AttributePlane& plane, std::int64_t dx, std::int64_t dy) {
  return plane.base + plane.dx * dx + plane.dy * dy;
}

// A diffuse plane value as a channel, rounded and saturated.
inline std::uint8_t DiffuseChannel(std::int64_t value) {
  const std::int64_t rounded = (value + (1 << (kPlaneFractionBits - 1))) >> kPlaneFractionBits;
  return static_cast<std::uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

inline constexpr std::int64_t kTexelPositionLimit = 1'000'000'000;

// A texel plane value in the sampler's 1/256 texels, rounded, before the
// range limit.
inline std::int64_t RoundedTexelPosition(std::int64_t value) {
  return (value + (1 << (kPlaneFractionBits - 1))) >> kPlaneFractionBits;
}

// A texel plane value in the sampler's 1/256 texels, rounded; far outside any
// texture it only has to stay in range.
inline int TexelPosition(std::int64_t value) {
  const std::int64_t rounded = RoundedTexelPosition(value);
  return static_cast<int>(rounded < -kTexelPositionLimit  ? -kTexelPositionLimit
                          : rounded > kTexelPositionLimit ? kTexelPositionLimit
                                                          : rounded);
}

}  // namespace platform::d3d
