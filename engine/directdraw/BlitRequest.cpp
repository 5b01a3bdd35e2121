// Clipping of a blit against its inclusive clip rectangle.
#include "engine/directdraw/BlitRequest.h"

#include <cassert>

namespace blitter {

namespace {

// The last column or row a run covers, in 64 bits so that positions near the
// ends of the 32-bit range clip correctly.
int64_t LastCovered(int32_t position, int32_t size) {
  return static_cast<int64_t>(position) + size - 1;
}

}  // namespace

std::optional<ClippedArea> ClipBlitArea(const BlitRequest& request) {
  if (request.width < 1 || request.height < 1) return std::nullopt;
  ClippedArea area{request.destinationX, request.destinationY, request.width,
                   request.height, 0, 0};
  if (request.clipRight == 0) return area;

  assert(request.clipLeft <= request.clipRight);
  assert(request.clipTop <= request.clipBottom);
  if (LastCovered(area.destinationX, area.width) < request.clipLeft ||
      LastCovered(area.destinationY, area.height) < request.clipTop ||
      area.destinationX > request.clipRight ||
      area.destinationY > request.clipBottom) {
    return std::nullopt;
  }
  if (area.destinationX < request.clipLeft) {
    area.cutLeft = request.clipLeft - area.destinationX;
    area.destinationX = request.clipLeft;
    area.width -= area.cutLeft;
  }
  if (area.destinationY < request.clipTop) {
    area.cutTop = request.clipTop - area.destinationY;
    area.destinationY = request.clipTop;
    area.height -= area.cutTop;
  }
  if (LastCovered(area.destinationX, area.width) > request.clipRight) {
    area.width = request.clipRight - area.destinationX + 1;
  }
  if (LastCovered(area.destinationY, area.height) > request.clipBottom) {
    area.height = request.clipBottom - area.destinationY + 1;
  }
  return area;
}

}  // namespace blitter
