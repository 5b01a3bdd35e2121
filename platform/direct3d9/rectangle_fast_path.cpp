// Recognising 1:1 rectangles and drawing them span by span.
#include "platform/direct3d9/rectangle_fast_path.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/scaled_tile_avx2.h"
#include "platform/direct3d9/span_shader.h"
#include "platform/direct3d9/texture_sampler.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {
namespace {

enum Corner { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3 };

struct Rectangle {
  RectangleBounds bounds;
  const Attributes* corners[4];
};

bool SameAttributes(const Attributes& a, const Attributes& b) {
  return &a == &b || std::memcmp(&a, &b, sizeof(Attributes)) == 0;
}

// Which corner each triangle lacks; -1 when a vertex is not on a corner or
// two vertices on one corner disagree.
int AssignCorners(const SnappedTriangle& triangle, Rectangle& rectangle) {
  int missing = kTopLeft + kTopRight + kBottomLeft + kBottomRight;
  for (int index = 0; index < 3; ++index) {
    const RectangleBounds& bounds = rectangle.bounds;
    const bool onRight = triangle.x[index] == bounds.right;
    const bool onBottom = triangle.y[index] == bounds.bottom;
    if ((!onRight && triangle.x[index] != bounds.left) ||
        (!onBottom && triangle.y[index] != bounds.top)) {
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
  rectangle.bounds = BoundsOf(first);
  std::fill(std::begin(rectangle.corners), std::end(rectangle.corners), nullptr);
  const int firstMissing = AssignCorners(first, rectangle);
  const int secondMissing = firstMissing < 0 ? -1 : AssignCorners(second, rectangle);
  // The halves of a rectangle lack opposite corners and share a diagonal.
  return firstMissing >= 0 && secondMissing >= 0 && (firstMissing ^ secondMissing) == 3;
}

}  // namespace

bool SharePlanes(const ShadingSetup& shading, const TrianglePlanes& a, const TrianglePlanes& b) {
  if (a.originX != b.originX || a.originY != b.originY) {
    return false;
  }
  for (int channel = 0; channel < 4; ++channel) {
    if (!SamePlane(a.diffuse[channel], b.diffuse[channel]) || a.diffuse[channel].dx != 0 ||
        a.diffuse[channel].dy != 0) {
      return false;
    }
  }
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    if (!SamePlane(a.texel[stage][0], b.texel[stage][0]) ||
        !SamePlane(a.texel[stage][1], b.texel[stage][1]) || a.minifying[stage] != b.minifying[stage]) {
      return false;
    }
  }
  return true;
}

// Keeps every position of the walk clear of the sampler's range limit.
constexpr int kWalkLimit = 500'000'000;

// One texel per pixel along each axis, without rotation, gives every pixel
// the position of the first plus whole texels.
bool FindTexelWalk(const StageSetup& stage, const AttributePlane (&plane)[2], bool minifying,
                   std::int64_t dx, std::int64_t dy, TexelWalk& walk) {
  const AttributePlane& u = plane[0];
  const AttributePlane& v = plane[1];
  if (!MapsTexelPerPixel(u, v)) {
    return false;
  }
  const int x = TexelPosition(PlaneAt(u, dx, dy));
  const int y = TexelPosition(PlaneAt(v, dx, dy));
  if (x < -kWalkLimit || x > kWalkLimit || y < -kWalkLimit || y > kWalkLimit) {
    return false;
  }
  const bool linear = FiltersLinearly(stage.sampler, minifying);
  // Point sampling reads the nearest texel, filtering the one before.
  const int rounding = linear ? 0 : 128;
  walk = TexelWalk{(x + rounding) >> 8, (y + rounding) >> 8, u.dx > 0 ? 1 : -1, v.dy > 0 ? 1 : -1,
                   linear ? x & 255 : 0, linear ? y & 255 : 0};
  return true;
}

bool BlendsBySourceAlpha(const BlendSetup& blend) {
  return blend.enabled && blend.source == D3DBLEND_SRCALPHA && blend.dest == D3DBLEND_INVSRCALPHA;
}

namespace {

// Where one stage's texels for a span of the rectangle come from: nowhere
// (the stage reads none), white (no texture bound), the texture's memory
// itself (whole texels in ascending order that need no addressing), or its
// walk.
class StageTexels {
 public:
  void Start(const StageSetup& stage, const TexelWalk& walk, int width, int height) {
    sampler_ = stage.readsTexture ? &stage.sampler : nullptr;
    const PixelBuffer* texels = stage.sampler.texels;
    if (sampler_ == nullptr || texels == nullptr) {
      return;
    }
    reader_.emplace().Start(stage.sampler, walk);
    reading_ = true;
    walk_ = walk;
    const int lastRow = walk.row + walk.stepY * (height - 1);
    inPlace_ = walk.fractionX == 0 && walk.fractionY == 0 && walk.stepX > 0 && !texels->opaque() &&
               walk.column >= 0 && walk.column + width <= texels->width() &&
               std::min(walk.row, lastRow) >= 0 && std::max(walk.row, lastRow) < texels->height();
  }

