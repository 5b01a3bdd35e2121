// The packed blend against the reference on every (source, destination,
// weight) byte triple, and the translucency-scaled alpha weight on every
// (alpha, translucency) pair.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <vector>

#include "blit_test_support.h"
#include "engine/directdraw/BlitPackedBlend.h"

namespace {

using blitter_test::Argb;

constexpr int kPixels = 4;
constexpr int kChannels = 3;
constexpr int kDestinationsPerGroup = kPixels * kChannels;
// Rounds up so that a partial group is still tested: (256 + 11) / 12 = 22 groups, which hold 264
// values. The 8 beyond 255 wrap round to 0-7 and are merely tested twice.
constexpr int kGroups = (256 + kDestinationsPerGroup - 1) / kDestinationsPerGroup;

using Pixels = std::array<uint32_t, kPixels>;

// The array guarantees only the alignment of uint32_t, so the unaligned load is needed; Store uses
// the matching unaligned form.
__m128i Load(const Pixels& pixels) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels.data()));
}

Pixels Store(__m128i vector) {
  Pixels pixels;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels.data()), vector);
  return pixels;
}

// Channel 0 is blue, 1 green, 2 red and 3 alpha, matching Argb; the cast drops the bits above the
// wanted byte.
uint8_t Channel(uint32_t pixel, int channel) { return static_cast<uint8_t>(pixel >> (8 * channel)); }

// Every channel of a group holds its own destination value, and the source
// channels differ too, so lanes that were mixed up would show.
TEST(BlendExhaustiveTest, PackedBlendMatchesReferenceOnEveryByteTriple) {
  // Mismatches are counted rather than asserted one by one, since the loops make over 17 million
  // channel comparisons.
  long mismatches = 0;
  std::ostringstream first;
  for (uint32_t weight = 0; weight < 256; ++weight) {
    for (uint32_t s = 0; s < 256; ++s) {
      for (int group = 0; group < kGroups; ++group) {
        Pixels source, destination, weights;
        for (int p = 0; p < kPixels; ++p) {
          const uint32_t d = group * kDestinationsPerGroup + p * kChannels;
          // The source alpha is the complement of the weight, for example 127 for weight 128, so a
          // blend that took its weight from the source pixel instead of the weights argument would
          // fail.
          source[p] = Argb(~weight & 0xFF, (s + 2) & 0xFF, (s + 1) & 0xFF, s);
          // In the last group d reaches 261, so each channel is masked: 261, 262 and 263 become 5,
          // 6 and 7.
          destination[p] = Argb(0xFF, (d + 2) & 0xFF, (d + 1) & 0xFF, d & 0xFF);
          weights[p] = weight << 24;
        }
        const Pixels result = Store(blitter::BlendFourPixels(
            Load(source), Load(destination), blitter::AlphaWeights(Load(weights))));
        for (int p = 0; p < kPixels; ++p) {
          for (int channel = 0; channel < kChannels; ++channel) {
            const uint8_t expected = blitter::BlendChannelReference(
                Channel(source[p], channel), Channel(destination[p], channel),
                static_cast<uint8_t>(weight));
            // The counter goes up only when the bytes differ, and the old count is 0 only once, so
            // the text describes just the first mismatch.
            if (Channel(result[p], channel) != expected && mismatches++ == 0) {
              first << "S " << int{Channel(source[p], channel)} << " D "
                    << int{Channel(destination[p], channel)} << " w " << weight << ": "
                    << int{Channel(result[p], channel)} << " instead of " << int{expected};
            }
          }
          if (Channel(result[p], 3) != 0 && mismatches++ == 0) first << "alpha byte not 0";
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << first.str();
}

// A row whose alpha bytes run through all 256 values, drawn with per-pixel
// alpha under each translucency.
TEST(BlendExhaustiveTest, TranslucentAlphaMatchesReferenceOnEveryPair) {
  std::vector<uint32_t> source(256);
  for (uint32_t alpha = 0; alpha < 256; ++alpha) source[alpha] = Argb(alpha, 255, 128, 1);
  for (uint32_t translucency = 0; translucency < 256; ++translucency) {
    // Red goes from 3 towards 255 and blue from 255 towards 1, so the blend is checked both rising
    // and falling.
    std::vector<uint32_t> byReference(256, Argb(255, 3, 200, 255));
    std::vector<uint32_t> byPacked = byReference;
    blitter::BlitRequest request;
    request.source = reinterpret_cast<const std::byte*>(source.data());
    request.sourcePitch = 4 * 256;
    request.destinationPitch = 4 * 256;
    request.width = 256;
    request.height = 1;
    request.perPixelAlpha = true;
    request.translucency = translucency;
    request.destination = reinterpret_cast<std::byte*>(byReference.data());
    blitter::BlitPixels32Reference(request);
    request.destination = reinterpret_cast<std::byte*>(byPacked.data());
    blitter::BlitPixels32Packed(request);
    ASSERT_EQ(byPacked, byReference) << "translucency " << translucency;
  }
}

}  // namespace
