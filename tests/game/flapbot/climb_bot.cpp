#include "tests/game/flapbot/climb_bot.h"

#include <cmath>
#include <functional>
#include <map>

#include "game/play/Hero.h"

namespace {

constexpr int kCell = 32;
constexpr int kStepMs = 20;
// Steps short of a foreseen hit at which an unavoidable-looking schedule is
// planned again.
constexpr int kDodgeLead = 10;
// A dodge's length, and the heights it may hover at above the hero's box
// (negative: letting go).
constexpr int kEvadeSteps = 40;
// Steps after a landing that must be free of enemies too; and where
// gunners are about, the longer walk on that a settled landing keeps clear
// of every enemy: a gunner's sweep and its next burst come round on their
// own time, after the first steps of the walk.
constexpr int kStaySteps = 12;
constexpr int kSettleSteps = 60;
constexpr double kEvadeRises[] = {-1.0, 0.0, 24.0, 48.0, 96.0, 160.0, 1e9};
constexpr int kFlapPhase = 200;
// The camera follows the box's top 192 px below its own top and hands over
// to the next course once it is at y 32 or above.
constexpr double kSummitBoxTop = 32.0 + 192.0;
constexpr float kScreenMiddle = 320.0f;
// The longest wait on the ground: a walk there and back along a floor.
constexpr int kLongestWait = 300;
constexpr int kLongestClimb = 260;
constexpr int kLongestFall = 200;
constexpr int kStallSteps = 12;
// Hops before a take-off: each lands a quarter faster than it took off.
constexpr int kMostHops = 6;
constexpr int kWaitAfterHops = 60;
// Take-off moments are tried every step at first, then every other step.
// Steps of hovering at a landing line before letting go.
constexpr int kHolds[] = {0, 4, 8, 14, 22, 32, 45, 60};
// Heights below a landing line at which letting go may coast the rest of
// the way up: a flap carries the hero on some 40 px, and a landing from a
// low apex comes sooner than one from high above the floor.
constexpr double kReleaseLeads[] = {48.0, 40.0, 32.0, 24.0, 16.0, 8.0};
// A landing this much higher counts as progress; one this much higher, as
// a whole storey climbed, which ends the search for a take-off moment.
constexpr double kProgress = 40.0;
constexpr double kStorey = 150.0;
// The fewest steps a flight takes to rise a storey and land.
constexpr int kFastestStorey = 30;
constexpr double kFeetSlack = 0.5;
// Where no landing makes progress, one this much higher does: a step up.
constexpr double kStep = 16.0;
// Where no walk climbs on, a flight elsewhere: take-off moments every few
// steps, hovering at heights above the box before letting go.
constexpr int kExploreEvery = 3;
constexpr double kExploreRises[] = {8.0, 32.0, 64.0, 128.0};
constexpr int kExploreHolds[] = {4, 12, 24, 40};

bool SamePlace(const HeroMotion& a, const HeroMotion& b) {
  return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
}

}  // namespace

struct ClimbBot::Trial {
  HeroMotion m;
  Schedule schedule;
  // Steps of the plan before the trial's first.
  int offset = 0;
};

bool ClimbBot::Decide(const Hero& hero) {
  if (&hero != modelHero_) {
    model_ = std::make_unique<HeroModel>(hero);
    modelHero_ = &hero;
    floorRows_ = FloorRows(hero);
    heroBox_ = hero.GetCollisionBox();
    layerWidth_ = CourseCells(hero).Width() * CourseCells::kSize;
    buttons_.clear();
    expected_.clear();
    pending_.reset();
    deadEnds_.clear();
  }
  if (pending_ && !SamePlace(*pending_, HeroModel::MotionOf(hero, held_))) {
    ++divergences_;
    buttons_.clear();
    expected_.clear();
  }
  if (!buttons_.empty() && ForeseesNewHit(hero)) {
      buttons_.clear();
    expected_.clear();
  }
  if (buttons_.empty()) Plan(hero);
  held_ = buttons_.front();
  pending_ = expected_.front();
  buttons_.pop_front();
  expected_.pop_front();
  return held_;
}

