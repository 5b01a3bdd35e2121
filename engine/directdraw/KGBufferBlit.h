// Engine-side copies into a locked buffer through the blitter. The blitter
// trusts its caller to keep the clipped rectangle inside the buffer, but the
// clip rectangles the scene hands over need not be: a text area's own
// rectangle may reach off the screen, and a viewport may be larger than
// buffers a resolution change did not rebuild. So every engine caller goes
// through here and its clip is first cut to the buffer's own pixels; and
// positions held as floating point are brought into a range where
// truncating them is defined.
#pragma once

#include <cstdint>

#include "platform/directdraw7/ddraw.h"

// One blit as the blitter takes it, less the destination.
struct KGBufferBlitSource {
  const void* pixels = nullptr;
  std::int32_t pitch = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool horizontalMirror = false;
  bool verticalMirror = false;
  bool colourKey = false;
  std::uint32_t translucency = 0;
  bool perPixelAlpha = false;
  std::uint32_t fillColour = 0;
};

// The clip edges are inclusive; a right edge of 0 means no clip but the
// buffer, as the blitter reads it. Each visible pixel shows what the blitter
// would show there with the clip alone. False when nothing is drawn.
bool BlitIntoBuffer(const DDSURFACEDESC2& buffer, std::int32_t x, std::int32_t y, RECT clip,
                    const KGBufferBlitSource& source);
// The same for a clip that is always a rectangle of pixels, a right edge of
// 0 included (a viewport of column 0 alone).
bool BlitInsideRect(const DDSURFACEDESC2& buffer, std::int32_t x, std::int32_t y, RECT clip,
                    const KGBufferBlitSource& source);

// The buffer's pixels as an inclusive rectangle.
RECT BufferArea(const DDSURFACEDESC2& buffer);
// Cuts an inclusive rectangle to another; false when nothing is left.
bool IntersectInclusive(RECT* rect, const RECT& limits);
// Toward zero, after bringing the value within +-2^30 (NaN reads 0).
std::int32_t TruncateToPixel(double value);
// A position summed from such pixels, brought back within +-2^30: a
// rectangle placed that far lies off every buffer either way.
std::int32_t ClampToPixelRange(std::int64_t position);
