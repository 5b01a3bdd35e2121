/*
 * Paints a square RGBA picture in memory, with no image file behind it. PaintHoundIcon tests a 4
 * by 4 grid of points inside each pixel, and Sample answers each point with a colour or a miss
 * from a sky gradient, a rim and a list of ellipses. The hits are averaged into the pixel's colour
 * and their number becomes its alpha. Shapes are given in a unit square with y pointing down, so
 * one set of numbers serves every size.
 */
#include "game/shell/ProgramIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Channels run from 0 to 255 but stay floats, so blends and sums are rounded only once, when the
// pixel is written.
struct Colour {
  float r, g, b;
};

constexpr Colour kNight{0x1E, 0x2A, 0x5A};
constexpr Colour kViolet{0x6A, 0x4F, 0xA3};
constexpr Colour kGold{0xFF, 0xD4, 0x47};
constexpr Colour kPeach{0xF8, 0xB2, 0x7A};
constexpr Colour kCream{0xFF, 0xF6, 0xE2};
constexpr Colour kBrown{0x9A, 0x5B, 0x2E};

// An ellipse in the icon's unit square, turned by `angle` radians.
struct Ellipse {
  float cx, cy, rx, ry, angle;
  Colour colour;

  // Moves the point to the ellipse's centre, turns it back by `angle` and divides by the radii,
  // which leaves a test against the unit circle. Both radii must be non-zero.
  bool Contains(float x, float y) const {
    const float c = std::cos(angle), s = std::sin(angle);
    const float u = ((x - cx) * c + (y - cy) * s) / rx;
    const float v = (-(x - cx) * s + (y - cy) * c) / ry;
    return u * u + v * v <= 1.0f;
  }
};

// Painted in order: later shapes cover earlier ones.
const Ellipse kHound[] = {
    {0.20f, 0.62f, 0.16f, 0.04f, -0.6f, kBrown},   // tail
    {0.36f, 0.78f, 0.04f, 0.11f, 0.3f, kBrown},    // hind leg
    {0.62f, 0.80f, 0.04f, 0.10f, -0.2f, kBrown},   // fore leg
    {0.47f, 0.63f, 0.25f, 0.13f, -0.15f, kPeach},  // body
    {0.44f, 0.42f, 0.20f, 0.08f, -0.9f, kCream},   // wing
    {0.72f, 0.43f, 0.13f, 0.11f, 0.0f, kPeach},    // head
    {0.85f, 0.48f, 0.08f, 0.05f, 0.2f, kPeach},    // snout
    {0.92f, 0.47f, 0.025f, 0.025f, 0.0f, kNight},  // nose
    {0.66f, 0.37f, 0.04f, 0.10f, 0.5f, kBrown},    // ear
    {0.75f, 0.40f, 0.022f, 0.022f, 0.0f, kNight},  // eye
};

// Blends from night at the top to violet at the bottom: at y = 0.5 red is 30 + (106 - 30) * 0.5 =
// 68.
Colour Sky(float y) {
  const float t = std::clamp(y, 0.0f, 1.0f);
  return Colour{kNight.r + (kViolet.r - kNight.r) * t, kNight.g + (kViolet.g - kNight.g) * t,
                kNight.b + (kViolet.b - kNight.b) * t};
}

// The colour and coverage at one point: the hound over a round patch of sky
// with a gold rim; outside the patch nothing.
bool Sample(float x, float y, Colour& colour) {
  const float dx = x - 0.5f, dy = y - 0.5f;
  const float radius = std::sqrt(dx * dx + dy * dy);
  // A miss leaves `colour` untouched, so the caller must not use it.
  if (radius > 0.5f) return false;
  colour = radius > 0.45f ? kGold : Sky(y);
  // The loop runs to the end on purpose: the last shape that holds the point wins.
  for (const Ellipse& shape : kHound) {
    if (shape.Contains(x, y)) colour = shape.colour;
  }
  return true;
}

}  // namespace

platform::IconPicture PaintHoundIcon(int size) {
  constexpr int kSubsamples = 4;
  platform::IconPicture icon{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size) * 4)};
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0;
      int covered = 0;
      for (int sy = 0; sy < kSubsamples; ++sy) {
        for (int sx = 0; sx < kSubsamples; ++sx) {
          Colour c{};
          // The added half takes the middle of each subsample: at size 16 the first point lies at
          // 0.5 / 4 / 16, about 0.008.
          const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSubsamples) / static_cast<float>(size);
          const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSubsamples) / static_cast<float>(size);
          if (!Sample(x, y, c)) continue;
          r += c.r, g += c.g, b += c.b;
          ++covered;
        }
      }
      std::uint8_t* pixel = &icon.rgba[static_cast<std::size_t>(py * size + px) * 4];
      // Dividing by the hits, not by 16, keeps edge pixels at full colour and leaves the fading to
      // alpha. A pixel without hits stays at the vector's zeros.
      if (covered > 0) {
        pixel[0] = static_cast<std::uint8_t>(r / static_cast<float>(covered) + 0.5f);
        pixel[1] = static_cast<std::uint8_t>(g / static_cast<float>(covered) + 0.5f);
        pixel[2] = static_cast<std::uint8_t>(b / static_cast<float>(covered) + 0.5f);
      }
      // Integer division: 8 hits of 16 give 127, all 16 give 255.
      pixel[3] = static_cast<std::uint8_t>(covered * 255 / (kSubsamples * kSubsamples));
    }
  }
  return icon;
}