  // Whether the texels are the texture's memory, rows `RowStride` apart.
  bool InPlace() const { return reading_ && inPlace_; }
  const std::uint32_t* First() const { return sampler_->texels->Row(walk_.row) + walk_.column; }
  std::ptrdiff_t RowStride() const {
    return walk_.stepY * std::ptrdiff_t{sampler_->texels->pitch() / 4};
  }

  const std::uint32_t* Read(int offsetX, int offsetY, int count) {
    if (sampler_ == nullptr) {
      return nullptr;
    }
    return reading_ ? reader_->Read(offsetX, offsetY, count) : White();
  }

 private:
  static const std::uint32_t* White() {
    static const auto white = [] {
      std::array<std::uint32_t, kSpanChunk> texels;
      texels.fill(kWhite.ToArgb());
      return texels;
    }();
    return white.data();
  }

  const SamplerSetup* sampler_ = nullptr;
  TexelWalk walk_;
  bool inPlace_ = false;
  bool reading_ = false;  // a texture is bound
  // Set up only for the stages that read: a reader is large.
  std::optional<WalkReader> reader_;
};

// Shaded texels read in place (glyphs: their alpha times a colour's) are
// shaded and blended a whole rectangle at once.
bool ShadesInPlace(const ShadingSetup& shading, const StageTexels (&texels)[kStageCount]) {
  if (!HasAvx2() || !BlendsBySourceAlpha(shading.blend) || !CombinesWithAvx2(shading)) {
    return false;
  }
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    if (shading.stages[stage].readsTexture && !texels[stage].InPlace()) {
      return false;
    }
  }
  return true;
}

// Stages of whole texels in ascending columns, some read past the texture's
// edge (a light map clamped beyond it), are read as addressed, shaded and
// blended row by row in one pass.
bool ShadesAddressedRows(const ShadingSetup& shading, const TexelWalk (&walks)[kStageCount]) {
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const TexelWalk& walk = walks[stage];
    if (shading.stages[stage].readsTexture &&
        (shading.stages[stage].sampler.texels == nullptr || walk.fractionX != 0 ||
         walk.fractionY != 0 || walk.stepX < 0)) {
      return false;
    }
  }
  return HasAvx2() && BlendsBySourceAlpha(shading.blend) && CombinesWithAvx2(shading);
}

// Plain texels with fractions, blended by source alpha (tiles at a
// fractional camera offset), are filtered straight into the target.
bool FiltersAndBlendsInOnePass(const SpanShader& shader, const ShadingSetup& shading,
                               const TexelWalk& walk) {
  return shader.BlendsTexelsDirectly() && shading.stages[0].sampler.texels != nullptr &&
         (walk.fractionX != 0 || walk.fractionY != 0) && HasAvx2() &&
         BlendsBySourceAlpha(shading.blend);
}

