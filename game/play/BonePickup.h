// The bone the hero collects: it bobs about its origin while contact tests
// keep to the origin itself.
#pragma once

#include "game/play/Actor.h"

class BonePickup : public Actor {
 public:
  static constexpr int kObjectTemplate = 100;

  explicit BonePickup(int levelId);
  void Update(int ms);

 private:
  int age_ = 0;
};
