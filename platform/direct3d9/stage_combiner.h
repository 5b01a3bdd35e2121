// The texture-stage cascade: each active stage combines its arguments by its
// colour and alpha operations into the current colour, which starts as the
// diffuse colour. Implemented: DISABLE, SELECTARG1, SELECTARG2, MODULATE,
// ADD (saturating), BLENDTEXTUREALPHA (by the stage's own texel's alpha) and
// BUMPENVMAP (whose colour is the current colour: its texels offset the next
// stage's coordinates instead), arguments DIFFUSE, CURRENT, TEXTURE and
// TFACTOR with the COMPLEMENT and ALPHAREPLICATE modifiers. Other operations
// pass the current colour on; the capabilities do not report them.
#pragma once

#include "platform/direct3d9/color.h"
#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

// `texels[s]` is what stage s read from its texture (white when none is bound).
Rgba CombineStages(const ShadingSetup& setup, Rgba diffuse, const Rgba* texels);

}  // namespace platform::d3d
