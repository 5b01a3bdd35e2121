/*
 * Splits a float into whole and fractional parts and steps outwards from a half on.
 */
#include "game/shell/Rounding.h"

#include <cmath>

int RoundHalfAway(float x) {
  float whole = 0.0f;
  // Both parts carry the sign of x: -2.5 splits into -2 and -0.5.
  const float fraction = std::modf(x, &whole);
  const int i = static_cast<int>(whole);
  if (x >= 0.0f) return fraction >= 0.5f ? i + 1 : i;
  return fraction <= -0.5f ? i - 1 : i;
}
