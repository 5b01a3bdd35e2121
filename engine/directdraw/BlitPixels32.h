// The software blitter that puts every pixel of a software-composed frame on
// the screen: a rectangle of 32-bit 0xAARRGGBB pixels copied from one buffer
// into another, clipped, optionally mirrored, and combined with the
// destination by exact copy, colour key, fill colour, constant translucency
// or per-pixel alpha.
//
// Not re-entrant: each call keeps its prepared constants in storage shared by
// the whole module, so call it from one drawing thread only.
#pragma once

#include <cstdint>

// Pitches are signed byte distances between rows; pixel (x, y) of a buffer
// lies at its address + y * pitch + 4 * x. A clip right of 0 switches
// clipping off; otherwise the clip edges are inclusive. Only the low byte of
// each of the four switches is read. A translucency of 0 is opaque, a fill
// colour of 0 means none. Width or height below 1 draws nothing.
void BlitPixels32(void* destination, int32_t destinationPitch,
                  int32_t destinationX, int32_t destinationY,
                  int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                  int32_t clipBottom, const void* source, int32_t sourcePitch,
                  int32_t sourceX, int32_t sourceY, int32_t width,
                  int32_t height, uint32_t horizontalMirror,
                  uint32_t verticalMirror, uint32_t colourKey,
                  uint32_t translucency, uint32_t perPixelAlpha,
                  uint32_t fillColour);
