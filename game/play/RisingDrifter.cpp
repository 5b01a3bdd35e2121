/*
 * Each update moves the drifter by its current speeds, then lets the accelerations change those
 * speeds for the next one. The sway turns by flipping its acceleration at a side bound, the climb
 * by switching between two rates at its speed limits. The result says whether the sprite is still
 * near the screen.
 */
#include "game/play/RisingDrifter.h"

#include <algorithm>

#include "engine/core/KGLevel.h"
#include "engine/core/KGSpriteInstances.h"
#include "game/play/GameRandom.h"

namespace {

constexpr int kLayer = 5;
constexpr float kLeftmost = 192.0f;
constexpr float kRightmost = 448.0f;
constexpr float kSwayLimit = 0.032f;

}  // namespace

RisingDrifter::RisingDrifter(int levelId, int variant, int direction)
    : AmbientActor(800 + 10 * variant, levelId, kLayer),
      horizontalAcceleration_(direction > 0 ? 0.00005f : -0.00005f) {}

bool RisingDrifter::Update(int ms) {
  RememberPosition();
  x_ += ms * horizontalSpeed_;
  y_ -= ms * climbSpeed_;
  MoveSprite(x_, y_, false);
  if (spriteInstance_ != nullptr) spriteInstance_->ComputeAllItemCoords();
  horizontalSpeed_ += ms * horizontalAcceleration_;
  climbSpeed_ += ms * (climbingFaster_ ? 0.000032f : -0.000016f);
  horizontalSpeed_ = std::clamp(horizontalSpeed_, -kSwayLimit, kSwayLimit);
  TurnAtBound();
  // The climb slows from 0.064 to 0.032 px/ms in about 2000 ms and regains it in about 1000.
  if (climbSpeed_ < 0.032f) climbingFaster_ = true;
  if (climbSpeed_ > 0.064f) climbingFaster_ = false;
  return OnScreen();
}

// Each turn draws the next bound on the side it now heads for.
void RisingDrifter::TurnAtBound() {
  // Testing the acceleration's sign makes one crossing turn once: from 0.032 px/ms the drifter
  // still coasts outwards for 640 ms, about 10 pixels.
  const bool pastRight = x_ >= rightBound_ && horizontalAcceleration_ > 0.0f;
  const bool pastLeft = x_ <= leftBound_ && horizontalAcceleration_ < 0.0f;
  if (!pastRight && !pastLeft) return;
  horizontalAcceleration_ = -horizontalAcceleration_;
  if (horizontalAcceleration_ <= 0.0f) {
    leftBound_ = x_ - 64.0f + static_cast<float>(GameRand() % 128);
  } else {
    rightBound_ = x_ + 64.0f + static_cast<float>(GameRand() % 128);
  }
  leftBound_ = std::max(leftBound_, kLeftmost);
  rightBound_ = std::min(rightBound_, kRightmost);
}

// Within 100 pixels of the screen's 480 rows.
bool RisingDrifter::OnScreen() {
  KGLayer* layer = GetLayer();
  if (layer == nullptr) return false;
  const int screenY = layer->ViewportizeY(static_cast<int>(y_), 0);
  // The unsigned cast folds both limits into one test: -101 wraps to a huge number and fails, 580
  // gives 680 and passes.
  return static_cast<unsigned int>(screenY + 100) <= 680u;
}
