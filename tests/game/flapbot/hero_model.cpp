/*
 * Replays the hero's motion on a private collider, so a button schedule can be tried without
 * touching the live hero. Step takes a HeroMotion through button, thrust, move and speed rules in
 * that order, and the caller keeps that state between steps. While Move runs the collider, its
 * callbacks change the horizontal speed of the same motion through moving_. One model can
 * therefore try many motions, but only one at a time.
 */
#include "tests/game/flapbot/hero_model.h"

#include <cmath>
#include <numbers>

#include "engine/core/KGSpriteInstances.h"
#include "game/play/Hero.h"
#include "game/play/HeroMotionRules.h"
#include "game/shell/GameState.h"

namespace {

constexpr int kStep = 20;
// Collider ids of the game's actors are sprite ids or negative counters.
constexpr int kModelColliderId = 0x7FFFFFF0;

hero_motion::Thrust ThrustOf(const HeroMotion& m) { return {m.flapTimer, m.vy, m.buttonHeld, m.onGround}; }

// The ground flag is not copied back: it is input to the thrust rules, and Move sets it from the
// collider.
void Keep(HeroMotion& m, const hero_motion::Thrust& t) {
  m.flapTimer = t.flapTimer;
  m.vy = t.vy;
  m.buttonHeld = t.buttonHeld;
}

}  // namespace

// The box edges and the menu setting are copied once, so later changes to them do not reach this
// model. The collider's callbacks are bound to this object.
HeroModel::HeroModel(const Hero& hero)
    : collider_(kModelColliderId, KTileCollisionFunc(this, &HeroModel::OnBlock)),
      left_(hero.GetCollisionBox().left),
      top_(hero.GetCollisionBox().top),
      right_(hero.GetCollisionBox().right),
      bottom_(hero.GetCollisionBox().bottom),
      accessibleMenus_(Game.AccessibleMenus) {
  collider_.SetEngine(Game.Engine);
  const KGSpriteInstance* sprite = hero.GetSpriteInstance();
  collider_.Bind(0, static_cast<int>(sprite->GetLevelID()), static_cast<int>(sprite->GetLayerID()));
  collider_.AddMotion(KTileMotion(Actor::kOwnMotionId, 0.0, 0.0));
  collider_.SetReverseAtLedges(true);
  collider_.SetContactCallback(KTileContactFunc(this, &HeroModel::OnContact));
}

HeroMotion HeroModel::MotionOf(const Hero& hero, bool buttonHeld) {
  return {hero.GetX(),        hero.GetY(), hero.GetVx(),       hero.GetVy(), hero.GetFlapTimer(),
          buttonHeld,         hero.IsOnGround(), hero.GetFacing()};
}

void HeroModel::Step(HeroMotion& motion, bool buttonDown) {
  if (buttonDown != motion.buttonHeld) SetButton(motion, buttonDown);
  ApplyThrust(motion);
  if (motion.vx < 0.0) motion.facing = -1;
  if (motion.vx > 0.0) motion.facing = 1;
  const bool wasOnGround = motion.onGround;
  const auto vxBeforeMove = static_cast<float>(motion.vx);
  Move(motion);
  // Leaving the ground adds a quarter to the speed: 0.1 becomes 0.125.
  if (wasOnGround && !motion.onGround) motion.vx *= 1.25;
  if (!wasOnGround && motion.onGround) {
    // A landing without sideways speed starts a slow walk the way the hero faces: facing -1 gives
    // -0.05. With facing 0 the speed stays 0 and only the facing becomes 1.
    if (motion.vx == 0.0) motion.vx = motion.facing * 0.05;
    if (motion.facing == 0) motion.facing = 1;
  }
  motion.vx = hero_motion::HorizontalSpeedAfterMove(motion.vx, motion.onGround, vxBeforeMove, kStep);
}

