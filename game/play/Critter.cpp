/*
 * Moves a creature through idling, hopping and flight, held in idleTimer_, hopsLeft_ and running_.
 * Update reads the animation sequence and sprite first, then handles take-off, hop, startle,
 * flight and idle timer in that order, so the timer judges what was shown before this step's
 * changes. Hops and flight park the timer at kNever; the landing of the last hop sets it going
 * again, while flight has no way back to idling. The field speed_ is shared: Hop takes its
 * direction from the sign of verticalAcceleration_, and Fly counts it as upward.
 */
#include "game/play/Critter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/KGSpriteInstances.h"
#include "game/play/GameRandom.h"
#include "game/play/Hero.h"

namespace {

constexpr int kStillSequence = 0;
constexpr int kHopSequence = 4;
constexpr int kFlightSequence = 5;
constexpr int kHeroFlapSequence = 1;
// Variant 0's second frame of its first idle action: the action ends on the
// critter's still frame.
constexpr int kIdleHoldSprite = 4004;
constexpr int kNever = INT_MAX;
constexpr int kHopAction = 3;
// In pixels per millisecond. With kHopPull a hop rises for about 167 ms to some 10 pixels, and at
// kHopSpeed it covers about 25 pixels.
constexpr float kHopLift = 0.125f;
constexpr float kHopPull = 0.00075f;
constexpr double kHopSpeed = 0.075;
// How long one hop is in the air.
constexpr int kHopTime = static_cast<int>(2 * kHopLift / kHopPull);

int IdleActionFor(int r) {
  if (r < 20) return 0;
  if (r < 40) return 1;
  if (r < 60) return 2;
  return kHopAction;
}

}  // namespace

Critter::Critter(int variant, int levelId, bool flyAtOnce)
    : Enemy(kFirstObjectTemplate + variant, levelId, -1), nearness_(32 + GameRand() % 64), flyAtOnce_(flyAtOnce) {
  usesTileCollision_ = true;
  SetCollisionBox(-8.0, -10.0, 2.0, 0.0);
}

bool Critter::Update(Hero* hero, int ms) {
  if (finished_) return false;
  const int sequence = GetAnimSequence(0);
  KGSpriteItemInstance* item = GetItemInstance(0);
  const int shownSprite = item != nullptr ? item->GetSpriteID() : -1;
  previousX_ = x_;
  previousY_ = y_;
  if (sequence == kStillSequence && flyAtOnce_) TakeOff();
  if (hopsLeft_ > 0) Hop(ms);
  if (IsStartledBy(*hero)) Startle();
  if (running_) Fly(*hero, ms);
  RunIdleTimer(sequence, shownSprite, ms);
  return true;
}

void Critter::TakeOff() {
  UseAnimSequence(0, kFlightSequence);
  RunAnimSequence(0, 0);
  idleTimer_ = kNever;
  // The factor runs from 1.00 to 1.49, and the climb's acceleration varies as well, so critters
  // sent in together spread out.
  const double scatter = 1.0 + (GameRand() % 50) / 100.0;
  const double horizontalSpeed = (GetHorzFlip() ? kHopSpeed : -kHopSpeed) * scatter;
  const float acceleration = static_cast<float>((GameRand() % 75) / 1000000.0 + 0.0001);
  StartFlight(horizontalSpeed, acceleration);
}

void Critter::StartFlight(double horizontalSpeed, float acceleration) {
  horizontalSpeed_ = horizontalSpeed;
  speed_ = 0.0f;
  running_ = true;
  verticalAcceleration_ = acceleration;
}

// Up while the pull is negative, down after it turns; a landing below the
// origin ends the hop, and the next starts after a short pause.
void Critter::Hop(int ms) {
  if (pause_ == 0) {
    x_ = static_cast<float>(x_ + ms * horizontalSpeed_);
    // The speed is kept positive; on the way up it is subtracted from y, which grows downward.
    const float v = verticalAcceleration_ < 0.0f ? -speed_ : speed_;
    y_ += ms * v;
    speed_ += verticalAcceleration_ * ms;
    if (y_ > originY_) LandFromHop(ms);
    if (verticalAcceleration_ < 0.0f && speed_ <= 0.0f) {
      speed_ = 0.0f;
      verticalAcceleration_ = -verticalAcceleration_;
    }
  }
  if (pause_ > 0) {
    pause_ -= ms;
    if (pause_ <= 0) {
      UseAnimSequence(0, kHopSequence);
      pause_ = 0;
    }
  }
  MoveSprite(x_, y_, false);
}

void Critter::LandFromHop(int ms) {
  y_ = originY_;
  speed_ = kHopLift;
  --hopsLeft_;
  verticalAcceleration_ = -verticalAcceleration_;
  UseAnimSequence(0, kStillSequence);
  if (hopsLeft_ == 0) {
    idleTimer_ = 500 + GameRand() % 1000;
  } else {
    // Hop takes ms off the pause later in this same step, so adding it here leaves exactly 250.
    pause_ = ms + 250;
  }
}

