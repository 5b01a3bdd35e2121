// The live regions, each kept as its normalised rectangle.
#include "platform/win_region.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

namespace platform {
namespace {

// Stores rectangles under opaque handles and hands them out as GDI data blocks. Both create calls
// end in one table entry, which GetRegionData reads until DeleteRegion erases it. All of them
// share the static table, and nothing here locks it.
struct Regions {
  std::map<HRGN, RECT> rects;
  std::uintptr_t nextHandle = 0x30000;
};

Regions& LiveRegions() {
  static Regions regions;
  return regions;
}

bool Empty(const RECT& rect) { return rect.left == rect.right || rect.top == rect.bottom; }

// Swapped edges are sorted before the test, so (30, 5, 10, 20) is kept as (10, 5, 30, 20). A
// rectangle without area, such as (10, 5, 10, 20), becomes all zeros.
RECT Normalized(int left, int top, int right, int bottom) {
  const RECT rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                  std::max(top, bottom)};
  return Empty(rect) ? RECT{0, 0, 0, 0} : rect;
}

}  // namespace

bool DeleteRegion(void* object) { return LiveRegions().rects.erase(static_cast<HRGN>(object)) > 0; }

}  // namespace platform

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  platform::Regions& regions = platform::LiveRegions();
  const HRGN handle = reinterpret_cast<HRGN>(regions.nextHandle);
  regions.nextHandle += 4;
  regions.rects.emplace(handle, platform::Normalized(left, top, right, bottom));
  return handle;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom)
                         : nullptr;
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* buffer) {
  const auto& rects = platform::LiveRegions().rects;
  const auto found = rects.find(region);
  if (found == rects.end()) {
    return 0;
  }
  const RECT& rect = found->second;
  const DWORD count = platform::Empty(rect) ? 0 : 1;
  // An empty region needs the 32-byte header alone, and any other needs 32 + 16 = 48. A short
  // buffer is left untouched.
  const DWORD needed = sizeof(RGNDATAHEADER) + count * sizeof(RECT);
  if (buffer == nullptr || size < needed) {
    return needed;
  }
  buffer->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, count,
                              static_cast<DWORD>(count * sizeof(RECT)), rect};
  if (count != 0) {
    std::memcpy(buffer->Buffer, &rect, sizeof(RECT));
  }
  return needed;
}
