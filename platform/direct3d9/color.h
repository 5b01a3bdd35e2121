// An A8R8G8B8 colour split into channels, and the rounding product of two
// 8-bit values that every stage and blend uses (255 × x = x exactly).
#pragma once

#include <cstdint>

namespace platform::d3d {

struct Rgba {
  std::uint8_t b, g, r, a;

  static Rgba FromArgb(std::uint32_t argb) {
    return Rgba{static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
                static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 24)};
  }
  std::uint32_t ToArgb() const {
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  }
  bool operator==(const Rgba&) const = default;
};

inline constexpr Rgba kWhite{255, 255, 255, 255};

// Rounds x / 255 for x in 0 .. 2 × 255 × 255.
constexpr int Div255(int x) { return (x + 127) / 255; }

constexpr std::uint8_t Scale8(int a, int b) { return static_cast<std::uint8_t>(Div255(a * b)); }

}  // namespace platform::d3d
