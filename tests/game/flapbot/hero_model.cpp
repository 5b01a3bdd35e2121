#include "tests/game/flapbot/hero_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/KGSpriteInstances.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"

namespace {

constexpr int kStep = 20;
constexpr int kFlapPhase = 200;
constexpr int kFlapRepeat = 350;
constexpr double kFlapThrust = 0.002;
constexpr double kMaxRise = -0.85;
constexpr double kGroundKick = -0.45;
constexpr float kFall = 0.45f;
constexpr double kWalkSpeed = 0.15;
constexpr double kAirDrag = 0.000175;
// Collider ids of the game's actors are sprite ids or negative counters.
constexpr int kModelColliderId = 0x7FFFFFF0;

}  // namespace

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
  if (wasOnGround && !motion.onGround) motion.vx *= 1.25;
  if (!wasOnGround && motion.onGround) {
    if (motion.vx == 0.0) motion.vx = motion.facing * 0.05;
    if (motion.facing == 0) motion.facing = 1;
  }
  UpdateHorizontalSpeed(motion, vxBeforeMove);
}

void HeroModel::SetButton(HeroMotion& motion, bool down) const {
  motion.buttonHeld = down;
  if (down) {
    motion.flapTimer = 0;
    if (motion.onGround) motion.vy = kGroundKick;
  } else if (motion.flapTimer < kFlapPhase) {
    motion.flapTimer = 1000;
  }
}

void HeroModel::ApplyThrust(HeroMotion& m) const {
  int r = kStep;
  while (r > 0) {
    if (m.flapTimer < kFlapPhase) {
      int used = r;
      if (m.flapTimer + r >= kFlapPhase) {
        used = kFlapPhase - m.flapTimer;
        r -= used;
        m.flapTimer = kFlapPhase;
      } else {
        m.flapTimer += r;
        r = 0;
      }
      m.vy = std::max(kMaxRise, m.vy - kFlapThrust * used);
    }
    if (m.flapTimer >= kFlapRepeat && m.buttonHeld && accessibleMenus_) {
      r = m.flapTimer - kFlapRepeat;
      m.flapTimer = 0;
      if (m.onGround) m.vy = kGroundKick;
      continue;
    }
    if (m.flapTimer < kFlapPhase) continue;
    m.flapTimer += r;
    if (m.vy < kGroundKick) {
      const double q = std::min(1.0, std::cbrt(std::fabs(m.vy - kGroundKick) / 0.45) - r / 500.0);
      m.vy = std::min(0.0, kGroundKick - 0.45 * q * q * q);
      r = 0;
    }
    if (m.vy >= kGroundKick) {
      m.flapTimer += r;
      m.vy = std::min(0.0, m.vy + 0.0005 * r);
    }
    break;
  }
}

KTileCollisionBox HeroModel::BoxAt(const HeroMotion& motion) const {
  const double width = right_ - left_;
  const double height = bottom_ - top_;
  KTileCollisionBox box;
  box.cx = motion.x + (left_ + width * 0.5);
  box.cy = motion.y + (top_ + height * 0.5);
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
  const double offsetX = box.cx - motion.x;
  const double offsetY = box.cy - motion.y;
  collider_.SetBox(box);
  collider_.SetMotion(KTileCollider::kFallMotionId,
                      KTileMotion(KTileCollider::kFallMotionId, std::numbers::pi / 2, t * kFall));
  collider_.SetMotion(Actor::kOwnMotionId, KTileMotion(Actor::kOwnMotionId, angle, std::sqrt(dx * dx + dy * dy)));
  moving_ = &motion;
  bool more = true;
  while (more) {
    pushedThisUnitStep_ = false;
    more = collider_.Step();
  }
  moving_ = nullptr;
  const KTileCollisionBox moved = collider_.GetBox();
  motion.x = static_cast<float>(moved.cx - offsetX);
  motion.y = static_cast<float>(moved.cy - offsetY);
  motion.onGround = moved.onGround;
}

void HeroModel::UpdateHorizontalSpeed(HeroMotion& m, float vxBeforeMove) const {
  if (m.onGround) {
    const double speed = std::fabs(m.vx);
    const double sign = m.vx < 0.0 ? -1.0 : 1.0;
    if (speed > 0.0 && speed < kWalkSpeed) m.vx = sign * std::min(kWalkSpeed, speed + 0.0001 * kStep);
    if (speed > kWalkSpeed) m.vx = sign * std::max(kWalkSpeed, speed - 0.0002 * kStep);
  } else if (std::fabs(m.vx - vxBeforeMove) < 0.001) {
    if (m.vx > 0.0) m.vx = std::max(0.0, m.vx - kAirDrag * kStep);
    if (m.vx < 0.0) m.vx = std::min(0.0, m.vx + kAirDrag * kStep);
  }
}

void HeroModel::OnBlock(KTileCollisionInfo* info) {
  double& vx = moving_->vx;
  if (info->reversedAtLedge) {
    vx = -vx;
    return;
  }
  if (info->axis != 0) return;
  info->collider->SetStepX(-info->xstep);
  vx = -vx;
  if (vx < 0.0 && vx > -0.1) vx = -0.1;
  if (vx > 0.0 && vx < 0.1) vx = 0.1;
}

double* HeroModel::OnContact(KTileContactInfo* info) {
  push_[0] = push_[1] = 0.0;
  if ((info->settings & 0x8000) == 0 || pushedThisUnitStep_) return nullptr;
  const int direction = (info->settings & 0x4000) != 0 ? 1 : -1;
  double& vx = moving_->vx;
  vx += direction * kStep * 0.0008 * info->share;
  vx = direction < 0 ? std::max(-0.4, vx) : std::min(0.4, vx);
  push_[0] = vx;
  pushedThisUnitStep_ = true;
  return push_;
}