void ClimbBot::Plan(const Hero& hero) {
  ++plans_;
  forecast_ = std::make_unique<EnemyForecast>(hero);
  protection_ = hero.GetProtectionTimer();
  const HeroMotion start = HeroModel::MotionOf(hero, held_);
  const std::vector<double> lines = LandingLines(start, -kFeetSlack);
  const Goal upward = [&](const Schedule& s) {
    return s.summit || (s.landingY < start.y - kProgress && !StrandedOnTop(s.expected.back()));
  };
  std::optional<Schedule> chosen = Search(start, lines, upward, kMostHops);
  if (!chosen && start.onGround) MarkDeadEnd(start);
  if (!chosen) {
    const Goal anyHigher = [&](const Schedule& s) {
      return s.landingY < start.y - kStep && !StrandedOnTop(s.expected.back()) && !DeadEnd(s.expected.back());
    };
    chosen = Search(start, LandingLines(start, kFeetSlack), anyHigher, kMostHops);
  }
  if (!chosen && start.onGround) chosen = Explore(start);
  if (!chosen) chosen = Hop(start);
  if (!chosen->Safe() && chosen->firstHit <= kEvadeSteps + kDodgeLead) {
    const Schedule dodge = Evade(start);
    if (dodge.Safe() || dodge.firstHit > chosen->firstHit) chosen = dodge;
  }
  Follow(*chosen);
}

// Out of an enemy's way for a moment: letting go, hovering at heights from
// here up, or climbing. The highest that meets nothing wins, else the one
// that meets an enemy latest.
ClimbBot::Schedule ClimbBot::Evade(const HeroMotion& start) {
  std::optional<Schedule> best;
  for (double rise : kEvadeRises) {
    Trial trial{start, {}};
    const double line = model_->BoxBottom(start) - rise;
    for (int step = 0; step < kEvadeSteps; ++step) Record(trial, rise >= 0.0 && HoldRule(trial.m, line));
    trial.schedule.landingY = trial.m.y;
    if (!best || Dodges(trial.schedule, *best)) best = trial.schedule;
  }
  return *best;
}

bool ClimbBot::Dodges(const Schedule& a, const Schedule& b) {
  if (a.Safe() != b.Safe()) return a.Safe();
  if (!a.Safe()) return a.firstHit > b.firstHit;
  return a.landingY < b.landingY;
}

// A schedule that meets an enemy is followed only to a little before the
// meeting, then planned again as the enemies have moved on.
void ClimbBot::Follow(const Schedule& schedule) {
  std::size_t length = schedule.buttons.size();
  if (!schedule.Safe()) {
    length = std::min(length, static_cast<std::size_t>(std::max(1, schedule.firstHit - kDodgeLead)));
  }
  buttons_.assign(schedule.buttons.begin(), schedule.buttons.begin() + static_cast<std::ptrdiff_t>(length));
  expected_.assign(schedule.expected.begin(), schedule.expected.begin() + static_cast<std::ptrdiff_t>(length));
}

// The enemies as they are now may differ from those foreseen: a new shot or
// drop, a gun that turned. The rest of the schedule is tried against them.
bool ClimbBot::ForeseesNewHit(const Hero& hero) {
  EnemyForecast now(hero);
  const int protection = hero.GetProtectionTimer();
  HeroMotion from = HeroModel::MotionOf(hero, held_);
  for (std::size_t k = 0; k < expected_.size(); ++k) {
    const int step = static_cast<int>(k) + 1;
    if (step * kStepMs >= protection && Meets(now, step, from, expected_[k])) return true;
    from = expected_[k];
  }
  return false;
}

std::optional<ClimbBot::Schedule> ClimbBot::Search(const HeroMotion& start, const std::vector<double>& lines,
                                                   const Goal& counts, int mostHops) {
  std::optional<Schedule> chosen;
  Trial run{start, {}};
  for (int hops = 0; hops <= mostHops && !Enough(chosen, start); ++hops) {
    if (hops > 0 && !HopOnce(run)) break;
    chosen = Better(chosen, BestTakeOff(run, lines, hops == 0 ? kLongestWait : kWaitAfterHops, counts), counts);
    if (!start.onGround) break;
  }
  return chosen;
}

bool ClimbBot::Enough(const std::optional<Schedule>& chosen, const HeroMotion& start) {
  return chosen && chosen->Safe() && chosen->settled && (chosen->summit || chosen->landingY < start.y - kStorey);
}

std::optional<ClimbBot::Schedule> ClimbBot::Better(const std::optional<Schedule>& a, const std::optional<Schedule>& b,
                                                   const Goal& counts) {
  const auto valid = [&](const std::optional<Schedule>& s) { return s && counts(*s); };
  if (!valid(b)) return valid(a) ? a : std::nullopt;
  if (!valid(a)) return b;
  if (a->Safe() != b->Safe()) return a->Safe() ? a : b;
  if (!a->Safe() && a->firstHit != b->firstHit) return b->firstHit > a->firstHit ? b : a;
  if (a->settled != b->settled) return a->settled ? a : b;
  if (a->summit != b->summit) return a->summit ? a : b;
  if (std::fabs(b->landingY - a->landingY) >= 1.0) return b->landingY < a->landingY ? b : a;
  return b->buttons.size() < a->buttons.size() ? b : a;
}

