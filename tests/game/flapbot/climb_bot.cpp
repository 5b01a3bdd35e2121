#include "tests/game/flapbot/climb_bot.h"

#include <cmath>
#include <functional>

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "game/play/Hero.h"

namespace {

constexpr int kCell = 32;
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
// A landing this much higher counts as progress; one this much higher, as
// a whole storey climbed, which ends the search for a take-off moment.
constexpr double kProgress = 40.0;
constexpr double kStorey = 150.0;
constexpr std::uint8_t kShapeBits = 0x3F;
constexpr std::uint8_t kFloorFlag = 0x80;

bool SamePlace(const HeroMotion& a, const HeroMotion& b) {
  return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
}

}  // namespace

struct ClimbBot::Trial {
  HeroMotion m;
  Schedule schedule;
};

bool ClimbBot::Decide(const Hero& hero) {
  if (&hero != modelHero_) {
    model_ = std::make_unique<HeroModel>(hero);
    modelHero_ = &hero;
    buttons_.clear();
    expected_.clear();
    pending_.reset();
  }
  if (pending_ && !SamePlace(*pending_, HeroModel::MotionOf(hero, held_))) {
    ++divergences_;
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
  const HeroMotion start = HeroModel::MotionOf(hero, held_);
  const std::vector<double> lines = LandingLines(hero, start);
  const Goal upward = [&](const Schedule& s) { return s.summit || s.landingY < start.y - kProgress; };
  std::optional<Schedule> chosen = Search(start, lines, upward, kMostHops);
  if (!chosen) chosen = Hop(start);
  buttons_.assign(chosen->buttons.begin(), chosen->buttons.end());
  expected_.assign(chosen->expected.begin(), chosen->expected.end());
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
  return chosen && (chosen->summit || chosen->landingY < start.y - kStorey);
}

std::optional<ClimbBot::Schedule> ClimbBot::Better(const std::optional<Schedule>& a, const std::optional<Schedule>& b,
                                                   const Goal& counts) {
  const auto valid = [&](const std::optional<Schedule>& s) { return s && counts(*s); };
  if (!valid(b)) return valid(a) ? a : std::nullopt;
  if (!valid(a)) return b;
  if (a->summit != b->summit) return a->summit ? a : b;
  return b->landingY < a->landingY - 1.0 ? b : a;
}

// Walks on for up to `longestWait` steps from `run`, trying a flight at each
// moment; the first summit or storey climbed ends the search.
std::optional<ClimbBot::Schedule> ClimbBot::BestTakeOff(Trial walk, const std::vector<double>& lines, int longestWait,
                                                        const Goal& counts) {
  const HeroMotion start = walk.m;
  std::optional<Schedule> chosen;
  for (int k = 0; k <= longestWait && !Enough(chosen, start); ++k) {
    if (k > 0) {
      const HeroMotion before = walk.m;
      Record(walk, false);
      if (!walk.m.onGround || SamePlace(before, walk.m)) break;
    }
    std::optional<Schedule> flight = BestFlight(walk.m, lines, counts);
    if (!flight) continue;
    Schedule whole = walk.schedule;
    whole.buttons.insert(whole.buttons.end(), flight->buttons.begin(), flight->buttons.end());
    whole.expected.insert(whole.expected.end(), flight->expected.begin(), flight->expected.end());
    whole.landingY = flight->landingY;
    whole.summit = flight->summit;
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

// The lines a little above the floors over the hero, nearest first: rows
// with a cell to stand on and two free cells above it.
std::vector<double> ClimbBot::LandingLines(const Hero& hero, const HeroMotion& start) const {
  KGLayer* layer = hero.GetLayer();
  KGTileSet* tiles = layer->GetTileSet();
  const int width = static_cast<int>(layer->GetWidth());
  const auto solidity = [&](int column, int row) -> std::uint8_t {
    const std::uint16_t id = layer->GetTileID(column, row);
    const KGTile* tile = id == 0xFFFF ? nullptr : tiles->GetTile(id);
    return tile == nullptr ? 0 : tile->GetSolidity();
  };
  const auto standable = [&](int c, int r) { return (solidity(c, r) & (kShapeBits | kFloorFlag)) != 0; };
  const auto free = [&](int c, int r) { return r < 0 || (solidity(c, r) & kShapeBits) == 0; };
  const int feetRow = static_cast<int>(std::floor(model_->BoxBottom(start) / kCell));
  std::vector<double> lines;
  for (int row = feetRow - 1; row > 0 && lines.size() < 3; --row) {
    for (int column = 0; column < width; ++column) {
      if (standable(column, row) && free(column, row - 1) && free(column, row - 2)) {
        lines.push_back(row * kCell - 10.0);
        break;
      }
    }
  }
  return lines;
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
  model_->Step(trial.m, button);
  trial.schedule.buttons.push_back(button);
  trial.schedule.expected.push_back(trial.m);
}

// Climbs as fast as the hero can; at each landing line it passes, tries
// hovering there for a while and letting go. The summit on the asked side
// wins at once; otherwise the highest landing.
std::optional<ClimbBot::Schedule> ClimbBot::BestFlight(const HeroMotion& start, const std::vector<double>& lines,
                                                       const Goal& counts) {
  Trial climb{start, {}};
  std::optional<Schedule> best;
  std::size_t next = 0;
  double highest = model_->BoxBottom(start);
  int stalled = 0;
  for (int step = 0; step < kLongestClimb && stalled < kStallSteps; ++step) {
    Record(climb, HoldRule(climb.m, -1e9));
    if (AtSummit(climb.m)) {
      climb.schedule.summit = true;
      return climb.schedule;
    }
    if (WrongSummit(climb.m)) break;
    for (; next < lines.size() && model_->BoxBottom(climb.m) <= lines[next]; ++next) {
      for (int hold : kHolds) {
        std::optional<Schedule> landing = HoldAndLand(climb, lines[next], hold);
        if (landing && landing->summit) return landing;
        best = Better(best, landing, counts);
      }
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

std::optional<ClimbBot::Schedule> ClimbBot::HoldAndLand(Trial trial, double line, int holdSteps) {
  for (int step = 0; step < holdSteps + kLongestFall; ++step) {
    Record(trial, step < holdSteps && HoldRule(trial.m, line));
    if (AtSummit(trial.m)) {
      trial.schedule.summit = true;
      return trial.schedule;
    }
    if (WrongSummit(trial.m)) return std::nullopt;
    if (step >= holdSteps && trial.m.onGround) {
      trial.schedule.landingY = trial.m.y;
      return trial.schedule;
    }
  }
  return std::nullopt;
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
