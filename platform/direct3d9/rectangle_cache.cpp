// Keeping rectangles' set-up for the pairs a draw repeats.
#include "platform/direct3d9/rectangle_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform::d3d {

// Starts with no entry marked filled, so whatever an earlier draw left in the thread's table is
// never matched. More than two stages would not fit an entry, so such a draw is never kept.
RectangleCache::RectangleCache(const ShadingSetup& shading, unsigned pairs)
    : stageCount_(shading.stageCount),
      holds_(shading.stageCount <= kMostStages && pairs >= kLeastPairs),
      firstStageReads_(shading.stageCount > 0 && shading.stages[0].readsTexture),
      entries_(ThreadTable().entries) {
  // MakeKey copies the attributes as one block from their start; this holds that block to end
  // exactly after the second stage's coordinates.
  static_assert(offsetof(Attributes, uv) + sizeof(Attributes::uv[0]) * kMostStages ==
                kMostAttributeBytes);
}

// All caches on a thread write to this one table, but each has its own `filled_`; two used in turn
// would overwrite entries the other still counts as its own.
RectangleCache::Table& RectangleCache::ThreadTable() {
  thread_local Table table;
  return table;
}

// Gathers the differences of all 23 words (184 bytes) without stopping early. Every byte counts,
// so MakeKey must write even the unused ones.
bool RectangleCache::SameKey(const Key& a, const Key& b) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(&a);
  const auto* second = reinterpret_cast<const std::uint8_t*>(&b);
  std::uint64_t differences = 0;
  for (std::size_t offset = 0; offset < sizeof(Key); offset += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, first + offset, 8);
    std::memcpy(&y, second + offset, 8);
    differences |= x ^ y;
  }
  return differences == 0;
}

bool RectangleCache::SetUp(const PlaneMaker& planeMaker, const SnappedTriangle& first,
                           const SnappedTriangle& second, RectangleBounds& bounds,
                           TrianglePlanes& planes) {
  // Taking positions relative to this pixel lets the same tile drawn whole pixels away give the
  // same key.
  const int originX = PlaneOrigin(first.x);
  const int originY = PlaneOrigin(first.y);
  Key key;
  if (!holds_ || !MakeKey(first, second, originX, originY, key)) {
    return SetUpRectangle(planeMaker, first, second, bounds, planes);
  }
  // Judged once, at the 64th look-up and before its own hit is counted, so 32 of the first 63 must
  // have hit. This look-up still runs to its end; later calls go straight to SetUpRectangle.
  if (++lookups_ == kTrialLookups && hits_ < kLeastHitsInTrial) {
    holds_ = false;
  }
  const unsigned set = SetOf(key);
  for (int way = 0; way < kWays; ++way) {
    const Entry& entry = entries_[set][way];
    // The filled bit comes first because an unfilled entry's key is not this draw's. Set 31, way 1
    // uses bit 63, the last there is.
    if ((filled_ >> (set * kWays + way) & 1) != 0 &&
        SameKey(entry.key, key)) {
      ++hits_;
      // Pairs that form no rectangle are remembered too, which saves trying them again; bounds and
      // planes are then left alone.
      if (!entry.rectangle) {
        return false;
      }
      // The bounds and the origin depend on where this pair lies, so they are worked out afresh,
      // while the kept planes hold for any place.
      bounds = BoundsOf(first);
      planes.originX = originX;
      planes.originY = originY;
      Restore(entry, planes);
      return true;
    }
  }
  // The two ways of a set are replaced in turn: misses fill way 0, then way 1, then way 0 again,
  // whether or not an entry was hit since.
  const int way = static_cast<int>(nextWays_ >> set & 1);
  nextWays_ ^= std::uint32_t{1} << set;
  filled_ |= std::uint64_t{1} << (set * kWays + way);
  Entry& entry = entries_[set][way];
  entry.key = key;
  entry.rectangle = SetUpRectangle(planeMaker, first, second, bounds, planes);
  if (entry.rectangle) {
    if (StretchesFirstStage(planes)) {
      holds_ = false;
    }
    Keep(entry, planes);
  }
  return entry.rectangle;
}

