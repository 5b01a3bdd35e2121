// Texture addressing and filtering.
#include "platform/direct3d9/texture_sampler.h"

#include <algorithm>
#include <cmath>

namespace platform::d3d {
namespace {

int Address(int index, int size, DWORD mode) {
  if (mode == D3DTADDRESS_WRAP) {
    const int wrapped = index % size;
    return wrapped < 0 ? wrapped + size : wrapped;
  }
  return std::clamp(index, 0, size - 1);
}

// Rounds a texel position's 1/256 steps down to whole texels (also below 0).
int WholeTexels(int position) { return position >> 8; }

Rgba Bilinear(const Rgba (&corners)[4], int fractionX, int fractionY) {
  const int weights[4] = {(256 - fractionX) * (256 - fractionY), fractionX * (256 - fractionY),
                          (256 - fractionX) * fractionY, fractionX * fractionY};
  auto channel = [&](auto member) {
    int sum = 0;
    for (int corner = 0; corner < 4; ++corner) {
      sum += corners[corner].*member * weights[corner];
    }
    return static_cast<std::uint8_t>((sum + 32768) >> 16);
  };
  return Rgba{channel(&Rgba::b), channel(&Rgba::g), channel(&Rgba::r), channel(&Rgba::a)};
}

}  // namespace

Rgba FetchTexel(const SamplerSetup& sampler, int x, int y) {
  const PixelBuffer& texels = *sampler.texels;
  const int column = Address(x, texels.width(), sampler.addressU);
  const int row = Address(y, texels.height(), sampler.addressV);
  Rgba texel = Rgba::FromArgb(texels.Row(row)[column]);
  if (texels.opaque()) {
    texel.a = 255;
  }
  return texel;
}

int TexelPosition(double coordinate, int size) {
  // Far outside any texture the position only has to stay finite and in range.
  const double position = (coordinate * size - 0.5) * 256.0;
  return static_cast<int>(std::lround(std::clamp(position, -1.0e9, 1.0e9)));
}

Rgba SampleTexture(const SamplerSetup& sampler, double u, double v, bool minifying) {
  if (sampler.texels == nullptr) {
    return kWhite;
  }
  const int x = TexelPosition(u, sampler.texels->width());
  const int y = TexelPosition(v, sampler.texels->height());
  const DWORD filter = minifying ? sampler.minFilter : sampler.magFilter;
  if (filter < D3DTEXF_LINEAR) {
    return FetchTexel(sampler, WholeTexels(x + 128), WholeTexels(y + 128));
  }
  const int column = WholeTexels(x);
  const int row = WholeTexels(y);
  const Rgba corners[4] = {FetchTexel(sampler, column, row), FetchTexel(sampler, column + 1, row),
                           FetchTexel(sampler, column, row + 1),
                           FetchTexel(sampler, column + 1, row + 1)};
  return Bilinear(corners, x & 255, y & 255);
}

}  // namespace platform::d3d
