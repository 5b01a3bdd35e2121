/*
 * Blends one star into a locked 32-bit frame buffer. The size class picks a square intensity
 * table, the clip rectangle trims it, and each remaining entry, scaled by the star's alpha,
 * becomes the ColorBlend weight of one pixel. An unknown size class draws nothing.
 */
#include "game/effects/StarStamps.h"

#include <algorithm>

#include "engine/core/KGraphicsEngine.h"

namespace {

// The smallest stamp's right neighbour of the centre is dark, unlike the others.
constexpr std::uint8_t kClass0[9] = {0, 64, 0, 64, 255, 0, 0, 64, 0};
constexpr std::uint8_t kClass1[9] = {128, 192, 128, 192, 255, 192, 128, 192, 128};
constexpr std::uint8_t kClass2[25] = {0,   0,   128, 0,   0,  0,  64, 192, 64, 0, 128, 192, 255,
                                      192, 128, 0,   64,  192, 64, 0,  0,   0,  128, 0,  0};
constexpr std::uint8_t kClass3[49] = {0,   0,   0,   128, 0,   0,   0,   0,   0,   0,   192, 0,   0,
                                      0,   0,   0,   192, 230, 192, 0,   0,   128, 192, 230, 255, 230,
                                      192, 128, 0,   0,   192, 230, 192, 0,   0,   0,   0,   0,   192,
                                      0,   0,   0,   0,   0,   0,   128, 0,   0,   0};

}  // namespace

// An unknown class, negative ones included, leaves both outputs untouched, so they count only
// after a true result.
bool GetStarShape(int sizeClass, const std::uint8_t** stamp, int* edge) {
  switch (sizeClass) {
    case 0:
      *stamp = kClass0;
      *edge = 3;
      return true;
    case 1:
      *stamp = kClass1;
      *edge = 3;
      return true;
    case 2:
      *stamp = kClass2;
      *edge = 5;
      return true;
    case 3:
      *stamp = kClass3;
      *edge = 7;
      return true;
    default:
      return false;
  }
}

void StampStar(const StarFrameBuffer& frame, double x, double y, std::uint32_t color, int sizeClass,
               std::uint8_t alpha, std::uint32_t maskColor) {
  const std::uint8_t* stamp = nullptr;
  int edge = 0;
  if (!GetStarShape(sizeClass, &stamp, &edge)) return;
  const int left = static_cast<int>(x) - edge / 2;
  const int top = static_cast<int>(y) - edge / 2;
  // Clipping moves the loop bounds but not left and top, which still index the stamp: with left =
  // 9 and clipLeft = 10 the drawing starts at the stamp's second column. A star wholly outside
  // gives an empty loop.
  const int firstColumn = std::max(left, frame.clipLeft);
  const int lastColumn = std::min(left + edge, frame.clipRight);
  const int firstRow = std::max(top, frame.clipTop);
  const int lastRow = std::min(top + edge, frame.clipBottom);
  const bool masked = (maskColor >> 24) != 0;
  for (int row = firstRow; row < lastRow; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(frame.pixels) +
                                                  static_cast<std::ptrdiff_t>(row) * frame.pitch);
    for (int column = firstColumn; column < lastColumn; ++column) {
      std::uint32_t& pixel = line[column];
      // The test reads the current pixel, so once a star has changed its colour, a later
      // overlapping star skips it.
      if (masked && (pixel & 0x00FFFFFFu) != (maskColor & 0x00FFFFFFu)) continue;
      // The shift divides by 256: 255 at alpha 255 gives 254, and 64 at alpha 128 gives 32.
      const std::uint32_t weight = (stamp[(row - top) * edge + (column - left)] * static_cast<std::uint32_t>(alpha)) >> 8;
      if (weight != 0) pixel = ColorBlend(pixel, color, weight);
    }
  }
}
