/*
 * Moves a dropped object through three states: flying, hit requested and tumbling. A hit by a tile
 * or the hero merely records the request and a side; the next Update turns it into a tumble before
 * any movement. Turning the sprite and placing its trail come last, because both need the heading
 * of this step.
 */
#include "game/play/FallingEnemy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/KGSpriteInstances.h"
#include "engine/templates/KGeometry.h"
#include "game/play/GameRandom.h"
#include "game/play/Hero.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kTrailItem = 1;
constexpr int kHitSequence = 1;
constexpr float kTumbleSpin = 0.0020944f;  // radians per ms
constexpr float kTumbleItemTurn = 0.36f;   // degrees per ms
constexpr float kTumbleSpeed = 0.35f;
constexpr float kTopSpeed = 0.2f;
constexpr float kTrailReach = 12.0f;
constexpr int kTrailGrowTime = 500;

}  // namespace

FallingEnemy::FallingEnemy(int levelId) : Enemy(kObjectTemplate, levelId, -1) {
  harmful_ = true;
  usesTileCollision_ = true;
  heading_ = kPi / 4;
  speed_ = 0.15f;
  SetCollisionBox(-10.0, -10.0, 10.0, 10.0);
  KGSpriteItemInstance* trail = GetItemInstance(kTrailItem);
  if (trail != nullptr) trail->SetVisibility(false);
  RunAnimSequence(kTrailItem, 0);
}

// It tumbles away from the hero's side.
void FallingEnemy::OnHeroHit(Hero* hero) {
  state_ = kHitRequested;
  side_ = x_ < hero->GetX();
}

bool FallingEnemy::Update(Hero* hero, int ms) {
  if (finished_) return false;
  if (state_ == kHitRequested) StartTumbling();
  if (state_ == kFlying) FlyThroughTiles(ms);
  if (state_ == kTumbling) Tumble(*hero, ms);
  TurnAndTrail(ms);
  return true;
}

// Side set: off to the upper left, turning anticlockwise; else the mirror.
void FallingEnemy::StartTumbling() {
  harmful_ = false;
  UseAnimSequence(0, kHitSequence);
  UseAnimSequence(kTrailItem, kHitSequence);
  RunAnimSequence(kTrailItem, 0);
  // With y growing downwards, 240 degrees points up and left and 300 degrees up and right. Either
  // heading is 150 degrees from straight down, which the spin covers in about 1250 ms.
  heading_ = side_ ? 4 * kPi / 3 : 5 * kPi / 3;
  spin_ = side_ ? -kTumbleSpin : kTumbleSpin;
  itemTurnRate_ = side_ ? -kTumbleItemTurn : kTumbleItemTurn;
  state_ = kTumbling;
  speed_ = kTumbleSpeed;
}

// The fall bends from diagonal to straight down and speeds up.
void FallingEnemy::FlyThroughTiles(int ms) {
  if (MoveWithCollision(speed_ * std::cos(heading_), speed_ * std::sin(heading_), 0.0f, ms)) {
    state_ = kHitRequested;
    side_ = GameRand() % 100 < 50;
    return;
  }
  // From 45 degrees the heading reaches 90 after 1000 ms; the speed climbs from 0.15 to its limit
  // in 500 ms.
  heading_ = std::min(heading_ + (kPi / 4) * ms / 1000, kPi / 2);
  speed_ = std::min(speed_ + 0.0001f * ms, kTopSpeed);
}

// Either way round the heading ends pointing down.
void FallingEnemy::Tumble(const Hero& hero, int ms) {
  previousX_ = x_;
  previousY_ = y_;
  x_ += std::cos(heading_) * speed_ * ms;
  y_ += std::sin(heading_) * speed_ * ms;
  heading_ += ms * spin_;
  heading_ = spin_ > 0.0f ? std::min(heading_, 5 * kPi / 2) : std::max(heading_, kPi / 2);
  // This step still returns true; the next Update sees the flag and asks for removal.
  if (y_ < hero.GetY() - 480.0f || y_ > hero.GetY() + 480.0f || x_ <= -60.0f || x_ >= 700.0f) finished_ = true;
  MoveSprite(x_, y_, false);
}

// Without a trail item the object falls without it.
void FallingEnemy::TurnAndTrail(int ms) {
  RotateSprite(itemTurnRate_ * ms, true);
  age_ += ms;
  KGSpriteItemInstance* body = GetItemInstance(0);
  KGSpriteItemInstance* trail = GetItemInstance(kTrailItem);
  if (body == nullptr || trail == nullptr) return;
  // The direction opposite to the flight, less the body's own rotation, keeps the trail behind the
  // object while the body spins. The body must therefore be turned before this is read.
  const float a = (heading_ - kPi) - body->GetRadians(true);
  // The offset slides from -12 at age 0 through 0 at 250 ms to 12 at 500 ms, then stays there.
  const float r = age_ > kTrailGrowTime ? kTrailReach
                                        : static_cast<float>(age_) / kTrailGrowTime * (2 * kTrailReach) - kTrailReach;
  trail->SetVisibility(true);
  trail->Move(r * std::cos(a), r * std::sin(a), false);
  trail->Rotate(NormalizeDegrees(a * 180.0f / kPi + 90.0f), false);
}
