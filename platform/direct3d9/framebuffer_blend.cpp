// Framebuffer blending.
#include "platform/direct3d9/framebuffer_blend.h"

#include <algorithm>

namespace platform::d3d {
namespace {

// The factor of each channel, 0..255.
Rgba Factor(DWORD factor, Rgba source, Rgba target) {
  switch (factor) {
    case D3DBLEND_ZERO:
      return Rgba{0, 0, 0, 0};
    case D3DBLEND_ONE:
      return kWhite;
    case D3DBLEND_SRCCOLOR:
      return source;
    case D3DBLEND_INVSRCCOLOR:
      // Complementing the whole word gives 255 - c in all four channels at once, alpha included: a
      // red of 48 (0x30) becomes 207 (0xCF).
      return Rgba::FromArgb(~source.ToArgb());
    case D3DBLEND_SRCALPHA:
      return Rgba{source.a, source.a, source.a, source.a};
    case D3DBLEND_INVSRCALPHA: {
      const auto inverse = static_cast<std::uint8_t>(255 - source.a);
      return Rgba{inverse, inverse, inverse, inverse};
    }
    case D3DBLEND_DESTALPHA:
      return Rgba{target.a, target.a, target.a, target.a};
    case D3DBLEND_INVDESTALPHA: {
      const auto inverse = static_cast<std::uint8_t>(255 - target.a);
      return Rgba{inverse, inverse, inverse, inverse};
    }
    case D3DBLEND_DESTCOLOR:
      return target;
    case D3DBLEND_INVDESTCOLOR:
      return Rgba::FromArgb(~target.ToArgb());
    // A factor with no case above contributes nothing, just like D3DBLEND_ZERO.
    default:
      return Rgba{0, 0, 0, 0};
  }
}

// Both products are added before the one division, and the clamp is needed because the two factors
// may total more than 255. With both at 255, a source of 200 and a target of 100 give 76500 / 255
// = 300, stored as 255; without the clamp the cast would wrap it to 44.
std::uint8_t Sum(int source, int sourceFactor, int target, int targetFactor) {
  return static_cast<std::uint8_t>(
      std::min(255, Div255(source * sourceFactor + target * targetFactor)));
}

}  // namespace

Rgba BlendPixel(const BlendSetup& blend, Rgba source, Rgba target) {
  if (!blend.enabled) {
    return source;
  }
  const Rgba s = Factor(blend.source, source, target);
  const Rgba d = Factor(blend.dest, source, target);
  return Rgba{Sum(source.b, s.b, target.b, d.b), Sum(source.g, s.g, target.g, d.g),
              Sum(source.r, s.r, target.r, d.r), Sum(source.a, s.a, target.a, d.a)};
}

// Errs towards false: a pairing it does not recognise is merely blended in full. With blending
// disabled the source overwrites the target, so the answer is false there too.
bool BlendKeepsTarget(const BlendSetup& blend, Rgba source) {
  if (!blend.enabled || (blend.dest != D3DBLEND_ONE && blend.dest != D3DBLEND_INVSRCALPHA)) {
    return false;
  }
  const bool targetKept = blend.dest == D3DBLEND_ONE || source.a == 0;
  // Under D3DBLEND_ONE the source is added unscaled, so all four bytes must be zero; zero alpha
  // alone would still let its colour brighten the target.
  const bool nothingAdded = blend.source == D3DBLEND_ZERO ||
                            (blend.source == D3DBLEND_SRCALPHA && source.a == 0) ||
                            (blend.source == D3DBLEND_ONE && source.ToArgb() == 0);
  return targetKept && nothingAdded;
}

bool BlendReplacesTarget(const BlendSetup& blend, Rgba source) {
  if (!blend.enabled) {
    return true;
  }
  const bool sourceWhole = blend.source == D3DBLEND_ONE ||
                           (blend.source == D3DBLEND_SRCALPHA && source.a == 255);
  const bool targetDropped = blend.dest == D3DBLEND_ZERO ||
                             (blend.dest == D3DBLEND_INVSRCALPHA && source.a == 255);
  return sourceWhole && targetDropped;
}

}  // namespace platform::d3d
