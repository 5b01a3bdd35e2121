// Point sprites shaded many squares at once.
#include "platform/direct3d9/point_sprite_list.h"

#include <algorithm>
#include <emmintrin.h>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/point_rasterizer.h"
#include "platform/direct3d9/rectangle_fast_path.h"
#include "platform/direct3d9/span_avx2.h"

namespace platform::d3d {
namespace {

// A sprite's rows are a few pixels: a call to copy them costs more than
// the copy.
void CopyTexels(const std::uint32_t* from, int count, std::uint32_t* to) {
  int index = 0;
  // Unaligned loads and stores, as a queued row may start at any pixel of the buffer. Seven texels
  // go as one group of four and three singles, so nothing past `count` is touched.
  for (; index + 4 <= count; index += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + index),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + index)));
  }
  for (; index < count; ++index) {
    to[index] = from[index];
  }
}

// False also for a stage that wants a texture but has none bound; such a stage takes its texels
// from the white set by the constructor, not from a reader.
bool ReadsTexels(const StageSetup& stage) {
  return stage.readsTexture && stage.sampler.texels != nullptr;
}

}  // namespace

// Target and setup are held by reference and must outlive the list. Whether squares are shaded at
// once or queued is settled here, so a list never mixes the two routes.
PointSpriteList::PointSpriteList(const RenderTarget& target, const ShadingSetup& shading)
    : target_(target),
      shading_(shading),
      shader_(shading, target.pixels->opaque()),
      targetStride_(target.pixels->pitch() / 4),
      shadesSquares_(HasAvx2() && BlendsBySourceAlpha(shading.blend) && CombinesWithAvx2(shading)) {
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    if (shading.stages[stage].readsTexture && shading.stages[stage].sampler.texels == nullptr) {
      // Filled once for the whole list: `ReadRows` is called only for stages that pass
      // `ReadsTexels`, so nothing overwrites this white.
      std::fill(std::begin(texels_[stage]), std::end(texels_[stage]), kWhite.ToArgb());
    }
  }
}

bool PointSpriteList::Draws(const ShadingSetup& shading) {
  if (shading.bumps) {
    return false;
  }
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    if (ReadsTexels(shading.stages[stage])) {
      return true;
    }
  }
  return false;
}

// The target rows under a sprite are fetched while its planes are set up:
// the squares of a list lie anywhere in a frame larger than the cache.
void PointSpriteList::FetchSquare(const ScreenVertex& point, float size) const {
  constexpr int kMostRows = 32;
  const PixelRect& scissor = target_.scissor;
  const float half = 0.5f * size;
  const float left = point.x - half;
  const float top = point.y - half;
  // Written as a negated whole so that a NaN position or size also returns. What passes lies
  // within the scissor, which keeps the conversions to int below in range; a sprite starting
  // outside is merely not fetched ahead.
  if (!(left >= float(scissor.left) && left < float(scissor.right) && top >= float(scissor.top) &&
        top < float(scissor.bottom) && size >= 1.0f)) {
    return;
  }
  const int x = static_cast<int>(left);
  const int y = static_cast<int>(top);
  const int lastX = std::min(scissor.right - 1, x + static_cast<int>(std::min(size, float(kSpanChunk))));
  // One row more than the size, since a square with a fractional top can reach into another row:
  // size 8 fetches up to 9 rows.
  const int rows = static_cast<int>(std::min(size, float(kMostRows))) + 1;
  for (int row = y; row < std::min(y + rows, scissor.bottom); ++row) {
    const std::uint32_t* pixels = target_.pixels->Row(row);
    // Only the two ends of each row are fetched, for writing; the middle of a wide row is left to
    // the drawing itself.
    __builtin_prefetch(pixels + x, 1);
    __builtin_prefetch(pixels + lastX, 1);
  }
}

