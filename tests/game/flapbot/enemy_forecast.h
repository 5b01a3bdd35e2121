// The harmful enemies foreseen step by step from their state now: static
// ones at their box, swaying ones along their swing, shots and drops along
// their straight or bending paths until a cell stops them, and the bursts
// and drops still to come. Moves through the tile collider may run up to a
// ninth longer than asked, so each foreseen mover covers that stretch too.
#pragma once

#include <memory>
#include <vector>

#include "game/play/Actor.h"
#include "tests/game/flapbot/course_cells.h"

class Hero;

// Absolute boxes: whether two overlap, and the box around both.
bool BoxesMeet(const ActorBox& a, const ActorBox& b);
ActorBox BoxAround(const ActorBox& a, const ActorBox& b);

class EnemyForecast {
 public:
  class Track;

  explicit EnemyForecast(const Hero& hero);
  ~EnemyForecast();
  EnemyForecast(const EnemyForecast&) = delete;
  EnemyForecast& operator=(const EnemyForecast&) = delete;

  // Whether the hero's box, swept over logic step `step` (1 is the coming
  // one), meets an enemy box swept over the same step.
  bool Hits(int step, const ActorBox& hero);

  // Whether a gunner is within the forecast's reach.
  bool HasGunners() const { return hasGunners_; }
  const CourseCells& Cells() const { return cells_; }
  void Add(std::unique_ptr<Track> track);

 private:
  void Foresee(int step);

  CourseCells cells_;
  std::vector<std::unique_ptr<Track>> tracks_;
  std::vector<std::unique_ptr<Track>> born_;
  std::vector<std::vector<ActorBox>> steps_;
  bool hasGunners_ = false;
};
