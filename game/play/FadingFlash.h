// One segment of a lightning bolt: it stays where it is placed and fades
// out over 300 ms.
#pragma once

#include "game/play/AmbientActor.h"

class FadingFlash : public AmbientActor {
 public:
  static constexpr int kLife = 300;

  // The creator places it.
  FadingFlash(int objectTemplateId, int levelId, int layer) : AmbientActor(objectTemplateId, levelId, layer) {}
  // A flash without a sprite has nothing to show and ends at once.
  bool Update(int ms) override;
  // The height of the segment's picture; 0 without one.
  int GetHeight() const;

 private:
  int age_ = 0;
};
