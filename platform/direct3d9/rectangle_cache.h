// What SetUpRectangle finds for the pairs of triangles of one draw, kept by
// what alone decides it: where the pair's corners lie relative to its origin
// pixel, which vertex each corner is, and the bytes of the four vertices
// after their positions, from which the draw reads the same attributes
// every time. A layer of tiles from an atlas repeats a few such pairs many
// times, each at its own place. Not to be shared between threads.
#pragma once

#include <cstdint>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/rectangle_fast_path.h"

namespace platform::d3d {

class RectangleCache {
 public:
  static constexpr int kCorners = 4;
  static constexpr int kMostAttributeBytes = 16;

  // The four vertices of a pair, each by its place within the pair's six
  // (the triangles' vertices point into `vertices`) and its bytes.
  struct PairVertices {
    const ScreenVertex* vertices;
    const std::uint8_t* bytes[kCorners];
    int places[kCorners];
  };

  // `attributeBytes`: how many bytes of a vertex follow its position.
  RectangleCache(const ShadingSetup& shading, int attributeBytes);

  // SetUpRectangle's answer, bounds and planes for the pair, from the cache
  // where it holds them.
  bool SetUp(const PlaneMaker& planeMaker, const SnappedTriangle& first,
             const SnappedTriangle& second, const PairVertices& pair, RectangleBounds& bounds,
             TrianglePlanes& planes);

 private:
  static constexpr int kMostStages = 2;
  static constexpr int kSetBits = 5;
  static constexpr int kWays = 2;
  // Corners further from the origin are not kept: they would not fit.
  static constexpr std::int64_t kFarthest = std::int64_t{1} << 30;

  struct Key {
    std::int32_t x[2][3], y[2][3];  // subpixels from the first half's origin pixel
    std::uint8_t corner[2][4];      // which corner each half's vertices are; last unused
    std::uint8_t attributes[kCorners][kMostAttributeBytes];
  };
  // Compared as bytes, so without padding.
  static_assert(sizeof(Key) == 2 * 2 * 3 * 4 + 2 * 4 + kCorners * kMostAttributeBytes);

  struct Entry {
    bool valid = false;
    bool rectangle = false;
    Key key;
    AttributePlane diffuse[4];
    AttributePlane texel[kMostStages][2];
    bool minifying[kMostStages];
  };
  struct Set {
    Entry ways[kWays];
    int next = 0;  // the way replaced next
  };

  // False when the pair cannot be kept.
  bool MakeKey(const SnappedTriangle& first, const SnappedTriangle& second,
               const PairVertices& pair, int originX, int originY, Key& key) const;
  static unsigned SetOf(const Key& key);
  void Keep(Entry& entry, const TrianglePlanes& planes) const;
  void Restore(const Entry& entry, TrianglePlanes& planes) const;

  int stageCount_;
  int attributeBytes_;
  bool holds_;  // whether the draw's stages and vertices are small enough to keep
  Set sets_[1 << kSetBits];
};

}  // namespace platform::d3d