// Shading a row takes long enough for the target row two further on to
// arrive from memory meanwhile, which the processor would not fetch itself.
void PrefetchPixels(const std::uint32_t* pixels, int count) {
  const char* bytes = reinterpret_cast<const char*>(pixels);
  for (int offset = 0; offset < count * 4 + 63; offset += 64) {
    __builtin_prefetch(bytes + offset, 1);
  }
}

// The pixels a rectangle covers before the scissor cuts it.
PixelRect WholeRect(const RectangleBounds& bounds) {
  return PixelRect{FirstPixelFrom(bounds.left), FirstPixelFrom(bounds.top),
                   FirstPixelFrom(bounds.right), FirstPixelFrom(bounds.bottom)};
}

// Blends the part `drawn` of a rectangle `whole` from its cell's filtered
// texels where the draw has filtered them already; false, having drawn
// nothing, where it has not. Only walks ascending both ways are cells, so
// that the cell's texels are those of the part's walk shifted by whole
// texels. Kept out of line: inlined, it slowed the rectangles that never
// take it (the course frames' by about 1.5 %).
__attribute__((noinline)) bool BlendsRepeatedCell(FilteredCells& cells, const SpanShader& shader,
                                                  const SamplerSetup& sampler,
                                                  const TexelWalk& walk, const PixelRect& whole,
                                                  const PixelRect& drawn, std::uint32_t* origin,
                                                  std::ptrdiff_t targetStride) {
  if (walk.stepX < 0 || walk.stepY < 0) {
    return false;
  }
  const int offsetX = drawn.left - whole.left;
  const int offsetY = drawn.top - whole.top;
  const FilteredCell cell{sampler.texels,
                          sampler.addressU,
                          sampler.addressV,
                          walk.column - offsetX,
                          walk.row - offsetY,
                          walk.fractionX,
                          walk.fractionY,
                          whole.right - whole.left,
                          whole.bottom - whole.top};
  const std::uint32_t* block = cells.Find(sampler, cell);
  if (block == nullptr) {
    return false;
  }
  shader.BlendRows(block + offsetY * cell.width + offsetX, cell.width, drawn.right - drawn.left,
                   drawn.bottom - drawn.top, origin, targetStride);
  return true;
}

}  // namespace

bool DrawRectangleFast(const RenderTarget& target, const ShadingSetup& shading,
                       const SnappedTriangle& first, const SnappedTriangle& second) {
  RectangleBounds bounds;
  TrianglePlanes planes;
  return SetUpRectangle(PlaneMaker(shading), first, second, bounds, planes) &&
         DrawSetUpRectangle(target, shading, bounds, planes);
}

bool SetUpRectangle(const PlaneMaker& planeMaker, const SnappedTriangle& first,
                    const SnappedTriangle& second, RectangleBounds& bounds,
                    TrianglePlanes& planes) {
  Rectangle rectangle;
  if (!FindRectangle(first, second, rectangle)) {
    return false;
  }
  bounds = rectangle.bounds;
  planeMaker.Make(first, planes);
  return planeMaker.Shares(second, planes);
}

