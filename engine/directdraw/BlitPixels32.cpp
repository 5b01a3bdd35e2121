// The public entry of the blitter: decodes the switches from the low bytes
// of their words and hands the call to the packed form where the processor
// has it, else to the reference.
#include "engine/directdraw/BlitPixels32.h"

#include <cassert>

#include "engine/directdraw/BlitImplementations.h"

namespace {

bool IsOn(uint32_t switchWord) { return (switchWord & 0xFF) != 0; }

}  // namespace

void BlitPixels32(void* destination, int32_t destinationPitch,
                  int32_t destinationX, int32_t destinationY,
                  int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                  int32_t clipBottom, const void* source, int32_t sourcePitch,
                  int32_t sourceX, int32_t sourceY, int32_t width,
                  int32_t height, uint32_t horizontalMirror,
                  uint32_t verticalMirror, uint32_t colourKey,
                  uint32_t translucency, uint32_t perPixelAlpha,
                  uint32_t fillColour) {
  assert(translucency <= 255);
  assert((fillColour & 0xFF000000) == 0);
  const blitter::BlitRequest request{
      static_cast<std::byte*>(destination), destinationPitch, destinationX, destinationY,
      clipLeft, clipTop, clipRight, clipBottom,
      static_cast<const std::byte*>(source), sourcePitch, sourceX, sourceY,
      width, height, IsOn(horizontalMirror), IsOn(verticalMirror), IsOn(colourKey),
      translucency, IsOn(perPixelAlpha), fillColour};
#if defined(__SSE2__)
  blitter::BlitPixels32Packed(request);
#else
  blitter::BlitPixels32Reference(request);
#endif
}