void PointSpriteList::Draw(const ScreenVertex& point, float size) {
  FetchSquare(point, size);
  SpriteSquare square;
  if (!SetUpSprite(shading_, point, size, square)) {
    return;
  }
  const SnappedTriangle& first = square.halves[0];
  const TrianglePlanes planes = MakeTrianglePlanes(first, shading_);
  // Queued sprites come earlier in the list and `DrawPoint` writes to the target at once, so they
  // must be blended first or overlapping sprites would change order.
  const auto fallBack = [&] {
    Flush();
    DrawPoint(target_, shading_, point, size, true, RasterPath::kFast);
  };
  // One set of planes has to serve the whole square; if the halves' planes differ, the sprite is
  // drawn on its own.
  if (!SharePlanes(shading_, planes, MakeTrianglePlanes(square.halves[1], shading_))) {
    fallBack();
    return;
  }
  const PixelRect& scissor = target_.scissor;
  // The first half alone gives the square's bounds, as its corners are top left, top right and
  // bottom left.
  const int left = std::max(scissor.left, FirstPixelFrom(std::min({first.x[0], first.x[1], first.x[2]})));
  const int right = std::min(scissor.right, FirstPixelFrom(std::max({first.x[0], first.x[1], first.x[2]})));
  const int top = std::max(scissor.top, FirstPixelFrom(std::min({first.y[0], first.y[1], first.y[2]})));
  const int bottom = std::min(scissor.bottom, FirstPixelFrom(std::max({first.y[0], first.y[1], first.y[2]})));
  TexelWalk walks[kStageCount];
  for (int stage = 0; stage < shading_.stageCount; ++stage) {
    const StageSetup& setup = shading_.stages[stage];
    walks[stage] = TexelWalk{};
    // The walk starts at the clipped corner, measured from the planes' origin, so a sprite cut by
    // the scissor begins partway into its texture.
    if (ReadsTexels(setup) &&
        !FindTexelWalk(setup, planes.texel[stage], planes.minifying[stage], left - planes.originX,
                       top - planes.originY, walks[stage])) {
      fallBack();
      return;
    }
  }
  if (left >= right || top >= bottom) {
    return;
  }
  // The four corners share one colour, so the planes' base values hold for every pixel.
  const std::uint32_t diffuse =
      Rgba{DiffuseChannel(planes.diffuse[0].base), DiffuseChannel(planes.diffuse[1].base),
           DiffuseChannel(planes.diffuse[2].base), DiffuseChannel(planes.diffuse[3].base)}
          .ToArgb();
  std::uint32_t* origin = target_.pixels->Row(top) + left;
  if (shadesSquares_) {
    ShadeSquare(walks, diffuse, right - left, bottom - top, origin);
  } else {
    Queue(walks, diffuse, right - left, bottom - top, origin);
  }
}

// Band by band of as many rows as the texel buffers hold; nothing is
// queued.
void PointSpriteList::ShadeSquare(const TexelWalk (&walks)[kStageCount], std::uint32_t diffuse,
                                  int width, int height, std::uint32_t* origin) {
  // A null pointer marks a stage that reads no texture. A stride left at 0 makes each row of a
  // white-filled stage read the same first row again.
  const std::uint32_t* texels[kStageCount] = {};
  std::ptrdiff_t strides[kStageCount] = {};
  for (int stage = 0; stage < shading_.stageCount; ++stage) {
    if (ReadsTexels(shading_.stages[stage])) {
      filters_[stage].Start(shading_.stages[stage].sampler, walks[stage]);
      readers_[stage].Start(shading_.stages[stage].sampler, walks[stage]);
    }
    // A stage without a texture reads the white it was filled with.
    texels[stage] = shading_.stages[stage].readsTexture ? texels_[stage] : nullptr;
  }
  for (int x = 0; x < width; x += kSpanChunk) {
    const int count = std::min(kSpanChunk, width - x);
    for (int y = 0, rows = 0; y < height; y += rows) {
      // `count` is at most `kSpanChunk`, so there is at least one row and the loop advances. Were
      // the chunk 64, a square 10 wide would go in bands of 6 rows, 60 texels.
      rows = std::min(height - y, kSpanChunk / count);
      for (int stage = 0; stage < shading_.stageCount; ++stage) {
        if (ReadsTexels(shading_.stages[stage])) {
          ReadRows(stage, x, y, count, rows, texels_[stage]);
          strides[stage] = count;
        }
      }
      ShadeRowsAvx2(shading_, texels, strides, diffuse, count, rows, origin + y * targetStride_ + x,
                    targetStride_, target_.pixels->opaque());
    }
  }
}

