// Writing a shaded pixel into the render target: alpha blending with the
// published factors and op ADD, on all four channels including the target's
// alpha, saturated.
#pragma once

#include "platform/direct3d9/color.h"
#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

Rgba BlendPixel(const BlendSetup& blend, Rgba source, Rgba target);

// Whether the blend would leave every target pixel as it is for this source,
// so the pixel need not be read or written.
bool BlendKeepsTarget(const BlendSetup& blend, Rgba source);

// Whether the blend gives the source itself whatever the target, so the
// target need not be read.
bool BlendReplacesTarget(const BlendSetup& blend, Rgba source);

}  // namespace platform::d3d