// A take-off after `waited` steps could still land before `chosen` does.
bool ClimbBot::SoonerLanding(const Schedule& chosen, int waited) {
  return waited + kFastestStorey < static_cast<int>(chosen.buttons.size());
}

// Walks on for up to `longestWait` steps from `run`, trying a flight at each
// moment; a summit or storey climbed ends the search once no later take-off
// could land sooner.
std::optional<ClimbBot::Schedule> ClimbBot::BestTakeOff(Trial walk, const std::vector<double>& lines, int longestWait,
                                                        const Goal& counts) {
  const HeroMotion start = walk.m;
  std::optional<Schedule> chosen;
  for (int k = 0; k <= longestWait && !(Enough(chosen, start) && !SoonerLanding(*chosen, k)); ++k) {
    if (k > 0) {
      const HeroMotion before = walk.m;
      Record(walk, false);
      if (!walk.m.onGround || SamePlace(before, walk.m)) break;
    }
    std::optional<Schedule> flight =
        BestFlight(walk.m, walk.offset + static_cast<int>(walk.schedule.buttons.size()), lines, counts);
    if (!flight) continue;
    Schedule whole = walk.schedule;
    if (whole.Safe()) whole.firstHit = flight->firstHit;
    whole.buttons.insert(whole.buttons.end(), flight->buttons.begin(), flight->buttons.end());
    whole.expected.insert(whole.expected.end(), flight->expected.begin(), flight->expected.end());
    whole.landingY = flight->landingY;
    whole.summit = flight->summit;
    whole.settled = flight->settled;
    chosen = Better(chosen, whole, counts);
    if (!start.onGround) break;
  }
  return chosen;
}

// A short hop, which carries the walk on a quarter faster.
bool ClimbBot::HopOnce(Trial& run) {
  if (!run.m.onGround) return false;
  Record(run, true);
  for (int step = 0; step < kLongestFall; ++step) {
    Record(run, false);
    if (run.m.onGround) return true;
  }
  return false;
}

// The rows with a cell to stand on and two free cells above it, top first.
std::vector<int> ClimbBot::FloorRows(const Hero& hero) {
  const CourseCells cells(hero);
  const auto free = [&](int c, int r) { return !cells.Blocks(c, r); };
  std::vector<int> rows;
  for (int row = 1; row < cells.Height(); ++row) {
    for (int column = 0; column < cells.Width(); ++column) {
      if (cells.Standable(column, row) && free(column, row - 1) && free(column, row - 2)) {
        rows.push_back(row);
        break;
      }
    }
  }
  return rows;
}

// The lines a little above the floors over the hero, nearest first.
// A box standing on a floor ends a hair above the floor's top: a `slack`
// below the box counts that floor's row as the feet's and every row above
// as a line, so a step of a single cell too; above, it leaves out the row
// just over that floor.
std::vector<double> ClimbBot::LandingLines(const HeroMotion& start, double slack) const {
  const int feetRow = static_cast<int>(std::floor((model_->BoxBottom(start) + slack) / kCell));
  std::vector<double> lines;
  for (auto row = floorRows_.rbegin(); row != floorRows_.rend() && lines.size() < 3; ++row)
    if (*row < feetRow) lines.push_back(*row * kCell - 10.0);
  return lines;
}

// A landing on the highest floor on the wrong half: its open gaps turn the
// walk back, and no drift carries the hero across to the other half.
bool ClimbBot::StrandedOnTop(const HeroMotion& m) const {
  return !floorRows_.empty() && model_->BoxBottom(m) <= floorRows_.front() * kCell &&
         (m.x >= kScreenMiddle) != (side_ == ExitSide::kRight);
}

// The collider holds a box that overlaps the layer's wrap-around seam fast
// against the wall cells on the far side: a landing there is stuck.
bool ClimbBot::AcrossTheSeam(const HeroMotion& m) const {
  return m.x + heroBox_.left < 0.0 || m.x + heroBox_.right > layerWidth_;
}

bool ClimbBot::AtSummit(const HeroMotion& m) const {
  return model_->BoxTop(m) <= kSummitBoxTop && (m.x >= kScreenMiddle) == (side_ == ExitSide::kRight);
}

bool ClimbBot::WrongSummit(const HeroMotion& m) const {
  return model_->BoxTop(m) <= kSummitBoxTop && !AtSummit(m);
}

