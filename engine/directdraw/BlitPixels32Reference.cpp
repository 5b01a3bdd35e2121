// The blitter written pixel by pixel, straight from the drawing rules: the
// yardstick the packed form is tested against, and the fallback where the
// packed form cannot be compiled.
#include <cstring>

#include "engine/directdraw/BlitImplementations.h"

namespace blitter {

namespace {

constexpr uint32_t kColourChannels = 0x00FFFFFF;
constexpr uint32_t kColourKey = 0;

// Pitches need not be multiples of 4, so pixels may sit at any address.
uint32_t LoadPixel(const std::byte* address) {
  uint32_t pixel;
  std::memcpy(&pixel, address, sizeof pixel);
  return pixel;
}

void StorePixel(std::byte* address, uint32_t pixel) {
  std::memcpy(address, &pixel, sizeof pixel);
}

uint8_t ChannelOf(uint32_t pixel, int channel) {
  return static_cast<uint8_t>(pixel >> (8 * channel));
}

// Every colour channel blended, alpha byte 0.
uint32_t Blend(uint32_t source, uint32_t destination, uint32_t weight) {
  uint32_t result = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const uint32_t blended = BlendChannelReference(
        ChannelOf(source, channel), ChannelOf(destination, channel),
        static_cast<uint8_t>(weight));
    result |= blended << (8 * channel);
  }
  return result;
}

uint32_t CombinePerPixelAlpha(const BlitRequest& request, uint32_t source,
                              uint32_t destination) {
  if (request.fillColour != 0) {
    source = (source & ~kColourChannels) | (request.fillColour & kColourChannels);
  }
  uint32_t alpha = source >> 24;
  if (request.translucency != 0) alpha = alpha * (255 - request.translucency) / 256;
  return Blend(source, destination, alpha);
}

uint32_t CombineConstant(const BlitRequest& request, uint32_t source,
                         uint32_t destination) {
  if (request.colourKey && source == kColourKey) return destination;
  const uint32_t drawn = request.fillColour != 0 ? request.fillColour : source;
  if (request.translucency == 0) return drawn;
  return Blend(drawn, destination, 255 - request.translucency);
}

uint32_t Combine(const BlitRequest& request, uint32_t source,
                 uint32_t destination) {
  return request.perPixelAlpha
             ? CombinePerPixelAlpha(request, source, destination)
             : CombineConstant(request, source, destination);
}

// The source column or row shown at drawn position `index`, counted from
// the clipped edge: mirroring counts from the far end of the whole source
// run, so clipping never changes which pixel a visible position shows.
int32_t SourceIndex(int32_t start, int32_t size, int32_t cut, int32_t index,
                    bool mirrored) {
  return mirrored ? start + size - 1 - (cut + index) : start + cut + index;
}

}  // namespace

uint8_t BlendChannelReference(uint8_t source, uint8_t destination,
                              uint8_t weight) {
  return static_cast<uint8_t>((source * weight + destination * (255 - weight)) / 256);
}

void BlitPixels32Reference(const BlitRequest& request) {
  const std::optional<ClippedArea> area = ClipBlitArea(request);
  if (!area) return;
  for (int32_t row = 0; row < area->height; ++row) {
    const int32_t sourceRow = SourceIndex(request.sourceY, request.height,
                                          area->cutTop, row, request.verticalMirror);
    for (int32_t column = 0; column < area->width; ++column) {
      const int32_t sourceColumn =
          SourceIndex(request.sourceX, request.width, area->cutLeft, column,
                      request.horizontalMirror);
      const std::byte* from = PixelAddress(request.source, request.sourcePitch,
                                           sourceColumn, sourceRow);
      std::byte* to = PixelAddress(request.destination, request.destinationPitch,
                                   area->destinationX + column,
                                   area->destinationY + row);
      StorePixel(to, Combine(request, LoadPixel(from), LoadPixel(to)));
    }
  }
}

}  // namespace blitter
