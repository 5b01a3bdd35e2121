/*
 * Chains two timers over a swaying body: when the interval timer runs out it starts the drop
 * sequence and a 400 ms countdown, whose end creates the falling object and hands it to the enemy
 * list. The countdown runs after the timer, so it already loses ms in the step that starts it.
 */
#include "game/play/DropperEnemy.h"

#include "game/play/FallingEnemy.h"
#include "game/play/Hero.h"

namespace {

constexpr int kDropInterval = 4000;
constexpr int kDropDelay = 400;
constexpr int kHeldObjectItem = 1;
constexpr int kRestSequence = 0;
constexpr int kDropSequence = 1;
constexpr int kAfterDropSequence = 2;
constexpr int kAfterDropHold = 1000;

}  // namespace

DropperEnemy::DropperEnemy(int levelId) : SwayingEnemy(kObjectTemplate, levelId, 0.00015f, SwayAxis::kHorizontal, 0.1f) {
  harmful_ = true;
  SetCollisionBox(-10.0, -15.0, 10.0, 40.0);
}

bool DropperEnemy::Update(Hero* hero, int ms) {
  if (finished_) return false;
  Sway(ms);
  RunDropTimer(*hero, ms);
  RunDropCountdown(ms);
  AnimateBody(ms);
  return true;
}

// Nothing drops while the hero is a screen or more above; the drop is due
// again as soon as the hero comes near.
void DropperEnemy::RunDropTimer(const Hero& hero, int ms) {
  dropTimer_ -= ms;
  if (dropTimer_ > 0) return;
  if (!(hero.GetY() - 480.0f < y_)) {
    dropTimer_ = 0;
    return;
  }
  // Adding the interval keeps the overshoot: a timer at 10 is at -6 after a 16 ms step and
  // restarts at 3994.
  dropTimer_ += kDropInterval;
  dropCountdown_ = kDropDelay;
  UseAnimSequence(0, kDropSequence);
  RunAnimSequence(0, 0);
  RunAnimSequence(kHeldObjectItem, 0);
}

void DropperEnemy::RunDropCountdown(int ms) {
  if (dropCountdown_ <= 0) return;
  dropCountdown_ -= ms;
  if (dropCountdown_ > 0) return;
  dropCountdown_ = 0;
  auto* falling = new FallingEnemy(levelId_);
  falling->SetPosition(x_ + 25.0f, y_ + 8.0f);
  AddToEnemyList(falling);
}

// Sequence 1 runs to its end, 2 is then held until 1000 ms have passed, and 0 returns.
void DropperEnemy::AnimateBody(int ms) {
  const int sequence = GetAnimSequence(0);
  if (sequence == kAfterDropSequence) {
    animationHold_ -= ms;
    if (animationHold_ < 0) UseAnimSequence(0, kRestSequence);
  } else if (sequence == kDropSequence && !IsAnimRunning(0)) {
    UseAnimSequence(0, kAfterDropSequence);
    RunAnimSequence(0, 0);
    animationHold_ = kAfterDropHold;
  }
}
