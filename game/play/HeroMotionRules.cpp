/*
 * Advances the hero's speed by a time step, with no state beyond what the caller passes in.
 * SetButton starts a flap or cuts it short by setting the flap timer, and ApplyThrust then spends
 * the step's time on it, phase by phase. The remaining functions take a horizontal speed and
 * return the new one, so the caller has to store it.
 */
#include "game/play/HeroMotionRules.h"

#include <algorithm>
#include <cmath>

namespace hero_motion {

namespace {

constexpr int kFlapPhase = 200;
constexpr int kFlapRepeat = 350;
constexpr double kFlapThrust = 0.002;
constexpr double kMaxRise = -0.85;
constexpr double kGroundKick = -0.45;
constexpr double kWalkSpeed = 0.15;
constexpr double kAirDrag = 0.000175;
constexpr double kLeastBounce = 0.1;
constexpr double kMostPush = 0.4;

}  // namespace

bool SetButton(Thrust& t, bool down) {
  t.buttonHeld = down;
  if (down) {
    t.flapTimer = 0;
    if (t.onGround) t.vy = kGroundKick;
  } else if (t.flapTimer < kFlapPhase) {
    // An early release ends the flap: 1000 lies past the phase, so no more thrust follows.
    t.flapTimer = 1000;
  }
  return down;
}

// The flap phase pushes up for 200 ms; after it the extra rise decays and
// gravity takes over again.
void ApplyThrust(Thrust& t, int ms, bool repeatWhileHeld, const std::function<void()>& onRepeatFlap) {
  int r = ms;
  while (r > 0) {
    if (t.flapTimer < kFlapPhase) {
      int used = r;
      if (t.flapTimer + r >= kFlapPhase) {
        // The phase takes only the time up to 200: at 150, a step of 100 thrusts for 50 ms and
        // leaves 50 for the decay.
        used = kFlapPhase - t.flapTimer;
        r -= used;
        t.flapTimer = kFlapPhase;
      } else {
        t.flapTimer += r;
        r = 0;
      }
      t.vy = std::max(kMaxRise, t.vy - kFlapThrust * used);
    }
    if (t.flapTimer >= kFlapRepeat && t.buttonHeld && repeatWhileHeld) {
      r = t.flapTimer - kFlapRepeat;
      t.flapTimer = 0;
      onRepeatFlap();
      if (t.onGround) t.vy = kGroundKick;
      continue;
    }
    if (t.flapTimer < kFlapPhase) continue;
    t.flapTimer += r;
    if (t.vy < kGroundKick) {
      // The rise beyond -0.45 fades along a cubic curve: -0.85 is about -0.65 after 100 ms. r is
      // then set to 0, so the linear decay below cannot spend the same time again.
      const double q = std::min(1.0, std::cbrt(std::fabs(t.vy - kGroundKick) / 0.45) - r / 500.0);
      t.vy = std::min(0.0, kGroundKick - 0.45 * q * q * q);
      r = 0;
    }
    if (t.vy >= kGroundKick) {
      t.flapTimer += r;
      t.vy = std::min(0.0, t.vy + 0.0005 * r);
    }
    break;
  }
}

double HorizontalSpeedAfterMove(double vx, bool onGround, float vxBeforeMove, int ms) {
  if (onGround) {
    const double speed = std::fabs(vx);
    const double sign = vx < 0.0 ? -1.0 : 1.0;
    if (speed > 0.0 && speed < kWalkSpeed) return sign * std::min(kWalkSpeed, speed + 0.0001 * ms);
    if (speed > kWalkSpeed) return sign * std::max(kWalkSpeed, speed - 0.0002 * ms);
    return vx;
  }
  // vxBeforeMove is a float, hence a tolerance instead of an exact comparison.
  if (std::fabs(vx - vxBeforeMove) >= 0.001) return vx;
  if (vx > 0.0) return std::max(0.0, vx - kAirDrag * ms);
  if (vx < 0.0) return std::min(0.0, vx + kAirDrag * ms);
  return vx;
}

double BouncedSpeed(double vx) {
  vx = -vx;
  if (vx < 0.0 && vx > -kLeastBounce) return -kLeastBounce;
  if (vx > 0.0 && vx < kLeastBounce) return kLeastBounce;
  return vx;
}

double PushedSpeed(double vx, int direction, int stepMs, double share) {
  vx += direction * stepMs * 0.0008 * share;
  // The limit holds only in the direction of the push: a push to the right cuts 0.5 to 0.4 but
  // merely slows -0.6.
  return direction < 0 ? std::max(-kMostPush, vx) : std::min(kMostPush, vx);
}

}  // namespace hero_motion
