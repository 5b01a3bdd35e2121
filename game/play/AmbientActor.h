// Decoration that moves: the creatures and particles of a course that never
// touch the hero or the tiles. Every kind answers, step by step, whether it
// stays; the ambient list owns them.
#pragma once

#include "game/play/Actor.h"

class KGSprite;

class AmbientActor : public Actor {
 public:
  AmbientActor(int objectId, int levelId, int layer) : Actor(objectId, levelId, layer) {}

  // One step; false asks the owner to remove and delete the actor.
  virtual bool Update(int ms) = 0;

 protected:
  void RememberPosition();
  // Item 0 takes the low byte.
  void SetItemAlpha(int alpha);
  // The sprite item 0 shows now; null without one.
  KGSprite* ItemSprite() const;
};

// 255 at age 0, falling along a quarter sine wave towards 75 at `life`.
int SineFadeAlpha(int age, double life);

// One step of every actor of `Game.AmbientList`, deleting those that end.
void UpdateAmbientActors(int ms);
