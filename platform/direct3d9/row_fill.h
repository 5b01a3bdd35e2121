// A clear's pixels: one colour over a rectangle of rows, with AVX2's wide
// aligned stores where the processor has them (twice as fast as 16-byte
// stores on a frame larger than the cache).
#pragma once

#include "platform/direct3d9/pixel_buffer.h"
#include "platform/direct3d9/triangle_setup.h"

namespace platform::d3d {

void FillRows(PixelBuffer& target, const PixelRect& rect, D3DCOLOR color);

}  // namespace platform::d3d