// Holds the box's bottom at the line: presses while below it, and lets go
// at the end of each flap so that the next press starts a new one.
bool ClimbBot::HoldRule(const HeroMotion& m, double line) const {
  if (model_->BoxBottom(m) <= line) return false;
  return !(m.buttonHeld && m.flapTimer >= kFlapPhase);
}

void ClimbBot::Record(Trial& trial, bool button) {
  const HeroMotion before = trial.m;
  model_->Step(trial.m, button);
  trial.schedule.buttons.push_back(button);
  trial.schedule.expected.push_back(trial.m);
  const int step = trial.offset + static_cast<int>(trial.schedule.buttons.size());
  if (trial.schedule.Safe() && step * kStepMs >= protection_ && Meets(*forecast_, step, before, trial.m)) {
    trial.schedule.firstHit = step;
  }
}

ActorBox ClimbBot::HeroBox(const HeroMotion& from, const HeroMotion& to) const {
  const auto at = [&](const HeroMotion& m) {
    return ActorBox{m.x + heroBox_.left, m.y + heroBox_.top, m.x + heroBox_.right, m.y + heroBox_.bottom};
  };
  return BoxAround(at(from), at(to));
}

bool ClimbBot::Meets(EnemyForecast& forecast, int step, const HeroMotion& from, const HeroMotion& to) const {
  return forecast.Hits(step, HeroBox(from, to));
}

// Climbs as fast as the hero can; nearing each landing line, tries letting
// go to coast up to it, and at each line it passes, hovering there for a
// while and letting go. The summit on the asked side wins at once;
// otherwise the highest landing, then the soonest.
std::optional<ClimbBot::Schedule> ClimbBot::BestFlight(const HeroMotion& start, int offset,
                                                       const std::vector<double>& lines, const Goal& counts) {
  Trial climb{start, {}, offset};
  std::optional<Schedule> best;
  std::size_t next = 0;
  std::size_t early = 0;
  double highest = model_->BoxBottom(start);
  int stalled = 0;
  for (int step = 0; step < kLongestClimb && stalled < kStallSteps; ++step) {
    Record(climb, HoldRule(climb.m, -1e9));
    if (AtSummit(climb.m)) {
      climb.schedule.summit = true;
      return Better(best, climb.schedule, counts);
    }
    if (WrongSummit(climb.m)) break;
    const auto below = [&](double lead) { return model_->BoxBottom(climb.m) <= lines[next] + lead; };
    if (next < lines.size() && early < std::size(kReleaseLeads) && below(kReleaseLeads[early])) {
      while (early < std::size(kReleaseLeads) && below(kReleaseLeads[early])) ++early;
      if (TryLanding(climb, lines[next], 0, counts, best)) return best;
    }
    for (; next < lines.size() && below(0.0); ++next) {
      early = 0;
      for (int hold : kHolds)
        if (TryLanding(climb, lines[next], hold, counts, best)) return best;
    }
    const double bottom = model_->BoxBottom(climb.m);
    if (bottom < highest - 0.5) {
      highest = bottom;
      stalled = 0;
    } else {
      ++stalled;
    }
  }
  return best;
}

// A landing on `line` after hovering there for `hold` steps, kept in `best`
// if better; true when it is the summit, reached safely.
bool ClimbBot::TryLanding(const Trial& climb, double line, int hold, const Goal& counts,
                          std::optional<Schedule>& best) {
  std::optional<Schedule> landing = HoldAndLand(climb, line, hold);
  if (landing && landing->summit && landing->Safe()) {
    best = landing;
    return true;
  }
  best = Better(best, landing, counts);
  return false;
}

std::optional<ClimbBot::Schedule> ClimbBot::HoldAndLand(Trial trial, double line, int holdSteps) {
  for (int step = 0; step < holdSteps + kLongestFall; ++step) {
    Record(trial, step < holdSteps && HoldRule(trial.m, line));
    if (AtSummit(trial.m)) {
      trial.schedule.summit = true;
      return trial.schedule;
    }
    if (WrongSummit(trial.m)) return std::nullopt;
    if (step >= holdSteps && trial.m.onGround) {
      if (AcrossTheSeam(trial.m)) return std::nullopt;
      trial.schedule.landingY = trial.m.y;
      CheckStay(trial);
      return trial.schedule;
    }
  }
  return std::nullopt;
}

