// Texture addressing and filtering.
#include "platform/direct3d9/texture_sampler.h"

namespace platform::d3d {
namespace {

// Rounds a texel position's 1/256 steps down to whole texels (also below 0).
int WholeTexels(int position) { return position >> 8; }

// Corners and weights share one order: top left, top right, bottom left, bottom right.
Rgba Bilinear(const Rgba (&corners)[4], int fractionX, int fractionY) {
  // The weights sum to 65536: fractions 64 and 0 give 49152, 16384, 0 and 0.
  const int weights[4] = {(256 - fractionX) * (256 - fractionY), fractionX * (256 - fractionY),
                          (256 - fractionX) * fractionY, fractionX * fractionY};
  auto channel = [&](auto member) {
    int sum = 0;
    for (int corner = 0; corner < 4; ++corner) {
      sum += corners[corner].*member * weights[corner];
    }
    // Adding half of 65536 rounds to nearest, and the fixed weight total keeps the result within
    // 0..255.
    return static_cast<std::uint8_t>((sum + 32768) >> 16);
  };
  return Rgba{channel(&Rgba::b), channel(&Rgba::g), channel(&Rgba::r), channel(&Rgba::a)};
}

}  // namespace

Rgba FetchTexel(const SamplerSetup& sampler, int x, int y) {
  const PixelBuffer& texels = *sampler.texels;
  const int column = AddressTexel(x, texels.width(), sampler.addressU);
  const int row = AddressTexel(y, texels.height(), sampler.addressV);
  Rgba texel = Rgba::FromArgb(texels.Row(row)[column]);
  if (texels.opaque()) {
    texel.a = 255;
  }
  return texel;
}

Rgba SampleTexture(const SamplerSetup& sampler, int x, int y, bool minifying) {
  if (sampler.texels == nullptr) {
    return kWhite;
  }
  if (!FiltersLinearly(sampler, minifying)) {
    // Half a texel added before flooring picks the nearest centre: position 127 reads texel 0, 128
    // texel 1.
    return FetchTexel(sampler, WholeTexels(x + 128), WholeTexels(y + 128));
  }
  const int column = WholeTexels(x);
  const int row = WholeTexels(y);
  // Each corner is addressed separately, so past the last column wrapping blends in column 0 and
  // clamping repeats the edge texel.
  const Rgba corners[4] = {FetchTexel(sampler, column, row), FetchTexel(sampler, column + 1, row),
                           FetchTexel(sampler, column, row + 1),
                           FetchTexel(sampler, column + 1, row + 1)};
  // The mask matches the flooring shift below zero too: position -1 is column -1, fraction 255.
  return Bilinear(corners, x & 255, y & 255);
}

}  // namespace platform::d3d
