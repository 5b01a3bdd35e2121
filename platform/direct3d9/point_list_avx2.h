// Eight plain points' squares at once with AVX2 (checked by the caller with
// HasAvx2), for point_list_fast_path: each lane with the operations of the
// scalar functions (TransformPosition, InsideFiniteClipVolume,
// ToWindowPosition, PointSquare) in their order, none fused, so that every
// lane's square is the one they give.
#pragma once

#include <cstdint>

#include "platform/direct3d9/geometry.h"
#include "platform/direct3d9/triangle_setup.h"

namespace platform::d3d {

inline constexpr int kPointLanes = 8;

// Each lane's square within the scissor, and the offset of its top-left
// pixel from the target's first (rows `pitch` pixels apart).
struct PointSquares {
  int left[kPointLanes], top[kPointLanes], right[kPointLanes], bottom[kPointLanes];
  int offset[kPointLanes];
};

// The lanes placed: `drawn` (bit per lane) those whose square holds pixels,
// `single` those of them whose square is one pixel; `unplaced` those with a
// coordinate that is not finite, for the scalar functions to place.
struct PlacedLanes {
  int drawn;
  int single;
  int unplaced;
};

// Squares of the `lanes` (1..8) points whose positions start at `bytes`,
// `stride` bytes apart.
PlacedLanes PlacePointsAvx2(const VertexTransform& transform, const PixelRect& scissor, float size,
                            int pitch, const std::uint8_t* bytes, unsigned stride, int lanes,
                            PointSquares& squares);

}  // namespace platform::d3d
