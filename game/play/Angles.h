// Angle arithmetic of the enemies: sprite items turn in degrees, actors head
// in radians.
#pragma once

// The signed turn of at most half a circle from a to b, in degrees; at
// exactly half a circle the way opposite to the direct difference wins.
float ShortestAngleDeltaDegrees(float a, float b);

// Turns current towards target by at most |step| degrees, clockwise for a
// positive step and anticlockwise for a negative one, without overshooting;
// the answer is in [0, 360).
float RotateTowardsDegrees(float current, float target, float step);

// Brings an angle into [0, 2 pi).
double NormalizeRadians(double angle);
