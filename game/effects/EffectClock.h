// The milliseconds since an effect's previous draw; the first draw sees 0.
#pragma once

inline double TakeElapsed(double* lastTime, double now) {
  if (*lastTime < 0.0) *lastTime = now;
  const double elapsed = now - *lastTime;
  *lastTime = now;
  return elapsed;
}