bool DrawSetUpRectangle(const RenderTarget& target, const ShadingSetup& shading,
                        const RectangleBounds& bounds, const TrianglePlanes& planes,
                        FilteredCells* cells) {
  const int left = std::max(target.scissor.left, FirstPixelFrom(bounds.left));
  const int right = std::min(target.scissor.right, FirstPixelFrom(bounds.right));
  const int top = std::max(target.scissor.top, FirstPixelFrom(bounds.top));
  const int bottom = std::min(target.scissor.bottom, FirstPixelFrom(bounds.bottom));

  // Only the draw's stages are set: clearing all would cost more than that.
  TexelWalk walks[kStageCount];
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const StageSetup& setup = shading.stages[stage];
    walks[stage] = TexelWalk{};
    if (setup.readsTexture && setup.sampler.texels != nullptr &&
        !FindTexelWalk(setup, planes.texel[stage], planes.minifying[stage], left - planes.originX,
                       top - planes.originY, walks[stage])) {
      // Not one texel per pixel: perhaps a stretched tile.
      return DrawScaledTile(target, shading, planes, PixelRect{left, top, right, bottom});
    }
  }
  const SpanShader shader(shading, target.pixels->opaque());
  if (left >= right || top >= bottom) {
    return true;
  }
  const int width = right - left;
  const int height = bottom - top;
  const std::uint32_t flatDiffuse =
      Rgba{DiffuseChannel(planes.diffuse[0].base), DiffuseChannel(planes.diffuse[1].base),
           DiffuseChannel(planes.diffuse[2].base), DiffuseChannel(planes.diffuse[3].base)}
          .ToArgb();
  std::uint32_t* origin = target.pixels->Row(top) + left;
  const std::ptrdiff_t targetStride = target.pixels->pitch() / 4;
  if (shader.ShadesOneColour()) {
    shader.BlendColourRows(flatDiffuse, width, height, origin, targetStride);
    return true;
  }
  StageTexels texels[kStageCount];
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    texels[stage].Start(shading.stages[stage], walks[stage], width, height);
  }
  if (shader.BlendsTexelsDirectly() && texels[0].InPlace()) {
    shader.BlendRows(texels[0].First(), texels[0].RowStride(), width, height, origin, targetStride);
    return true;
  }
  if (ShadesInPlace(shading, texels)) {
    const std::uint32_t* rows[kStageCount];
    std::ptrdiff_t strides[kStageCount];
    for (int stage = 0; stage < shading.stageCount; ++stage) {
      const bool reads = texels[stage].InPlace();
      rows[stage] = reads ? texels[stage].First() : nullptr;
      strides[stage] = reads ? texels[stage].RowStride() : 0;
    }
    ShadeRowsAvx2(shading, rows, strides, flatDiffuse, width, height, origin, targetStride,
                  target.pixels->opaque());
    return true;
  }
  if (FiltersAndBlendsInOnePass(shader, shading, walks[0])) {
    if (cells != nullptr &&
        BlendsRepeatedCell(*cells, shader, shading.stages[0].sampler, walks[0],
                           WholeRect(bounds), PixelRect{left, top, right, bottom}, origin,
                           targetStride)) {
      return true;
    }
    BlendFilteredWalk(shading.stages[0].sampler, walks[0], width, height, origin, targetStride,
                      target.pixels->opaque());
    return true;
  }
  if (ShadesAddressedRows(shading, walks)) {
    AddressedWalk addressed[kStageCount];
    for (int stage = 0; stage < shading.stageCount; ++stage) {
      addressed[stage] = AddressedWalk{walks[stage].column, walks[stage].row, walks[stage].stepY};
    }
    ShadeAddressedRowsAvx2(shading, addressed, flatDiffuse, width, height, origin, targetStride,
                           target.pixels->opaque());
    return true;
  }
  // Chunk by chunk of columns, each down all its rows: a filtered walk
  // shares each texel row between two pixel rows.
  SpanInputs inputs{};
  inputs.flatDiffuse = flatDiffuse;
  for (int x = 0; x < width; x += kSpanChunk) {
    const int count = std::min(kSpanChunk, width - x);
    for (int y = 0; y < height; ++y) {
      for (int stage = 0; stage < shading.stageCount; ++stage) {
        inputs.texels[stage] = texels[stage].Read(x, y, count);
      }
      if (y + 2 < height) {
        PrefetchPixels(origin + (y + 2) * targetStride + x, count);
      }
      shader.Shade(inputs, count, origin + y * targetStride + x);
    }
  }
  return true;
}

}  // namespace platform::d3d
