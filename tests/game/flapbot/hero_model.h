// The bot's look-ahead: the hero's own motion rules run on a collider of
// the model's own over the course's real tile map, so that a planned button
// schedule can be tried before it is pressed.
#pragma once

#include "game/play/TileCollision.h"

class Hero;

// Everything the hero's next moves depend on.
struct HeroMotion {
  float x = 0.0f;
  float y = 0.0f;
  double vx = 0.0;
  double vy = 0.0;
  int flapTimer = 1000;
  bool buttonHeld = false;
  bool onGround = false;
  int facing = 0;
};

class HeroModel {
 public:
  explicit HeroModel(const Hero& hero);
  HeroModel(const HeroModel&) = delete;
  HeroModel& operator=(const HeroModel&) = delete;

  static HeroMotion MotionOf(const Hero& hero, bool buttonHeld);

  // One 20 ms logic step with the button in the given state.
  void Step(HeroMotion& motion, bool buttonDown);

  // The box's top and bottom edges at a position.
  double BoxTop(const HeroMotion& motion) const { return motion.y + top_; }
  double BoxBottom(const HeroMotion& motion) const { return motion.y + bottom_; }

 private:
  void SetButton(HeroMotion& motion, bool down) const;
  void ApplyThrust(HeroMotion& motion) const;
  void Move(HeroMotion& motion);
  KTileCollisionBox BoxAt(const HeroMotion& motion) const;
  void OnBlock(KTileCollisionInfo* info);
  double* OnContact(KTileContactInfo* info);

  KTileCollider collider_;
  double left_, top_, right_, bottom_;
  bool accessibleMenus_;
  HeroMotion* moving_ = nullptr;
  bool pushedThisUnitStep_ = false;
  double push_[2] = {0.0, 0.0};
};
