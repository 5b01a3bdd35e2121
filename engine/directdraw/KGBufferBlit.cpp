#include "engine/directdraw/KGBufferBlit.h"

#include <algorithm>
#include <cmath>

#include "engine/directdraw/BlitPixels32.h"

namespace {

constexpr std::int32_t kFarthestPixel = 1 << 30;

// The columns (or rows) of [start, start + length) that lie in [low, high],
// and how many were cut before and after them; false when none.
bool CutSpan(std::int32_t start, std::int32_t length, LONG low, LONG high, std::int32_t* first, std::int32_t* kept,
             std::int32_t* cutBefore, std::int32_t* cutAfter) {
  const std::int64_t last = std::int64_t{start} + length - 1;
  const std::int64_t from = std::max<std::int64_t>(start, low);
  const std::int64_t to = std::min<std::int64_t>(last, high);
  if (from > to) return false;
  *first = static_cast<std::int32_t>(from);
  *kept = static_cast<std::int32_t>(to - from + 1);
  *cutBefore = static_cast<std::int32_t>(from - start);
  *cutAfter = static_cast<std::int32_t>(last - to);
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
bool BlitIntoBuffer(const DDSURFACEDESC2& buffer, std::int32_t x, std::int32_t y, RECT clip,
                    const KGBufferBlitSource& source) {
  return BlitInsideRect(buffer, x, y, clip.right == 0 ? BufferArea(buffer) : clip, source);
}

bool BlitInsideRect(const DDSURFACEDESC2& buffer, std::int32_t x, std::int32_t y, RECT clip,
                    const KGBufferBlitSource& source) {
  if (source.width < 1 || source.height < 1 || buffer.lpSurface == nullptr) return false;
  RECT limits = BufferArea(buffer);
  if (!IntersectInclusive(&limits, clip)) return false;
  std::int32_t left = 0, top = 0, width = 0, height = 0, cutLeft = 0, cutRight = 0, cutTop = 0, cutBottom = 0;
  if (!CutSpan(x, source.width, limits.left, limits.right, &left, &width, &cutLeft, &cutRight) ||
      !CutSpan(y, source.height, limits.top, limits.bottom, &top, &height, &cutTop, &cutBottom))
    return false;
  const std::int32_t sourceX = source.x + (source.horizontalMirror ? cutRight : cutLeft);
  const std::int32_t sourceY = source.y + (source.verticalMirror ? cutBottom : cutTop);
  BlitPixels32(buffer.lpSurface, buffer.lPitch, left, top, 0, 0, 0, 0, source.pixels, source.pitch, sourceX, sourceY,
               width, height, source.horizontalMirror, source.verticalMirror, source.colourKey, source.translucency,
               source.perPixelAlpha, source.fillColour);
  return true;
}

std::int32_t TruncateToPixel(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(value, -double{kFarthestPixel}, double{kFarthestPixel}));
}

std::int32_t ClampToPixelRange(std::int64_t position) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, -kFarthestPixel, kFarthestPixel));
}
