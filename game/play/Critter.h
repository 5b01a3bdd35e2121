// A small harmless creature on the ledges: it idles, hops along the ground
// where it can land, and flies off when the hero comes near. The course-end
// tally sends critters in that fly at once.
#pragma once

#include "game/play/Enemy.h"

class Critter : public Enemy {
 public:
  static constexpr int kFirstObjectTemplate = 400;

  // Variant 0 to 3 picks the look (object template 400 + variant).
  Critter(int variant, int levelId, bool flyAtOnce);
  bool Update(Hero* hero, int ms) override;

  // State the tests read.
  bool IsRunning() const { return running_; }
  int GetHopsLeft() const { return hopsLeft_; }
  int GetIdleTimer() const { return idleTimer_; }
  double GetHorizontalSpeed() const { return horizontalSpeed_; }

 private:
  void TakeOff();
  void Hop(int ms);
  void LandFromHop(int ms);
  bool IsStartledBy(Hero& hero) const;
  void Startle();
  void Fly(const Hero& hero, int ms);
  void RunIdleTimer(int sequence, int shownSprite, int ms);
  void StartIdleAction();
  void StartHop(int choiceBefore);
  // Finds the most hops (at most the count drawn) that land on free
  // ground, trying the other way when none does; false when neither has.
  bool ProbeHops();
  void StartFlight(double horizontalSpeed, float acceleration);

  int idleTimer_ = 0;
  int lastIdleChoice_ = -1;
  int nearness_;
  int hopsLeft_ = 0;
  bool running_ = false;
  int pause_ = 0;
  bool flyAtOnce_;
  double horizontalSpeed_ = 0.0;
  float verticalAcceleration_ = 0.0f;
};
