/*
 * Wraps angles and finds turns across the 0/360 seam, working on normalized copies of its inputs.
 */
#include "game/play/Angles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/templates/KGeometry.h"

// From 350 to 10 the direct difference is -340 and the other way is 20, so the answer is 20.
float ShortestAngleDeltaDegrees(float a, float b) {
  const float direct = NormalizeDegrees(b) - NormalizeDegrees(a);
  float otherWay = 360.0f - std::fabs(direct);
  if (direct > 0.0f) otherWay = -otherWay;
  return std::fabs(direct) < std::fabs(otherWay) ? direct : otherWay;
}

float RotateTowardsDegrees(float current, float target, float step) {
  const float from = NormalizeDegrees(current);
  const float to = NormalizeDegrees(target);
  float turn;
  if (step >= 0.0f) {
    // From 350 to 10 the way is 20, so a step of 30 is cut to 20 and lands on the target.
    const float way = to < from ? to + (360.0f - from) : to - from;
    turn = std::min(step, way);
  } else {
    const float way = to > from ? -(from + 360.0f - to) : to - from;
    turn = std::max(step, way);
  }
  return NormalizeDegrees(current + turn);
}

double NormalizeRadians(double angle) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  if (angle >= kTurn) return std::fmod(angle, kTurn);
  if (angle < 0.0) {
    const double wrapped = std::fmod(angle, kTurn) + kTurn;
    // A tiny negative angle can round up to a full turn when added to it, which would break the
    // half-open range.
    return wrapped == kTurn ? 0.0 : wrapped;
  }
  return angle;
}
