#include "engine/directdraw/KGBufferBlit.h"

#include <algorithm>
#include <cmath>

#include "engine/directdraw/BlitPixels32.h"

namespace {

constexpr double kFarthestPixel = 1073741824.0;

// The columns (or rows) of [start, start + length) that lie in [low, high],
// and how many were cut before and after them; false when none.
bool CutSpan(std::int64_t start, int length, LONG low, LONG high, std::int64_t* first, int* kept, int* cutBefore,
             int* cutAfter) {
  const std::int64_t last = start + length - 1;
  const std::int64_t from = std::max<std::int64_t>(start, low);
  const std::int64_t to = std::min<std::int64_t>(last, high);
  if (from > to) return false;
  *first = from;
  *kept = static_cast<int>(to - from + 1);
  *cutBefore = static_cast<int>(from - start);
  *cutAfter = static_cast<int>(last - to);
  return true;
}

}  // namespace

RECT BufferArea(const DDSURFACEDESC2& buffer) {
  return RECT{0, 0, static_cast<LONG>(buffer.dwWidth) - 1, static_cast<LONG>(buffer.dwHeight) - 1};
}

bool IntersectInclusive(RECT* rect, const RECT& limits) {
  rect->left = std::max(rect->left, limits.left);
  rect->top = std::max(rect->top, limits.top);
  rect->right = std::min(rect->right, limits.right);
  rect->bottom = std::min(rect->bottom, limits.bottom);
  return rect->left <= rect->right && rect->top <= rect->bottom;
}

// The rectangle is clipped here and handed over with the blitter's own
// clipping off; a mirrored rectangle then starts from the columns the cut
// on its far side left, so that each pixel reads what it would read clipped.
void BlitIntoBuffer(const DDSURFACEDESC2& buffer, const KGBufferBlit& blit) {
  if (blit.width < 1 || blit.height < 1 || buffer.lpSurface == nullptr) return;
  RECT clip = BufferArea(buffer);
  if (blit.clip.right != 0 && !IntersectInclusive(&clip, blit.clip)) return;
  std::int64_t x = 0, y = 0;
  int width = 0, height = 0, cutLeft = 0, cutRight = 0, cutTop = 0, cutBottom = 0;
  if (!CutSpan(blit.x, blit.width, clip.left, clip.right, &x, &width, &cutLeft, &cutRight) ||
      !CutSpan(blit.y, blit.height, clip.top, clip.bottom, &y, &height, &cutTop, &cutBottom))
    return;
  const int sourceX = blit.sourceX + (blit.horizontalMirror ? cutRight : cutLeft);
  const int sourceY = blit.sourceY + (blit.verticalMirror ? cutBottom : cutTop);
  BlitPixels32(buffer.lpSurface, buffer.lPitch, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0, 0, 0,
               blit.source, blit.sourcePitch, sourceX, sourceY, width, height, blit.horizontalMirror,
               blit.verticalMirror, blit.colorKey, blit.translucency, blit.perPixelAlpha, blit.fillColor);
}

int TruncateToPixel(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -kFarthestPixel, kFarthestPixel));
}
