#include "game/play/GunnerEnemy.h"

#include <cmath>
#include <numbers>

#include "engine/core/KGSpriteInstances.h"
#include "engine/templates/KGeometry.h"
#include "game/play/Angles.h"
#include "game/play/Hero.h"
#include "game/play/LaserShot.h"

namespace {

constexpr float kTurnRate = 0.36f;  // degrees per ms
constexpr int kBurstInterval = 5000;
constexpr int kShotsPerBurst = 6;
constexpr int kShotInterval = 50;
constexpr float kMuzzleDistance = 25.0f;

}  // namespace

GunnerEnemy::GunnerEnemy(int levelId) : SwayingEnemy(kObjectTemplate, levelId, 0.0003f, SwayAxis::kVertical, 0.175f) {
  harmful_ = true;
  SetCollisionBox(-25.0, -10.0, 25.0, 10.0);
  RunAnimSequence(0, 0);
}

// Without its gun item the gunner only sways.
bool GunnerEnemy::Update(Hero* hero, int ms) {
  if (finished_) return false;
  Sway(ms);
  KGSpriteItemInstance* gun = GetItemInstance(kGunItem);
  if (gun == nullptr) return true;
  StartTurn(gun, hero->GetX());
  Turn(gun, ms);
  RunBurstTimer(gun, ms);
  Fire(hero, ms);
  return true;
}

// The gun at angle 0 points left; it turns when the hero is behind it.
void GunnerEnemy::StartTurn(KGSpriteItemInstance* gun, float heroX) {
  if (turning_ != 0) return;
  const float dx = heroX - gun->GetX(false);
  const float a = NormalizeDegrees(gun->GetAngle(true) + 180.0f);
  if (a > 90.0f && a < 270.0f && dx > 0.0f) turning_ = 1;
  if ((a < 90.0f || a > 270.0f) && dx < 0.0f) turning_ = -1;
}

void GunnerEnemy::Turn(KGSpriteItemInstance* gun, int ms) {
  if (turning_ == 0 || shotsLeft_ > 0) return;
  const float a = NormalizeDegrees(gun->GetAngle(true) + 180.0f);
  const float target = turning_ == 1 ? 0.0f : 180.0f;
  const float step = (turning_ == 1 ? -kTurnRate : kTurnRate) * ms;
  const float turned = RotateTowardsDegrees(a, target, step);
  gun->Rotate(NormalizeDegrees(turned - 180.0f), false);
  if (std::fabs(ShortestAngleDeltaDegrees(turned, target)) < 0.1f) turning_ = 0;
}

// A burst due during a turn waits for the turn to end.
void GunnerEnemy::RunBurstTimer(KGSpriteItemInstance* gun, int ms) {
  burstTimer_ -= ms;
  burstClock_ += ms;
  if (burstTimer_ > 0) return;
  if (turning_ != 0) {
    burstTimer_ = 0;
    return;
  }
  burstTimer_ += kBurstInterval;
  burstClock_ = 0;
  nextShotTime_ = -2 * kShotInterval;
  lastBurstClock_ = -ms;
  shotsLeft_ = kShotsPerBurst;
  burstHeading_ = static_cast<float>(NormalizeRadians(gun->GetRadians(false) + std::numbers::pi));
  muzzleX_ = gun->GetX(false) + kMuzzleDistance * std::cos(burstHeading_);
  muzzleY_ = gun->GetY(false) + kMuzzleDistance * std::sin(burstHeading_);
}

// Shots are due 50 ms apart from 50 ms before the burst began; each starts
// advanced by the time since it was due.
void GunnerEnemy::Fire(Hero* hero, int ms) {
  while (shotsLeft_ > 0 && nextShotTime_ + kShotInterval <= burstClock_) {
    nextShotTime_ += kShotInterval;
    const int age = lastBurstClock_ - nextShotTime_ + ms;
    auto* shot = new LaserShot(levelId_);
    shot->SetPosition(muzzleX_, muzzleY_);
    shot->SetHeading(burstHeading_);
    shot->Launch(hero, age);
    AddToEnemyList(shot);
    --shotsLeft_;
  }
  lastBurstClock_ = burstClock_;
}
