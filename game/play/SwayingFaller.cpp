/*
 * Draws a column, sway and fall speed at random when the piece is made. Afterwards x follows from
 * the age as a sine about the origin, while y adds up the fall.
 */
#include "game/play/SwayingFaller.h"

#include <cmath>
#include <numbers>

#include "engine/core/KGLevel.h"
#include "game/play/GameRandom.h"

namespace {

constexpr int kLayer = 1;

int DrawTemplate() { return 1800 + GameRand() % 3; }

// Tenths of a pixel below `tenths`; 0 for an empty range.
float DrawTenths(int tenths) { return tenths > 0 ? static_cast<float>(GameRand() % tenths) / 10.0f : 0.0f; }

}  // namespace

SwayingFaller::SwayingFaller(int levelId, int halfRange, int centreX) : AmbientActor(DrawTemplate(), levelId, kLayer) {
  // Twenty tenths per unit of half range span both sides: 100 gives offsets of -100 to +99.9 from
  // the centre.
  const float originX = static_cast<float>(centreX - halfRange) + DrawTenths(20 * halfRange);
  const float originY = -32.0f - DrawTenths(10 * halfRange);
  SetOrigin(originX, originY);
  SetPosition(originX, originY);
  // The sine doubles this, so a draw of 25 sways once in 4000 ms and 49 once in about 2040.
  frequency_ = static_cast<float>((GameRand() % 25 + 25) / 100000.0 * std::numbers::pi);
  amplitude_ = static_cast<float>(GameRand() % 40) / 100.0f + 8.0f;
  fallSpeed_ = static_cast<float>(GameRand() % 960) / 10000.0f + 0.096f;
  RunAnimSequence(0, GameRand() % 800);
}

bool SwayingFaller::Update(int ms) {
  RememberPosition();
  age_ += ms;
  x_ = originX_ + amplitude_ * std::sin(2.0f * frequency_ * static_cast<float>(age_));
  y_ += fallSpeed_ * ms;
  MoveSprite(x_, y_, false);
  KGLayer* layer = GetLayer();
  // The 20 extra pixels let the piece sink out of view before it ends; without a layer it ends at
  // once.
  return layer != nullptr && y_ <= layer->GetPixelViewReal().bottom + 20.0;
}
