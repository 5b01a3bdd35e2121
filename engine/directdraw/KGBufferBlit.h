// Blits of the DirectDraw scene classes into a locked buffer, kept inside
// it. The blitter trusts its caller to keep the clipped rectangle inside the
// buffer, but the clip rectangles the scene hands over need not be: a text
// area's own rectangle may reach off the screen, and a viewport may be larger
// than buffers a resolution change did not rebuild. So every clip is first
// cut to the buffer's own pixels, and positions held as floating point are
// brought into a range where truncating them is defined.
#pragma once

#include <cstdint>

#include "platform/directdraw7/ddraw.h"

struct KGBufferBlit {
  // Where the source rectangle's top-left lands in the buffer.
  std::int64_t x = 0;
  std::int64_t y = 0;
  // Inclusive on all four edges; a right edge of 0 means no clip but the
  // buffer, as the blitter reads it.
  RECT clip{0, 0, 0, 0};
  const void* source = nullptr;
  int sourcePitch = 0;
  int sourceX = 0;
  int sourceY = 0;
  int width = 0;
  int height = 0;
  bool horizontalMirror = false;
  bool verticalMirror = false;
  bool colorKey = false;
  std::uint32_t translucency = 0;
  bool perPixelAlpha = false;
  std::uint32_t fillColor = 0;
};

// The buffer's pixels as an inclusive rectangle.
RECT BufferArea(const DDSURFACEDESC2& buffer);
// Cuts an inclusive rectangle to another; false when nothing is left.
bool IntersectInclusive(RECT* rect, const RECT& limits);
// Each visible pixel shows what the blitter would show there with the clip
// alone; nothing is written outside the buffer.
void BlitIntoBuffer(const DDSURFACEDESC2& buffer, const KGBufferBlit& blit);
// Toward zero, after bringing the value within +-2^30 (NaN reads 0).
int TruncateToPixel(double value);