void HeroModel::SetButton(HeroMotion& motion, bool down) const {
  hero_motion::Thrust thrust = ThrustOf(motion);
  hero_motion::SetButton(thrust, down);
  Keep(motion, thrust);
}

void HeroModel::ApplyThrust(HeroMotion& motion) const {
  hero_motion::Thrust thrust = ThrustOf(motion);
  hero_motion::ApplyThrust(thrust, kStep, accessibleMenus_, [] {});
  Keep(motion, thrust);
}

KTileCollisionBox HeroModel::BoxAt(const HeroMotion& motion) const {
  const double width = right_ - left_;
  const double height = bottom_ - top_;
  KTileCollisionBox box;
  box.cx = motion.x + (left_ + width * 0.5);
  box.cy = motion.y + (top_ + height * 0.5);
  // Clearing the lowest bit makes the size even, so its half is whole: a width of 25 becomes 24,
  // with a half of 12. The centre still comes from the full width.
  box.w = static_cast<int>(width) & ~1;
  box.h = static_cast<int>(height) & ~1;
  box.hw = box.w * 0.5;
  box.hh = box.h * 0.5;
  box.onGround = motion.onGround;
  return box;
}

void HeroModel::Move(HeroMotion& motion) {
  const auto t = static_cast<float>(kStep);
  const float dx = t * static_cast<float>(motion.vx);
  const float dy = t * static_cast<float>(motion.vy);
  const float angle = (dx == 0.0f && dy == 0.0f) ? 0.0f : std::atan2(dy, dx);
  const KTileCollisionBox box = BoxAt(motion);
  // The collider works with the box's centre; these offsets turn the moved centre back into the
  // hero's position.
  const double offsetX = box.cx - motion.x;
  const double offsetY = box.cy - motion.y;
  collider_.SetBox(box);
  // Falling is a motion of its own, straight down, beside the one made from the hero's speed.
  collider_.SetMotion(KTileCollider::kFallMotionId,
                      KTileMotion(KTileCollider::kFallMotionId, std::numbers::pi / 2, t * hero_motion::kFall));
  collider_.SetMotion(Actor::kOwnMotionId, KTileMotion(Actor::kOwnMotionId, angle, std::sqrt(dx * dx + dy * dy)));
  // The callbacks reach the motion through this pointer, so it must be set before the first
  // collider step.
  moving_ = &motion;
  bool more = true;
  while (more) {
    // Cleared for each collider step, so a contact can push once in every one of them.
    pushedThisUnitStep_ = false;
    more = collider_.Step();
  }
  moving_ = nullptr;
  const KTileCollisionBox moved = collider_.GetBox();
  motion.x = static_cast<float>(moved.cx - offsetX);
  motion.y = static_cast<float>(moved.cy - offsetY);
  motion.onGround = moved.onGround;
}

// A ledge turn only flips the speed. A block on axis 0 also reverses the collider's step and
// passes the speed through the bounce rule; blocks on other axes leave the speed alone.
void HeroModel::OnBlock(KTileCollisionInfo* info) {
  double& vx = moving_->vx;
  if (info->reversedAtLedge) {
    vx = -vx;
    return;
  }
  if (info->axis != 0) return;
  info->collider->SetStepX(-info->xstep);
  vx = hero_motion::BouncedSpeed(vx);
}

// Pushes only for contacts with bit 0x8000 set, and once per collider step; bit 0x4000 selects the
// positive direction. The result points into this model, so it outlasts the call but is
// overwritten by the next one.
double* HeroModel::OnContact(KTileContactInfo* info) {
  push_[0] = push_[1] = 0.0;
  if ((info->settings & 0x8000) == 0 || pushedThisUnitStep_) return nullptr;
  const int direction = (info->settings & 0x4000) != 0 ? 1 : -1;
  double& vx = moving_->vx;
  vx = hero_motion::PushedSpeed(vx, direction, kStep, info->share);
  push_[0] = vx;
  pushedThisUnitStep_ = true;
  return push_;
}
