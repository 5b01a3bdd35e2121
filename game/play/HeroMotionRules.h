// The hero's own motion rules as plain functions over its motion values:
// the flap thrust, the button, the walk and the air drag, the wall bounce and
// the push tiles' shove. The hero runs them every step; a planner can run
// the same rules ahead of it.
#pragma once

#include <functional>

namespace hero_motion {

inline constexpr float kFall = 0.45f;  // px/ms, added by the collider

struct Thrust {
  int flapTimer = 1000;  // ms since the flap started; below 200 the flap phase
  double vy = 0.0;       // px/ms, the hero's own; negative is up
  bool buttonHeld = false;
  bool onGround = false;
};

// The button changes state; true when a flap starts.
bool SetButton(Thrust& thrust, bool down);

// `ms` of flap phases and their decay; with `repeatWhileHeld` a held button
// flaps again every 350 ms, and `onRepeatFlap` is told of each such flap.
void ApplyThrust(Thrust& thrust, int ms, bool repeatWhileHeld, const std::function<void()>& onRepeatFlap);

// The walk towards 0.15 px/ms on the ground; in the air, the drag, unless
// the move itself changed vx (a bounce or a landing).
double HorizontalSpeedAfterMove(double vx, bool onGround, float vxBeforeMove, int ms);

// A wall turns vx about, at 0.1 px/ms at least (0 stays 0).
double BouncedSpeed(double vx);

// A push tile's shove in `direction` (-1, +1) for `share` of a step.
double PushedSpeed(double vx, int direction, int stepMs, double share);

}  // namespace hero_motion
