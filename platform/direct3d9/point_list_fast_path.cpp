// Plain point lists, a colour at a time.
#include "platform/direct3d9/point_list_fast_path.h"

#include <algorithm>
#include <cstring>

#include "platform/direct3d9/point_rasterizer.h"

namespace platform::d3d {
namespace {

constexpr UINT kBatch = 64;

// The shaded source of recent diffuse colours: effects draw their points
// from a small palette.
class SourceCache {
 public:
  explicit SourceCache(const ShadingSetup& shading) : shading_(shading) {}

  struct Source {
    Rgba colour;
    bool keepsTarget;
    bool replacesTarget;
  };

  const Source& Of(std::uint32_t diffuse) {
    unsigned slot = Slot(diffuse);
    for (; entries_[slot].filled; slot = (slot + 1) % kEntries) {
      if (entries_[slot].diffuse == diffuse) {
        return entries_[slot].source;
      }
    }
    // Half full at most, so that every search ends soon on an empty slot.
    if (used_ == kEntries / 2) {
      std::fill(std::begin(entries_), std::end(entries_), Entry{});
      used_ = 0;
      slot = Slot(diffuse);
    }
    ++used_;
    entries_[slot] = Entry{diffuse, true, Shade(diffuse)};
    return entries_[slot].source;
  }

 private:
  static constexpr unsigned kEntries = 64;

  static unsigned Slot(std::uint32_t diffuse) {
    return static_cast<unsigned>(diffuse * 0x9E3779B97F4A7C15ull >> 58);
  }

  Source Shade(std::uint32_t diffuse) const {
    Rgba texels[kStageCount];
    std::fill(std::begin(texels), std::end(texels), kWhite);
    const Rgba source = CombineStages(shading_, Rgba::FromArgb(diffuse), texels);
    return Source{source, BlendKeepsTarget(shading_.blend, source),
                  BlendReplacesTarget(shading_.blend, source)};
  }

  struct Entry {
    std::uint32_t diffuse;
    bool filled;
    Source source;
  };
  const ShadingSetup& shading_;
  Entry entries_[kEntries] = {};
  unsigned used_ = 0;
};

}  // namespace

bool IsFlatPointList(const ShadingSetup& shading, const VertexLayout& layout) {
  return layout.pointSizeOffset < 0 &&
         std::none_of(shading.stages, shading.stages + shading.stageCount,
                      [](const StageSetup& stage) { return stage.readsTexture; });
}

void DrawFlatPointList(const RenderTarget& target, const ShadingSetup& shading,
                       const VertexTransform& transform, const PointList& points) {
  SourceCache sources(shading);
  const int diffuseOffset = points.layout->diffuseOffset;
  // Points land anywhere on the target: a batch of them is placed, and its
  // pixels fetched, before any is written.
  struct Placed {
    PixelRect square;
    std::uint32_t diffuse;
  };
  Placed batch[kBatch];
  for (UINT first = 0; first < points.count; first += kBatch) {
    const UINT end = std::min<UINT>(points.count, first + kBatch);
    int placed = 0;
    for (UINT index = first; index < end; ++index) {
      const std::uint8_t* bytes = points.data + std::size_t{index} * points.stride;
      float position[3];
      std::memcpy(position, bytes, sizeof position);
      float clip[4];
      TransformPosition(position, transform.worldViewProjection, clip);
      if (!InsideClipVolume(clip, transform)) {
        continue;
      }
      const WindowPosition window = ToWindowPosition(clip, transform.viewport);
      Placed& point = batch[placed];
      point.square = PointSquare(target.scissor, window.x, window.y, points.size);
      if (point.square.left >= point.square.right || point.square.top >= point.square.bottom) {
        continue;
      }
      point.diffuse = 0xFFFFFFFF;
      if (diffuseOffset >= 0) {
        std::memcpy(&point.diffuse, bytes + diffuseOffset, sizeof point.diffuse);
      }
      __builtin_prefetch(target.pixels->Row(point.square.top) + point.square.left, 1);
      ++placed;
    }
    for (int index = 0; index < placed; ++index) {
      const Placed& point = batch[index];
      const SourceCache::Source& source = sources.Of(point.diffuse);
      if (source.keepsTarget) {
        continue;
      }
      const PixelRect& square = point.square;
      if (source.replacesTarget && square.right - square.left == 1 && square.bottom - square.top == 1) {
        target.pixels->Row(square.top)[square.left] = source.colour.ToArgb();
        continue;
      }
      FillPointSquare(target, shading.blend, square, source.colour, source.replacesTarget);
    }
  }
}

}  // namespace platform::d3d