// A landing is only as safe as the moments after it: the walk on from
// there must not meet an enemy before the next plan can act.
void ClimbBot::CheckStay(Trial& landed) {
  Trial stay = landed;
  for (int step = 0; step < kStaySteps && stay.schedule.Safe(); ++step) Record(stay, false);
  landed.schedule.firstHit = stay.schedule.firstHit;
  if (!stay.schedule.Safe() || !forecast_->HasGunners()) return;
  for (int step = kStaySteps; step < kSettleSteps && stay.schedule.Safe(); ++step) Record(stay, false);
  landed.schedule.settled = stay.schedule.Safe();
}

// No climb found: a hop, which sets a standing hero walking and turns a
// walking one's take-off point; in the air, a fall to the ground.
ClimbBot::Schedule ClimbBot::Hop(const HeroMotion& start) {
  Trial hop{start, {}};
  if (start.onGround) Record(hop, true);
  for (int step = 0; step < kLongestFall && (step == 0 || !hop.m.onGround); ++step) Record(hop, false);
  hop.schedule.landingY = hop.m.y;
  return hop.schedule;
}

ClimbBot::WalkPlace ClimbBot::PlaceOf(const HeroMotion& m) const {
  const int columns = static_cast<int>(layerWidth_) / kCell;
  const int column = ((static_cast<int>(std::floor(m.x / kCell)) % columns) + columns) % columns;
  const int row = static_cast<int>(std::floor((model_->BoxBottom(m) + kFeetSlack) / kCell));
  const int heading = m.vx < 0.0 ? -1 : (m.vx > 0.0 ? 1 : m.facing);
  return {column, row, heading};
}

bool ClimbBot::DeadEnd(const HeroMotion& m) const { return deadEnds_.count(PlaceOf(m)) != 0; }

// No climb starts anywhere along the walk from `start`: every place of that
// walk leads nowhere higher, and a later plan should not come back to it.
void ClimbBot::MarkDeadEnd(const HeroMotion& start) {
  WalkOn(start, [&](const HeroMotion& m) { deadEnds_.insert(PlaceOf(m)); });
}

// The places a walk from a landing reaches that no plan has given up on.
int ClimbBot::NewPlaces(const HeroMotion& landing) {
  std::set<WalkPlace> places;
  WalkOn(landing, [&](const HeroMotion& m) {
    if (!DeadEnd(m)) places.insert(PlaceOf(m));
  });
  return static_cast<int>(places.size());
}

// The longest wait's walk from `start`, each position shown to `visit`.
void ClimbBot::WalkOn(HeroMotion m, const std::function<void(const HeroMotion&)>& visit) {
  for (int k = 0; k <= kLongestWait; ++k) {
    visit(m);
    const HeroMotion before = m;
    model_->Step(m, false);
    if (!m.onGround || SamePlace(before, m)) break;
  }
}

// Every walk from here leads nowhere higher: a flight to a place not given
// up on, the highest first, then the one whose walk on reaches the most such
// places. Walking may keep the hero between two turning points (a bump
// whose slopes the walk turns back at), which only a flight leaves.
std::optional<ClimbBot::Schedule> ClimbBot::Explore(const HeroMotion& start) {
  std::optional<Schedule> best;
  int bestNew = 0;
  std::map<WalkPlace, int> newPlaces;
  Trial walk{start, {}};
  for (int k = 0; k <= kLongestWait; ++k) {
    if (k > 0) {
      const HeroMotion before = walk.m;
      Record(walk, false);
      if (!walk.m.onGround || SamePlace(before, walk.m)) break;
    }
    if (k % kExploreEvery != 0) continue;
    for (double rise : kExploreRises) {
      for (int hold : kExploreHolds) {
        const std::optional<Schedule> flight = HoldAndLand(walk, model_->BoxBottom(walk.m) - rise, hold);
        if (!flight || (!flight->summit && DeadEnd(flight->expected.back()))) continue;
        const WalkPlace place = PlaceOf(flight->expected.back());
        auto known = newPlaces.find(place);
        if (known == newPlaces.end()) known = newPlaces.emplace(place, NewPlaces(flight->expected.back())).first;
        if (!best || ExploresBetter(*flight, known->second, *best, bestNew)) {
          best = flight;
          bestNew = known->second;
        }
      }
    }
  }
  return best;
}

bool ClimbBot::ExploresBetter(const Schedule& a, int aNew, const Schedule& b, int bNew) const {
  if (a.Safe() != b.Safe()) return a.Safe();
  if (!a.Safe() && a.firstHit != b.firstHit) return a.firstHit > b.firstHit;
  if (a.summit != b.summit) return a.summit;
  if (std::fabs(a.landingY - b.landingY) >= kStep) return a.landingY < b.landingY;
  if (aNew != bNew) return aNew > bNew;
  return a.buttons.size() < b.buttons.size();
}

