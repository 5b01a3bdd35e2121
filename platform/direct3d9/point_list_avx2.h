// Plain points' squares eight at once with AVX2 (checked by the caller with
// HasAvx2), for point_list_fast_path: each lane with the operations of the
// scalar functions (TransformPosition, InsideFiniteClipVolume,
// ToWindowPosition, PointSquare) in their order, none fused, so that every
// lane's square is the one they give. A run of groups is placed in one call
// so that the list's constants stay in registers and one group's work
// overlaps the next's.
#pragma once

#include <cstdint>

#include "platform/direct3d9/geometry.h"
#include "platform/direct3d9/triangle_setup.h"

namespace platform::d3d {

inline constexpr int kPointLanes = 8;

// What placing a list's points needs, the same for every point.
struct PointPlacement {
  const VertexTransform* transform;
  PixelRect scissor;
  float size;
  int pitch;          // of the target, in pixels
  int vertexSize;     // the bytes of a vertex that may be read
  int diffuseOffset;  // in a vertex; negative where it has none (white)
  // Whether an opaque point's one pixel becomes its diffuse colour as it is.
  bool storesOpaqueDiffuse;
};

// Each lane's square within the scissor, the offset of its top-left pixel
// from the target's first, and its vertex's diffuse colour.
struct PointSquares {
  int left[kPointLanes], top[kPointLanes], right[kPointLanes], bottom[kPointLanes];
  int offset[kPointLanes];
  std::uint32_t diffuse[kPointLanes];
};

// A group of eight points placed, a bit per lane: `drawn` those whose
// square holds pixels, `stored` those of them whose one pixel becomes their
// diffuse colour (with `storesOpaqueDiffuse`), `unplaced` those with a
// coordinate that is not finite or too far out to round in 32 bits, for
// the scalar functions to place.
struct PlacedGroup {
  PointSquares squares;
  int drawn;
  int stored;
  int unplaced;
};

// The groups of the `count` points whose vertices start at `bytes`,
// `stride` bytes apart: (count + 7) / 8 of them, the last one short where
// count is not a multiple of eight.
void PlacePointGroupsAvx2(const PointPlacement& placement, const std::uint8_t* bytes,
                          unsigned stride, unsigned count, PlacedGroup* groups);

}  // namespace platform::d3d
