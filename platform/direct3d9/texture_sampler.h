// Reading a texture: addressing (wrap or clamp, per axis), point sampling and
// bilinear filtering at 1/256-texel precision. Texel i's centre sits at
// u = (i + 0.5) / width, so coordinates that land on texel centres read the
// texels exactly, whatever the filter.
#pragma once

#include "platform/direct3d9/color.h"
#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

// A texel index after the addressing mode of its axis.
inline int AddressTexel(int index, int size, DWORD mode) {
  if (mode == D3DTADDRESS_WRAP) {
    const int wrapped = index % size;
    return wrapped < 0 ? wrapped + size : wrapped;
  }
  return index < 0 ? 0 : index >= size ? size - 1 : index;
}

// Whether the sampler filters bilinearly where a pixel covers more
// (`minifying`) or less than one texel.
inline bool FiltersLinearly(const SamplerSetup& sampler, bool minifying) {
  return (minifying ? sampler.minFilter : sampler.magFilter) >= D3DTEXF_LINEAR;
}

// A texel row after the vertical addressing mode. Most rows lie inside the
// texture and need no addressing (a division when wrapping).
inline int AddressRow(int row, const SamplerSetup& sampler) {
  const int height = sampler.texels->height();
  return static_cast<unsigned>(row) < static_cast<unsigned>(height)
             ? row
             : AddressTexel(row, height, sampler.addressV);
}

// Applies the addressing modes to texel indices outside the texture.
Rgba FetchTexel(const SamplerSetup& sampler, int x, int y);

// Samples at texel position (x, y) = (u × width − ½, v × height − ½) in
// 1/256 texels. `minifying`: more than one texel falls on a pixel, so the
// minification filter applies; otherwise the magnification filter.
Rgba SampleTexture(const SamplerSetup& sampler, int x, int y, bool minifying);

}  // namespace platform::d3d
