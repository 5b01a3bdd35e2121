// Engine-side copies into a locked buffer through the blitter. The blitter
// trusts its clip rectangle to lie inside the buffer and takes a right edge
// of 0 as "no clipping", so every engine caller goes through here: the clip
// is first cut to the buffer's real size, which may be smaller than the
// engine's resolution after a resolution change.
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

// The clip edges are inclusive, a right edge of 0 included. False when the
// clip and the buffer do not meet, and nothing is drawn.
bool BlitIntoBuffer(const DDSURFACEDESC2& buffer, std::int32_t x, std::int32_t y, RECT clip,
                    const KGBufferBlitSource& source);