bool Critter::IsStartledBy(Hero& hero) const {
  if (running_ || std::fabs(hero.GetX() - x_) >= 224.0f) return false;
  // A hero level with the critter or lower must come within nearness_, 32 to 95 pixels drawn once
  // per critter; a hero above it startles from up to 320. A hero in the flap sequence does not
  // startle it.
  const bool heroNear = y_ <= hero.GetY() ? hero.GetY() - y_ < nearness_ : y_ - hero.GetY() < 320.0f;
  return heroNear && hero.GetAnimSequence(0) != kHeroFlapSequence;
}

void Critter::Startle() {
  idleTimer_ = kNever;
  // Hops left over would let Hop and Fly both move the critter in one step.
  hopsLeft_ = 0;
  StartFlight(GetHorzFlip() ? 0.1 : -0.1, 0.00015f);
  UseAnimSequence(0, kFlightSequence);
  RunAnimSequence(0, 0);
}

// A critter sent in at once climbs only once it is over the screen.
void Critter::Fly(const Hero& hero, int ms) {
  x_ = static_cast<float>(x_ + ms * horizontalSpeed_);
  const bool movingRight = horizontalSpeed_ > 0.0;
  const bool climbs = !flyAtOnce_ || (x_ >= 0.0f && movingRight) || (x_ <= 640.0f && !movingRight);
  if (climbs) y_ -= ms * speed_;
  horizontalSpeed_ += (movingRight ? 0.00015 : -0.00015) * ms;
  speed_ = std::min(speed_ + verticalAcceleration_ * ms, flyAtOnce_ ? 0.5f : 0.3f);
  // Only a critter that lives on the course finishes on leaving the area; one sent in at once is
  // never ended here.
  if (!flyAtOnce_ && (y_ < hero.GetY() - 480.0f || x_ <= -60.0f || x_ >= 700.0f)) finished_ = true;
  MoveSprite(x_, y_, false);
}

void Critter::RunIdleTimer(int sequence, int shownSprite, int ms) {
  idleTimer_ -= ms;
  if (idleTimer_ >= 0) return;
  // The expired timer stays negative, so the test repeats each step and the action ends once
  // another frame shows.
  if (sequence == 1 && shownSprite == kIdleHoldSprite) return;
  if (sequence != kStillSequence) {
    UseAnimSequence(0, kStillSequence);
    idleTimer_ = 500 + GameRand() % 1000;
    return;
  }
  StartIdleAction();
}

void Critter::StartIdleAction() {
  // Kept for StartHop, which puts it back when no hop is possible, so that the failed hop does not
  // count as the last action.
  const int choiceBefore = lastIdleChoice_;
  int k = lastIdleChoice_;
  while (k == lastIdleChoice_) k = IdleActionFor(GameRand() % 100);
  lastIdleChoice_ = k;
  // Action k uses sequence k + 1, since sequence 0 is the still one; action 3 thus gives
  // kHopSequence.
  UseAnimSequence(0, k + 1);
  RunAnimSequence(0, 0);
  if (k == 0) idleTimer_ = 1000 + GameRand() % 1500;
  if (k == 1) idleTimer_ = 1500 + GameRand() % 1500;
  if (k == 2) idleTimer_ = 3000 + GameRand() % 2000;
  if (k == kHopAction) StartHop(choiceBefore);
}

void Critter::StartHop(int choiceBefore) {
  // Parked because the still sequence shown between hops would otherwise let an expired timer
  // start a new action.
  idleTimer_ = kNever;
  horizontalSpeed_ = GetHorzFlip() ? kHopSpeed : -kHopSpeed;
  speed_ = kHopLift;
  verticalAcceleration_ = -kHopPull;
  hopsLeft_ = GameRand() % 3 + 1;
  const float startX = x_;
  const float startY = y_;
  // The probe moves the critter itself, so its place is saved before and restored after.
  const bool canHop = ProbeHops();
  x_ = startX;
  y_ = startY;
  MoveSprite(x_, y_, false);
  if (canHop) return;
  // A failed probe has already turned the critter once, so this restores its first facing. The
  // timer at 0 makes the next step choose another action.
  SetHorzFlip(!GetHorzFlip());
  UseAnimSequence(0, kStillSequence);
  lastIdleChoice_ = choiceBefore;
  idleTimer_ = 0;
}

bool Critter::ProbeHops() {
  const float startX = x_;
  const float startY = y_;
  const int drawn = hopsLeft_;
  bool reversed = false;
  while (hopsLeft_ > 0) {
    x_ = startX;
    y_ = startY;
    // The hops are tested as one level move over their whole time: 3 hops take 999 ms and reach
    // about 75 pixels. On success the count, facing and speed stay as the probe left them, ready
    // for Hop.
    const bool blocked = MoveWithCollision(static_cast<float>(horizontalSpeed_), 0.0f, 0.0f, hopsLeft_ * kHopTime);
    if (!blocked && onGround_) return true;
    --hopsLeft_;
    if (hopsLeft_ == 0 && !reversed) {
      SetHorzFlip(!GetHorzFlip());
      hopsLeft_ = drawn;
      horizontalSpeed_ = -horizontalSpeed_;
      reversed = true;
    }
  }
  return false;
}
