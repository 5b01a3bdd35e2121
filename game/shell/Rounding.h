// Rounding shared by the frame driver and the credits scroll.
#pragma once

// The nearest integer, halves away from zero: 2.5 gives 3, -2.5 gives -3.
int RoundHalfAway(float x);
