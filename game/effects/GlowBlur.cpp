/*
 * Blurs a 32-bit picture in two passes, along the rows into a temporary array and then down that
 * array's columns into the destination. Both passes use one summing template and differ only in
 * the function that reads a tap. The source is read completely before the destination is touched,
 * so the two may be the same memory. The radius must be at least 1, because the centre weight r²
 * has to keep the divisor above 0.
 */
#include "game/effects/GlowBlur.h"

#include <algorithm>
#include <cstdlib>

namespace {

const std::uint32_t* Row(const void* pixels, int pitch, int y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(pixels) +
                                                static_cast<std::ptrdiff_t>(y) * pitch);
}

// The centre tap always weighs r², so the total is never 0. Sums the taps at(k) for the offsets whose index stays in [0, count).
template <class Tap>
std::uint32_t BlurredPixel(const std::vector<int>& weights, int radius, int centre, int count, Tap at) {
  std::int64_t red = 0;
  std::int64_t green = 0;
  std::int64_t blue = 0;
  std::int64_t total = 0;
  // At index 1 of 10 with radius 3 the offsets run from −1 to 3 and the weights total 4 + 9 + 4 +
  // 1 + 0 = 18 instead of 19; dividing by that total keeps the edges from darkening.
  const int first = std::max(-radius, -centre);
  const int last = std::min(radius, count - 1 - centre);
  for (int d = first; d <= last; ++d) {
    const std::int64_t w = weights[d + radius];
    const std::uint32_t pixel = at(centre + d);
    red += w * ((pixel >> 16) & 0xFF);
    green += w * ((pixel >> 8) & 0xFF);
    blue += w * (pixel & 0xFF);
    total += w;
  }
  const auto channel = [total](std::int64_t sum) { return static_cast<std::uint32_t>(std::min<std::int64_t>(255, sum / total)); };
  return 0xFF000000u | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

}  // namespace

// Radius 3 gives 0, 1, 4, 9, 4, 1, 0: the outermost taps weigh nothing, so the blur reaches radius
// − 1 pixels.
std::vector<int> GlowBlurWeights(int radius) {
  std::vector<int> weights;
  for (int d = -radius; d <= radius; ++d) weights.push_back((radius - std::abs(d)) * (radius - std::abs(d)));
  return weights;
}

void BlurGlow(const void* source, int sourcePitch, void* destination, int destinationPitch, int width, int height,
              int radius) {
  const std::vector<int> weights = GlowBlurWeights(radius);
  std::vector<std::uint32_t> across(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = Row(source, sourcePitch, y);
    for (int x = 0; x < width; ++x) {
      across[static_cast<std::size_t>(y) * width + x] =
          BlurredPixel(weights, radius, x, width, [row](int k) { return row[k]; });
    }
  }
  for (int y = 0; y < height; ++y) {
    auto* out = const_cast<std::uint32_t*>(Row(destination, destinationPitch, y));
    for (int x = 0; x < width; ++x) {
      out[x] = BlurredPixel(weights, radius, y, height,
                            [&across, width, x](int k) { return across[static_cast<std::size_t>(k) * width + x]; });
    }
  }
}
