#include "engine/directdraw/KGBufferBlit.h"

#include <algorithm>

#include "engine/directdraw/BlitPixels32.h"

bool BlitIntoBuffer(const DDSURFACEDESC2& buffer, std::int32_t x, std::int32_t y, RECT clip,
                    const KGBufferBlitSource& source) {
  const LONG left = std::max<LONG>(clip.left, 0);
  const LONG top = std::max<LONG>(clip.top, 0);
  const LONG right = std::min<LONG>(clip.right, static_cast<LONG>(buffer.dwWidth) - 1);
  const LONG bottom = std::min<LONG>(clip.bottom, static_cast<LONG>(buffer.dwHeight) - 1);
  if (buffer.lpSurface == nullptr || left > right || top > bottom) return false;
  // A clip of column 0 alone would read as "no clipping": the same pixels
  // are addressed from one column further left instead.
  const std::int32_t shift = right == 0 ? 1 : 0;
  auto* origin = static_cast<std::uint8_t*>(buffer.lpSurface) - 4 * shift;
  BlitPixels32(origin, buffer.lPitch, x + shift, y, left + shift, top, right + shift, bottom, source.pixels,
               source.pitch, source.x, source.y, source.width, source.height, source.horizontalMirror,
               source.verticalMirror, source.colourKey, source.translucency, source.perPixelAlpha,
               source.fillColour);
  return true;
}
