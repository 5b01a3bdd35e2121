// The star stamps that a software-composed frame blends its stars with: small
// intensity pictures per size class, blended into 32-bit frame-buffer pixels
// by ColorBlend, optionally only over pixels of one mask colour.
#pragma once

#include <cstdint>

// A locked frame buffer: pixel (x, y) at pixels + y * pitch bytes + 4 x; the
// clip rectangle's right and bottom lie just outside it.
struct StarFrameBuffer {
  std::uint32_t* pixels;
  int pitch;
  int clipLeft;
  int clipTop;
  int clipRight;
  int clipBottom;
};

// The stamp of a size class, row by row, and its edge length; false above 3.
bool GetStarShape(int sizeClass, const std::uint8_t** stamp, int* edge);

// Centred on (trunc x, trunc y); with a mask whose top byte is set, only
// pixels whose colour equals the mask's low 24 bits take the star.
void StampStar(const StarFrameBuffer& frame, double x, double y, std::uint32_t color, int sizeClass,
               std::uint8_t alpha, std::uint32_t maskColor);
