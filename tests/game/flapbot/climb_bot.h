// The flap-bot: it reads the hero's motion and the course's cells, tries
// take-off moments and button schedules on the hero model, and presses "The
// Button" by the schedule that climbs highest soonest, leaving the course's
// top on the half of the screen it was asked for.
#pragma once

#include <deque>
#include <memory>
#include <functional>
#include <optional>
#include <vector>

#include "tests/game/flapbot/hero_model.h"

class Hero;

enum class ExitSide { kLeft, kRight };

class ClimbBot {
 public:
  explicit ClimbBot(ExitSide side) : side_(side) {}

  // The button's state for the coming logic step of `hero`.
  bool Decide(const Hero& hero);

  // Plans made so far, and those the real game did not follow.
  int Plans() const { return plans_; }
  int Divergences() const { return divergences_; }

 private:
  struct Schedule {
    std::vector<bool> buttons;
    std::vector<HeroMotion> expected;  // the hero after each step
    double landingY = 0.0;
    bool summit = false;
  };
  struct Trial;
  using Goal = std::function<bool(const Schedule&)>;

  void Plan(const Hero& hero);
  static bool Enough(const std::optional<Schedule>& chosen, const HeroMotion& start);
  static std::optional<Schedule> Better(const std::optional<Schedule>& a, const std::optional<Schedule>& b,
                                        const Goal& counts);
  std::optional<Schedule> Search(const HeroMotion& start, const std::vector<double>& lines, const Goal& counts,
                                 int mostHops);
  std::optional<Schedule> BestTakeOff(Trial walk, const std::vector<double>& lines, int longestWait,
                                      const Goal& counts);
  bool HopOnce(Trial& run);
  std::vector<double> LandingLines(const Hero& hero, const HeroMotion& start) const;
  bool AtSummit(const HeroMotion& m) const;
  bool WrongSummit(const HeroMotion& m) const;
  std::optional<Schedule> BestFlight(const HeroMotion& start, const std::vector<double>& lines, const Goal& counts);
  std::optional<Schedule> HoldAndLand(Trial trial, double line, int holdSteps);
  Schedule Hop(const HeroMotion& start);
  bool HoldRule(const HeroMotion& m, double line) const;
  void Record(Trial& trial, bool button);

  ExitSide side_;
  std::unique_ptr<HeroModel> model_;
  const Hero* modelHero_ = nullptr;
  std::deque<bool> buttons_;
  std::deque<HeroMotion> expected_;
  std::optional<HeroMotion> pending_;
  bool held_ = false;
  int plans_ = 0;
  int divergences_ = 0;
};
