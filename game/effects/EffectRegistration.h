// Registers the effect types with the running engine, in ascending id, the
// Direct3D classes or their DirectDraw twins by the back end.
#pragma once

void RegisterEffectTypes(bool direct3d);
