// Rectangular GDI regions and their data blocks, as the DirectDraw clippers
// take them. A region here is one rectangle (or none when empty).
#pragma once

#include "platform/win_types.h"

using HRGN = struct HRGN__*;

inline constexpr DWORD RDH_RECTANGLES = 1;

struct RGNDATAHEADER {
  DWORD dwSize;  // sizeof(RGNDATAHEADER), 32
  DWORD iType;   // RDH_RECTANGLES
  DWORD nCount;  // rectangles that follow the header
  DWORD nRgnSize;
  RECT rcBound;
};

static_assert(sizeof(RGNDATAHEADER) == 32);

// The header and its rectangles; Buffer is the first of nCount.
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};

// A rectangle with right < left or bottom < top is normalised; an empty one
// makes an empty region.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);

// The bytes the region's data block needs when the buffer is null or smaller
// than that, else the bytes written; 0 for a handle that is no region.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* buffer);

namespace platform {

// Frees a region for DeleteObject; false for a handle that is no region.
bool DeleteRegion(void* object);

}  // namespace platform
