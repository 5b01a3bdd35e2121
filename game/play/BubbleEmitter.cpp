/*
 * Derives the emitter's angle and its quiet or throwing state from one running clock taken modulo
 * the cycle. While it throws, elapsed time gathers in an accumulator that is paid out in bubbles,
 * which join the ambient list beside the emitter.
 */
#include "game/play/BubbleEmitter.h"

#include "engine/core/KGLevel.h"
#include "engine/core/KGSpriteInstances.h"
#include "game/audio/KAudioEngine.h"
#include "game/play/DriftingSprite.h"
#include "game/play/GameRandom.h"
#include "game/shell/GameState.h"

namespace {

constexpr int kCycle = 5000;
constexpr unsigned int kBubbleSound = 400;
constexpr int kFirstBubbleTemplate = 900;

// Since the middle of the cycle is quiet, one burst runs from phase 4001 over the wrap to phase
// 999.
bool Quiet(int phase) { return (phase >= 1000 && phase <= 4000) || Game.EffectsLevel == 0; }

}  // namespace

// The pieces meet at their borders, so the emitter does not jump: it falls from 20 to -60 degrees
// in 500 ms, holds, and climbs back in 1500 ms. Phases 250 and 3500 both give -20.
float EmitterAngle(int phase) {
  const auto p = static_cast<float>(phase);
  if (phase < 500) return 20.0f - p * 80.0f / 500.0f;
  if (phase < 2750) return -60.0f;
  if (phase < 4250) return (p - 2750.0f) * 80.0f / 1500.0f - 60.0f;
  return 20.0f;
}

BubbleEmitter::BubbleEmitter(int levelId, int layer, int x, int y)
    : AmbientActor(kObjectTemplate, levelId, layer), levelId_(levelId), layer_(layer) {
  SetPosition(static_cast<float>(x), static_cast<float>(y));
  KGLayer* onLayer = GetLayer();
  // An emitter right of the layer's middle is mirrored; ThrowBubble reads this flip later to
  // choose the side.
  if (onLayer != nullptr && x > static_cast<int>(onLayer->GetPixelWidth() / 2)) ToggleHorzFlip();
  if (spriteInstance_ != nullptr) spriteInstance_->SetDrawOnTop(false);
}

bool BubbleEmitter::Update(int ms) {
  clock_ += ms;
  const int phase = clock_ % kCycle;
  RotateItem(0, EmitterAngle(phase), false);
  if (Quiet(phase)) {
    // Drops the leftover time so that each burst starts counting from zero, and clearing the flag
    // below lets the sound play again.
    accumulator_ = 0;
    emitting_ = false;
  } else {
    Emit(ms);
  }
  return true;
}

void BubbleEmitter::Emit(int ms) {
  if (!emitting_ && !Game.RunOver && Game.AudioEngine != nullptr) {
    Game.AudioEngine->Play(kBubbleSound, nullptr, false, 1.0f);
  }
  accumulator_ += ms;
  emitting_ = true;
  // One bubble per 30 ms at effects level 3 and per 90 ms at level 1. The level must stay below 4,
  // or the loop would not end.
  const int step = (4 - Game.EffectsLevel) * 30;
  while (accumulator_ >= step) {
    accumulator_ -= step;
    ThrowBubble();
  }
}

// Thrown from beside the emitter's mouth, on the side it faces.
void BubbleEmitter::ThrowBubble() {
  const bool flipped = GetHorzFlip();
  auto* bubble = new DriftingSprite(kFirstBubbleTemplate + GameRand() % 12, levelId_, layer_, DriftingSprite::kThrown,
                                    false, flipped ? -1 : 1);
  bubble->SetOrigin(flipped ? x_ + 32.0f : x_ - 32.0f, y_ + 48.0f);
  if (Game.AmbientList != nullptr) {
    Game.AmbientList->Add(bubble);
  } else {
    delete bubble;
  }
}
