// A glint that flashes once at a random point of one of five patches of a
// fountain and is gone when its animation ends.
#pragma once

#include "game/play/AmbientActor.h"

class Twinkle : public AmbientActor {
 public:
  static constexpr int kObjectTemplate = 1410;

  // `yOffset`: the fountain's height on the layer.
  Twinkle(int levelId, int layer, int yOffset);
  bool Update(int ms) override;
};
