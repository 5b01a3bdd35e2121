// The flap-bot: it reads the hero's motion, the course's cells and the
// enemies, tries take-off moments and button schedules on the hero model,
// and presses "The Button" by the schedule that climbs highest soonest
// without meeting a foreseen enemy, leaving the course's top on the half of
// the screen it was asked for.
#pragma once

#include <deque>
#include <memory>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "game/play/Actor.h"
#include "tests/game/flapbot/enemy_forecast.h"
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
    // The first step that meets a foreseen enemy, counted from the plan's
    // start; none is -1.
    int firstHit = -1;
    // A landing that stays clear for the longer walk on too, long enough to
    // see a burst coming and take off before it.
    bool settled = true;
    bool Safe() const { return firstHit < 0; }
  };
  struct Trial;
  using Goal = std::function<bool(const Schedule&)>;

  void Plan(const Hero& hero);
  static bool Enough(const std::optional<Schedule>& chosen, const HeroMotion& start);
  static bool SoonerLanding(const Schedule& chosen, int waited);
  static std::optional<Schedule> Better(const std::optional<Schedule>& a, const std::optional<Schedule>& b,
                                        const Goal& counts);
  std::optional<Schedule> Search(const HeroMotion& start, const std::vector<double>& lines, const Goal& counts,
                                 int mostHops);
  std::optional<Schedule> BestTakeOff(Trial walk, const std::vector<double>& lines, int longestWait,
                                      const Goal& counts);
  bool HopOnce(Trial& run);
  static std::vector<int> FloorRows(const Hero& hero);
  std::vector<double> LandingLines(const HeroMotion& start, double slack) const;
  bool StrandedOnTop(const HeroMotion& m) const;
  bool AcrossTheSeam(const HeroMotion& m) const;
  bool AtSummit(const HeroMotion& m) const;
  bool WrongSummit(const HeroMotion& m) const;
  std::optional<Schedule> BestFlight(const HeroMotion& start, int offset, const std::vector<double>& lines,
                                     const Goal& counts);
  bool TryLanding(const Trial& climb, double line, int hold, const Goal& counts, std::optional<Schedule>& best);
  std::optional<Schedule> HoldAndLand(Trial trial, double line, int holdSteps);
  void CheckStay(Trial& landed);
  Schedule Hop(const HeroMotion& start);
  Schedule Evade(const HeroMotion& start);
  static bool Dodges(const Schedule& a, const Schedule& b);
  bool HoldRule(const HeroMotion& m, double line) const;
  void Record(Trial& trial, bool button);
  ActorBox HeroBox(const HeroMotion& from, const HeroMotion& to) const;
  bool Meets(EnemyForecast& forecast, int step, const HeroMotion& from, const HeroMotion& to) const;
  bool ForeseesNewHit(const Hero& hero);
  void Follow(const Schedule& schedule);

  // Where the hero stands and which way it walks, in cells: the unit of the
  // bot's memory of walks that lead nowhere higher.
  using WalkPlace = std::tuple<int, int, int>;
  WalkPlace PlaceOf(const HeroMotion& m) const;
  bool DeadEnd(const HeroMotion& m) const;
  void MarkDeadEnd(const HeroMotion& start);
  int NewPlaces(const HeroMotion& landing);
  void WalkOn(HeroMotion m, const std::function<void(const HeroMotion&)>& visit);
  std::optional<Schedule> Explore(const HeroMotion& start);
  bool ExploresBetter(const Schedule& a, int aNew, const Schedule& b, int bNew) const;

  ExitSide side_;
  std::unique_ptr<HeroModel> model_;
  const Hero* modelHero_ = nullptr;
  std::vector<int> floorRows_;
  std::unique_ptr<EnemyForecast> forecast_;
  ActorBox heroBox_;
  double layerWidth_ = 0.0;
  int protection_ = 0;
  std::deque<bool> buttons_;
  std::deque<HeroMotion> expected_;
  std::optional<HeroMotion> pending_;
  bool held_ = false;
  std::set<WalkPlace> deadEnds_;
  int plans_ = 0;
  int divergences_ = 0;
};
