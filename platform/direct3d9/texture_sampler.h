// Reading a texture: addressing (wrap or clamp, per axis), point sampling and
// bilinear filtering at 1/256-texel precision. Texel i's centre sits at
// u = (i + 0.5) / width, so coordinates that land on texel centres read the
// texels exactly, whatever the filter.
#pragma once

#include "platform/direct3d9/color.h"
#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

// Applies the addressing modes to texel indices outside the texture.
Rgba FetchTexel(const SamplerSetup& sampler, int x, int y);

// The texel position (coordinate × size − 0.5) in 1/256 texels, rounded.
int TexelPosition(double coordinate, int size);

// `minifying`: more than one texel falls on a pixel, so the minification
// filter applies; otherwise the magnification filter.
Rgba SampleTexture(const SamplerSetup& sampler, double u, double v, bool minifying);

}  // namespace platform::d3d
