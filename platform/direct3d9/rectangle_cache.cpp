// Keeping rectangles' set-up for the pairs a draw repeats.
#include "platform/direct3d9/rectangle_cache.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d {

RectangleCache::RectangleCache(const ShadingSetup& shading, int attributeBytes)
    : stageCount_(shading.stageCount),
      attributeBytes_(attributeBytes),
      holds_(shading.stageCount <= kMostStages && attributeBytes <= kMostAttributeBytes) {}

bool RectangleCache::SetUp(const PlaneMaker& planeMaker, const SnappedTriangle& first,
                           const SnappedTriangle& second, const PairVertices& pair,
                           RectangleBounds& bounds, TrianglePlanes& planes) {
  const int originX = PlaneOrigin(first.x);
  const int originY = PlaneOrigin(first.y);
  Key key;
  if (!holds_ || !MakeKey(first, second, pair, originX, originY, key)) {
    return SetUpRectangle(planeMaker, first, second, bounds, planes);
  }
  Set& set = sets_[SetOf(key)];
  for (const Entry& entry : set.ways) {
    if (entry.valid && std::memcmp(&entry.key, &key, sizeof key) == 0) {
      if (!entry.rectangle) {
        return false;
      }
      bounds = BoundsOf(first);
      planes.originX = originX;
      planes.originY = originY;
      Restore(entry, planes);
      return true;
    }
  }
  Entry& entry = set.ways[set.next];
  set.next = (set.next + 1) % kWays;
  entry.valid = true;
  entry.key = key;
  entry.rectangle = SetUpRectangle(planeMaker, first, second, bounds, planes);
  if (entry.rectangle) {
    Keep(entry, planes);
  }
  return entry.rectangle;
}

bool RectangleCache::MakeKey(const SnappedTriangle& first, const SnappedTriangle& second,
                             const PairVertices& pair, int originX, int originY,
                             Key& key) const {
  const SnappedTriangle* halves[2] = {&first, &second};
  for (int half = 0; half < 2; ++half) {
    const SnappedTriangle& t = *halves[half];
    for (int index = 0; index < 3; ++index) {
      const std::int64_t x = t.x[index] - originX * kSubpixelOne;
      const std::int64_t y = t.y[index] - originY * kSubpixelOne;
      if (x < -kFarthest || x > kFarthest || y < -kFarthest || y > kFarthest) {
        return false;
      }
      key.x[half][index] = static_cast<std::int32_t>(x);
      key.y[half][index] = static_cast<std::int32_t>(y);
      const int place = static_cast<int>(t.vertices[index] - pair.vertices);
      const int corner = static_cast<int>(std::find(pair.places, pair.places + kCorners, place) -
                                          pair.places);
      if (corner == kCorners) {
        return false;
      }
      key.corner[half][index] = static_cast<std::uint8_t>(corner);
    }
    key.corner[half][3] = 0;
  }
  // Past the vertices' own bytes the key holds zeros, so that keys compare
  // whole.
  std::memset(key.attributes, 0, sizeof key.attributes);
  for (int corner = 0; corner < kCorners; ++corner) {
    std::memcpy(key.attributes[corner], pair.bytes[corner], attributeBytes_);
  }
  return true;
}

unsigned RectangleCache::SetOf(const Key& key) {
  std::uint32_t words[2 * kMostAttributeBytes / 4];
  std::memcpy(words, key.attributes[0], kMostAttributeBytes);
  std::memcpy(words + kMostAttributeBytes / 4, key.attributes[kCorners - 1], kMostAttributeBytes);
  std::uint32_t hash = static_cast<std::uint32_t>(key.x[0][0]) * 0x85EBCA77u ^
                       static_cast<std::uint32_t>(key.y[0][0]);
  for (const std::uint32_t word : words) {
    hash = (hash ^ word) * 0x9E3779B1u;
  }
  return hash >> (32 - kSetBits);
}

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
