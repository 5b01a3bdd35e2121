// What SetUpRectangle finds for the pairs of triangles of one draw, kept by
// what alone decides it: where the pair's corners lie relative to its origin
// pixel, which vertex each corner is, and the attributes of the four
// vertices that the draw's stages read. A layer of tiles from an atlas
// repeats a few such pairs many times, each at its own place. Not to be
// shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/rectangle_fast_path.h"

namespace platform::d3d {

class RectangleCache {
 public:
  static constexpr int kCorners = 4;
  // The diffuse colour and two stages' coordinates.
  static constexpr int kMostAttributeBytes = 32;

  // `pairs`: how many pairs the draw has at most.
  RectangleCache(const ShadingSetup& shading, unsigned pairs);

  // SetUpRectangle's answer, bounds and planes for the pair, from the cache
  // where it holds them. Only pairs whose halves share vertices, four in
  // all, are kept.
  bool SetUp(const PlaneMaker& planeMaker, const SnappedTriangle& first,
             const SnappedTriangle& second, RectangleBounds& bounds, TrianglePlanes& planes);

 private:
  static constexpr int kMostStages = 2;
  static constexpr int kSetBits = 5;
  static constexpr int kWays = 2;
  // Corners further from the origin are not kept: they would not fit.
  static constexpr std::int64_t kFarthest = std::int64_t{1} << 30;
  // A draw of fewer pairs, or whose pairs are found again this seldom
  // (unique tiles of a large atlas), keeps none: the keys would cost more
  // than they save.
  static constexpr unsigned kLeastPairs = 16;
  static constexpr int kTrialLookups = 64;
  static constexpr int kLeastHitsInTrial = 32;

  struct Key {
    std::int32_t x[2][3], y[2][3];  // subpixels from the first half's origin pixel
    std::uint8_t corner[2][4];      // which corner each half's vertices are; last unused
    // Each corner's colour and first two stages' coordinates (the vertex
    // reader clears those of stages the draw lacks).
    std::uint8_t attributes[kCorners][kMostAttributeBytes];
  };
  // Compared word by word, so without padding.
  static_assert(sizeof(Key) == 2 * 2 * 3 * 4 + 2 * 4 + kCorners * kMostAttributeBytes &&
                sizeof(Key) % 8 == 0);
  static bool SameKey(const Key& a, const Key& b);

  // Left unset until filled: a draw of a few pairs must not pay for
  // clearing them all.
  struct Entry {
    bool rectangle;
    Key key;
    AttributePlane diffuse[4];
    AttributePlane texel[kMostStages][2];
    bool minifying[kMostStages];
  };
  static constexpr int kSets = 1 << kSetBits;
  // Each thread's own, as a thread draws one draw at a time: on the stack
  // it would move the frames of all that draws rectangles far from those
  // of the rest, which measurably slows them.
  struct Table {
    Entry entries[kSets][kWays];
  };
  static Table& ThreadTable();

  // False when the pair cannot be kept.
  bool MakeKey(const SnappedTriangle& first, const SnappedTriangle& second, int originX,
               int originY, Key& key) const;
  // A stretched tile filters each of its pixels, beside which its set-up
  // is small: keeping a layer of them costs more than it saves.
  bool StretchesFirstStage(const TrianglePlanes& planes) const;
  unsigned SetOf(const Key& key) const;
  void Keep(Entry& entry, const TrianglePlanes& planes) const;
  void Restore(const Entry& entry, TrianglePlanes& planes) const;

  int stageCount_;
  bool holds_;  // whether pairs are still kept and looked up
  bool firstStageReads_;
  int lookups_ = 0;
  int hits_ = 0;
  // A bit of `filled_` for each entry, one of `nextWays_` for each set.
  static_assert(kWays == 2 && kSets <= 32);
  Entry (&entries_)[kSets][kWays];
  std::uint64_t filled_ = 0;
  std::uint32_t nextWays_ = 0;  // the way replaced next
};

}  // namespace platform::d3d
