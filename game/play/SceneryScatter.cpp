/*
 * Walks along the layer from pixel 0 to its full length, placing one randomly chosen sprite per
 * stop and handing it to the ambient list. The layer's index selects the template range and the
 * gaps.
 */
#include "game/play/SceneryScatter.h"

#include "engine/core/KGLevel.h"
#include "game/play/DriftingSprite.h"
#include "game/play/GameRandom.h"
#include "game/shell/GameState.h"

namespace {

struct SpriteSet {
  int firstTemplate;
  int variants;
  int fixedGap;
  int randomGap;
};

// Farther layers take fewer, smaller kinds, spaced wider.
SpriteSet SetForLayer(int index) {
  if (index <= 2) return {900, 12, 4, 12};
  if (index <= 5) return {904, 8, 8, 16};
  return {908, 4, 8, 12};
}

constexpr int kSecondSetOffset = 20;

}  // namespace

void ScatterScenery(KGLayer* layer, bool alongX, int drift, int from, int to, bool secondSet) {
  if (layer == nullptr || Game.AmbientList == nullptr) return;
  const SpriteSet set = SetForLayer(layer->GetIndex());
  const int firstTemplate = set.firstTemplate + (secondSet ? kSecondSetOffset : 0);
  const auto length = static_cast<int>(alongX ? layer->GetPixelWidth() : layer->GetPixelHeight());
  for (int p = 0; p < length;) {
    const int r = GameRand() % 100;
    const int variant = GameRand() % set.variants;
    auto* sprite = new DriftingSprite(firstTemplate + variant, Game.CourseIndex, layer->GetIndex(),
                                      DriftingSprite::kDrifting, alongX, r >= 50 ? 1 : -1);
    // Between 0.032 and just under 0.192 px/ms before the drift factor orients it.
    const float speed = (0.032f + static_cast<float>(GameRand() % 16000) / 100000.0f) * static_cast<float>(drift);
    sprite->SetDrift(speed, static_cast<float>(from), static_cast<float>(to));
    // An empty band skips the draw, as a remainder by zero is undefined.
    const int across = to != from ? from + GameRand() % (to - from) : from;
    if (alongX) {
      sprite->SetPosition(static_cast<float>(p), static_cast<float>(across));
    } else {
      sprite->SetPosition(static_cast<float>(across), static_cast<float>(p));
    }
    Game.AmbientList->Add(sprite);
    // At effects level 1 on layer 2 this advances 36 to 47 pixels. At level 3 the first term is
    // zero and the fixed gap alone guarantees progress.
    p += (3 - Game.EffectsLevel) * 16 + GameRand() % set.randomGap + set.fixedGap;
  }
}
