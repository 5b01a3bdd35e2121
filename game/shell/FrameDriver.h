// The per-frame driver the message loop calls whenever no message waits: it
// measures the elapsed time, runs fixed 20 ms logic steps for it and renders
// once, interpolating between the last two logic states.
#pragma once

#include <cstdint>

#include "engine/core/KGError.h"

class KScreenTint;

KGError RunFrame();

// The frame's share of RunFrame without the drawing: the elapsed time and
// the logic steps due for it. False when the frame ends without drawing;
// `failure` then says why, when a failure ended it.
bool RunFrameSteps(KGError* failure);

// Keeps the engine's shared sphere buffer alive with the Direct3D back end:
// makes it anew when it is missing, lost, or a reset left it without a
// buffer. False when that failed fatally (the game has then been shut down).
bool EnsureSphere();

// Stores the screen tint's alpha and shows the tint while it is not 0.
void SetShown(KScreenTint* tint, std::uint8_t alpha);