// Numbers the vertices by first appearance, so triangles A B C and A C D get the corners 0 1 2 and
// 0 2 3. When it returns false the key may be half written and must not be used.
bool RectangleCache::MakeKey(const SnappedTriangle& first, const SnappedTriangle& second,
                             int originX, int originY, Key& key) const {
  // The pair's vertices in the order they first appear.
  const ScreenVertex* corners[kCorners] = {};
  int cornerCount = 0;
  const SnappedTriangle* halves[2] = {&first, &second};
  for (int half = 0; half < 2; ++half) {
    const SnappedTriangle& t = *halves[half];
    for (int index = 0; index < 3; ++index) {
      const std::int64_t x = t.x[index] - originX * kSubpixelOne;
      const std::int64_t y = t.y[index] - originY * kSubpixelOne;
      // Tested in 64 bits before narrowing, so the casts below lose nothing.
      if (x < -kFarthest || x > kFarthest || y < -kFarthest || y > kFarthest) {
        return false;
      }
      key.x[half][index] = static_cast<std::int32_t>(x);
      key.y[half][index] = static_cast<std::int32_t>(y);
      const ScreenVertex* vertex = t.vertices[index];
      // Vertices are matched by address, not by content. One not found yields `cornerCount`, the
      // next free number.
      const int corner =
          static_cast<int>(std::find(corners, corners + cornerCount, vertex) - corners);
      if (corner == cornerCount) {
        if (cornerCount == kCorners) {
          return false;
        }
        corners[cornerCount++] = vertex;
      }
      key.corner[half][index] = static_cast<std::uint8_t>(corner);
    }
    // The key starts uninitialised and SameKey compares this byte too; left unset, it could make
    // equal pairs differ.
    key.corner[half][3] = 0;
  }
  // Halves sharing all three vertices end here; going on would read through a null corner.
  if (cornerCount < kCorners) {
    return false;
  }
  for (int corner = 0; corner < kCorners; ++corner) {
    std::memcpy(key.attributes[corner], &corners[corner]->attributes, kMostAttributeBytes);
  }
  return true;
}

bool RectangleCache::StretchesFirstStage(const TrianglePlanes& planes) const {
  // Without a first stage that reads a texture its planes are not looked at, and the draw goes on
  // being kept.
  return firstStageReads_ && !MapsTexelPerPixel(planes.texel[0][0], planes.texel[0][1]);
}

// Only picks the set. Pairs that differ just in the middle corners may share one, which costs
// replacements but no wrong answer, since SameKey decides.
unsigned RectangleCache::SetOf(const Key& key) const {
  std::uint32_t hash = static_cast<std::uint32_t>(key.x[0][0]) * 0x85EBCA77u ^
                       static_cast<std::uint32_t>(key.y[0][0]);
  // Every word of the first and last corners, each by its own odd factor,
  // so that the products need not wait on each other.
  std::uint32_t factor = 0x9E3779B1u;
  for (int corner : {0, kCorners - 1}) {
    for (int word = 0; word < kMostAttributeBytes / 4; ++word) {
      std::uint32_t value;
      std::memcpy(&value, key.attributes[corner] + 4 * word, 4);
      hash += value * factor;
      factor += 0x6A09E668u;
    }
  }
  // The last product carries differences in the low bits upwards, and its top five bits give a set
  // from 0 to 31.
  return (hash * 0x9E3779B1u) >> (32 - kSetBits);
}

// Reached only while `holds_` was true on entry to SetUp, so there are at most the two stages an
// entry has room for. Restore must copy the same fields, or a hit would return planes that are
// partly unset.
void RectangleCache::Keep(Entry& entry, const TrianglePlanes& planes) const {
  std::copy(std::begin(planes.diffuse), std::end(planes.diffuse), entry.diffuse);
  for (int stage = 0; stage < stageCount_; ++stage) {
    entry.texel[stage][0] = planes.texel[stage][0];
    entry.texel[stage][1] = planes.texel[stage][1];
    entry.minifying[stage] = planes.minifying[stage];
  }
}

void RectangleCache::Restore(const Entry& entry, TrianglePlanes& planes) const {
  std::copy(std::begin(entry.diffuse), std::end(entry.diffuse), planes.diffuse);
  for (int stage = 0; stage < stageCount_; ++stage) {
    planes.texel[stage][0] = entry.texel[stage][0];
    planes.texel[stage][1] = entry.texel[stage][1];
    planes.minifying[stage] = entry.minifying[stage];
  }
}

}  // namespace platform::d3d
