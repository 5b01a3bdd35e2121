// The harmful enemies foreseen step by step from their state now: static
// ones at their box, swaying ones along their swing, shots and drops along
// their straight or bending paths until a cell stops them, and the bursts
// and drops still to come. Moves through the tile collider may run up to a
// ninth longer than asked, so each foreseen mover covers that stretch too.
#pragma once

#include <memory>
#include <vector>

#include "tests/game/flapbot/course_cells.h"

class Hero;

struct ForecastBox {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  bool Meets(const ForecastBox& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  ForecastBox Around(const ForecastBox& other) const;
};

class EnemyForecast {
 public:
  class Track;

  explicit EnemyForecast(const Hero& hero);
  ~EnemyForecast();
  EnemyForecast(const EnemyForecast&) = delete;
  EnemyForecast& operator=(const EnemyForecast&) = delete;

  // Whether the hero's box, swept over logic step `step` (1 is the coming
  // one), meets an enemy box swept over the same step.
  bool Hits(int step, const ForecastBox& hero);

  const CourseCells& Cells() const { return cells_; }
  void Add(std::unique_ptr<Track> track);

 private:
  void Foresee(int step);

  CourseCells cells_;
  std::vector<std::unique_ptr<Track>> tracks_;
  std::vector<std::unique_ptr<Track>> born_;
  std::vector<std::vector<ForecastBox>> steps_;
};