// Column chunk by chunk, each down its rows, as the readers keep the sums
// of the last texel rows they filtered; as many rows at once as the queue
// has room for.
void PointSpriteList::Queue(const TexelWalk (&walks)[kStageCount], std::uint32_t diffuse,
                            int width, int height, std::uint32_t* origin) {
  for (int stage = 0; stage < shading_.stageCount; ++stage) {
    if (ReadsTexels(shading_.stages[stage])) {
      readers_[stage].Start(shading_.stages[stage].sampler, walks[stage]);
      filters_[stage].Start(shading_.stages[stage].sampler, walks[stage]);
    }
  }
  for (int x = 0; x < width; x += kSpanChunk) {
    const int count = std::min(kSpanChunk, width - x);
    for (int y = 0, rows = 0; y < height; y += rows) {
      // Flushed when not even one row fits, so the division below yields at least 1. Were the
      // chunk 64 with 50 pending, rows of 6 would go in two at a time, 14 / 6.
      if (pending_ + count > kSpanChunk) {
        Flush();
      }
      rows = std::min(height - y, (kSpanChunk - pending_) / count);
      for (int stage = 0; stage < shading_.stageCount; ++stage) {
        if (ReadsTexels(shading_.stages[stage])) {
          ReadRows(stage, x, y, count, rows, texels_[stage] + pending_);
        }
      }
      // Colour is stored per pixel because one span can hold rows of several sprites with
      // different colours.
      std::fill(diffuse_ + pending_, diffuse_ + pending_ + rows * count, diffuse);
      for (int row = 0; row < rows; ++row) {
        // The row records its start in the buffers before `pending_` moves past it; `Flush` finds
        // its shaded pixels by that index.
        rows_.push_back(PendingRow{origin + (y + row) * targetStride_ + x, pending_, count});
        pending_ += count;
      }
    }
  }
}

void PointSpriteList::ReadRows(int stage, int x, int y, int count, int rows, std::uint32_t* out) {
  // The choice is made per block, which is why the callers start both the filter and the reader.
  // Either way row r begins at `out + r * count`, the packing the callers rely on.
  if (filters_[stage].Filters(x, y, count, rows)) {
    filters_[stage].Filter(x, y, count, rows, out);
    return;
  }
  for (int row = 0; row < rows; ++row) {
    CopyTexels(readers_[stage].Read(x, y + row, count), count, out + row * count);
  }
}

// The class has no destructor that does this, so rows still queued when the list is left would be
// lost without a last call.
void PointSpriteList::Flush() {
  if (pending_ == 0) {
    return;
  }
  SpanInputs inputs{};
  for (int stage = 0; stage < shading_.stageCount; ++stage) {
    inputs.texels[stage] = shading_.stages[stage].readsTexture ? texels_[stage] : nullptr;
  }
  inputs.diffuse = diffuse_;
  // Combining does not depend on the target, so rows of many sprites can be shaded in one span,
  // even where they overlap.
  const std::uint32_t* sources = shader_.Combine(inputs, pending_, sources_);
  // Blending does read the target, so it goes row by row in queue order, and a later sprite blends
  // over the result of an earlier one.
  for (const PendingRow& row : rows_) {
    shader_.BlendSources(sources + row.first, row.count, row.target);
  }
  // The buffers are reused from the start; clearing the vector keeps its capacity, so later
  // batches seldom allocate.
  rows_.clear();
  pending_ = 0;
}

}  // namespace platform::d3d
