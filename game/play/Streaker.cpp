/*
 * Picks template, speed and height from the layer at construction, then moves left at constant
 * speed until the sprite's whole width has passed x 0.
 */
#include "game/play/Streaker.h"

#include "engine/core/KGSprites.h"
#include "game/play/GameRandom.h"

namespace {

constexpr int kNearLayer = 7;

int TemplateFor(int layer) { return layer == kNearLayer ? 1600 : 1601; }

}  // namespace

Streaker::Streaker(int levelId, int layer) : AmbientActor(TemplateFor(layer), levelId, layer) {
  const KGSprite* sprite = ItemSprite();
  hasSprite_ = sprite != nullptr;
  halfWidth_ = hasSprite_ ? static_cast<float>(sprite->GetWidth()) / 2.0f : 0.0f;
  const bool near = layer == kNearLayer;
  // Near streaks run at 1.08 to 1.479 px/ms, the others at 0.65 to 0.949.
  speed_ = near ? 1.08f + static_cast<float>(GameRand() % 400) / 1000.0f
                : 0.65f + static_cast<float>(GameRand() % 300) / 1000.0f;
  // Half a width past x 640, so that a centred sprite starts just out of sight.
  x_ = 640.0f + halfWidth_;
  y_ = near ? static_cast<float>(448 + GameRand() % 416) : static_cast<float>(480 + GameRand() % 224);
}

bool Streaker::Update(int ms) {
  if (!hasSprite_) return false;
  RememberPosition();
  x_ -= speed_ * ms;
  MoveSprite(x_, y_, false);
  return x_ >= -halfWidth_;
}
