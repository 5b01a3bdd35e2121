#include "tests/game/flapbot/enemy_forecast.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/core/KGSpriteInstances.h"
#include "engine/templates/KGeometry.h"
#include "game/play/Angles.h"
#include "game/play/DropperEnemy.h"
#include "game/play/FallingEnemy.h"
#include "game/play/GunnerEnemy.h"
#include "game/play/Hero.h"
#include "game/play/LaserShot.h"
#include "game/shell/GameState.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kStep = 20;
// Enemies further than this above or below the hero cannot matter to a plan.
constexpr float kReach = 1000.0f;
// The collider's moves run up to a ninth longer than asked.
constexpr float kStretch = 1.12f;
// Truncations and the contact test's sampling of swept boxes.
constexpr float kMargin = 2.0f;
// A shot's moves through the collider run a ninth longer than asked, each
// step alike, so its path is known to the pixel.
constexpr float kShotFlight = 0.25f * 10.0f / 9.0f;
constexpr float kMuzzleDistance = 25.0f;
constexpr float kTurnRate = 0.36f;
constexpr int kBurstInterval = 5000;
constexpr int kShotInterval = 50;
// A burst's six shots start as if launched at these times after it began.
constexpr int kShotLaunchTimes[] = {-50, 0, 50, 100, 150, 200};
constexpr int kDropInterval = 4000;
constexpr int kDropDelay = 400;
constexpr float kDropOffsetX = 25.0f;
constexpr float kDropOffsetY = 8.0f;
constexpr float kFallHeading = kPi / 4;
constexpr float kFallSpeed = 0.15f;
constexpr float kFallTopSpeed = 0.2f;
constexpr ActorBox kFallingBox{-10.0, -10.0, 10.0, 10.0};
constexpr ActorBox kShotBox{-2.0, -5.0, 2.0, 5.0};

ActorBox BoxAt(float x, float y, const ActorBox& box) {
  return {x + box.left, y + box.top, x + box.right, y + box.bottom};
}

struct Point {
  float x;
  float y;
};

}  // namespace

bool BoxesMeet(const ActorBox& a, const ActorBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

ActorBox BoxAround(const ActorBox& a, const ActorBox& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

class EnemyForecast::Track {
 public:
  virtual ~Track() = default;
  // One more step: the box the enemy sweeps over it, or none once it is
  // gone or harmless.
  virtual std::optional<ActorBox> Advance(EnemyForecast& forecast) = 0;
};

namespace {

class StillTrack : public EnemyForecast::Track {
 public:
  explicit StillTrack(const ActorBox& box) : box_(box) {}
  std::optional<ActorBox> Advance(EnemyForecast&) override { return box_; }

 private:
  ActorBox box_;
};

// A straight path at a steady speed, from a start it leaves once launched;
// a cell with a shape ends it.
class ShotTrack : public EnemyForecast::Track {
 public:
  ShotTrack(Point start, float heading, int age) : start_(start), dx_(std::cos(heading)), dy_(std::sin(heading)), age_(age) {}

  std::optional<ActorBox> Advance(EnemyForecast& forecast) override {
    const int before = age_;
    age_ += kStep;
    if (stopped_ || age_ < 0) return std::nullopt;
    const float from = kShotFlight * static_cast<float>(std::max(before, 0));
    const float to = kShotFlight * static_cast<float>(age_);
    if (forecast.Cells().BlocksPoint(start_.x + dx_ * to, start_.y + dy_ * to)) stopped_ = true;
    return BoxAround(At(from), At(to));
  }

 private:
  ActorBox At(float distance) const { return BoxAt(start_.x + dx_ * distance, start_.y + dy_ * distance, kShotBox); }

  Point start_;
  float dx_;
  float dy_;
  int age_;
  bool stopped_ = false;
};

// A dropped object: it bends from its heading to straight down and speeds
// up, until a cell stops it.
class FallTrack : public EnemyForecast::Track {
 public:
  FallTrack(Point at, float heading, float speed) : near_(at), far_(at), heading_(heading), speed_(speed) {}

  std::optional<ActorBox> Advance(EnemyForecast& forecast) override {
    if (stopped_) return std::nullopt;
    const ActorBox before = BoxAround(BoxAt(near_.x, near_.y, kFallingBox), BoxAt(far_.x, far_.y, kFallingBox));
    const float length = speed_ * kStep;
    near_ = {near_.x + length * std::cos(heading_), near_.y + length * std::sin(heading_)};
    far_ = {far_.x + kStretch * length * std::cos(heading_), far_.y + kStretch * length * std::sin(heading_)};
    heading_ = std::min(heading_ + (kPi / 4) * kStep / 1000, kPi / 2);
    speed_ = std::min(speed_ + 0.0001f * kStep, kFallTopSpeed);
    if (forecast.Cells().BlocksPoint(near_.x, near_.y)) stopped_ = true;
    return BoxAround(before, BoxAround(BoxAt(near_.x, near_.y, kFallingBox), BoxAt(far_.x, far_.y, kFallingBox)));
  }

 private:
  Point near_;
  Point far_;
  float heading_;
  float speed_;
  bool stopped_ = false;
};

// A swaying enemy's body along its swing; the kinds that shoot or drop add
// what they let go of.
class SwingTrack : public EnemyForecast::Track {
 public:
  explicit SwingTrack(const SwayingEnemy& enemy)
      : box_(enemy.GetCollisionBox()),
        origin_{enemy.GetOriginX(), enemy.GetOriginY()},
        at_{enemy.GetX(), enemy.GetY()},
        axis_(enemy.GetSwayAxis()),
        limit_(enemy.GetSwayLimit()),
        swing_(enemy.GetSwing()) {}

  std::optional<ActorBox> Advance(EnemyForecast& forecast) override {
    const ActorBox before = BoxAt(at_.x, at_.y, box_);
    swing_.Advance(limit_, kStep);
    if (axis_ == SwayingEnemy::SwayAxis::kHorizontal) {
      at_.x = origin_.x + swing_.offset;
    } else {
      at_.y = origin_.y + swing_.offset;
    }
    AfterSway(forecast);
    return BoxAround(before, BoxAt(at_.x, at_.y, box_));
  }

 protected:
  virtual void AfterSway(EnemyForecast&) {}
  Point At() const { return at_; }

 private:
  ActorBox box_;
  Point origin_;
  Point at_;
  SwayingEnemy::SwayAxis axis_;
  float limit_;
  SwayingEnemy::Swing swing_;
};

// Bursts come every five seconds, each after any turn of the gun; the gun
// is taken to keep the side it faces or is turning to.
class GunnerTrack : public SwingTrack {
 public:
  GunnerTrack(const GunnerEnemy& gunner, EnemyForecast& forecast) : SwingTrack(gunner), burstTimer_(gunner.GetBurstTimer()) {
    const KGSpriteItemInstance* gun = gunner.GetItemInstance(GunnerEnemy::kGunItem);
    gunOffset_ = {gun->GetX(false) - gunner.GetX(), gun->GetY(false) - gunner.GetY()};
    const float facing = NormalizeDegrees(gun->GetAngle(true) + 180.0f);
    heading_ = static_cast<float>(NormalizeRadians(gun->GetRadians(false) + std::numbers::pi));
    if (gunner.GetTurning() != 0) {
      const float target = gunner.GetTurning() == 1 ? 0.0f : 180.0f;
      turnLeft_ = std::fabs(ShortestAngleDeltaDegrees(facing, target)) / kTurnRate;
      heading_ = gunner.GetTurning() == 1 ? 0.0f : kPi;
    }
    // The rest of a burst under way leaves the muzzle one shot per 50 ms.
    for (int k = 0; k < gunner.GetShotsLeft(); ++k) {
      forecast.Add(std::make_unique<ShotTrack>(Point{gunner.GetMuzzleX(), gunner.GetMuzzleY()}, gunner.GetBurstHeading(),
                                               -k * kShotInterval));
    }
  }

 private:
  void AfterSway(EnemyForecast& forecast) override {
    turnLeft_ -= kStep;
    burstTimer_ -= kStep;
    if (burstTimer_ > 0) return;
    if (turnLeft_ > 0.0f) {
      burstTimer_ = 0;
      return;
    }
    burstTimer_ += kBurstInterval;
    const Point muzzle{At().x + gunOffset_.x + kMuzzleDistance * std::cos(heading_),
                       At().y + gunOffset_.y + kMuzzleDistance * std::sin(heading_)};
    for (int launch : kShotLaunchTimes) forecast.Add(std::make_unique<ShotTrack>(muzzle, heading_, -launch));
  }

  int burstTimer_;
  float turnLeft_ = 0.0f;
  float heading_ = 0.0f;
  Point gunOffset_{0.0f, 0.0f};
};

// A drop every four seconds, as if the hero were always near enough.
class DropperTrack : public SwingTrack {
 public:
  explicit DropperTrack(const DropperEnemy& dropper)
      : SwingTrack(dropper), dropTimer_(dropper.GetDropTimer()), countdown_(dropper.GetDropCountdown()) {}

 private:
  void AfterSway(EnemyForecast& forecast) override {
    dropTimer_ -= kStep;
    if (dropTimer_ <= 0) {
      dropTimer_ += kDropInterval;
      countdown_ = kDropDelay;
    }
    if (countdown_ <= 0) return;
    countdown_ -= kStep;
    if (countdown_ > 0) return;
    forecast.Add(std::make_unique<FallTrack>(Point{At().x + kDropOffsetX, At().y + kDropOffsetY}, kFallHeading, kFallSpeed));
  }

  int dropTimer_;
  int countdown_;
};

}  // namespace

EnemyForecast::EnemyForecast(const Hero& hero) : cells_(hero), steps_(1) {
  KTVectorP<Enemy*>* enemies = Game.EnemyList;
  if (enemies == nullptr) return;
  for (int i = 0; i < enemies->NumItems(); ++i) {
    const Enemy* enemy = (*enemies)[i];
    if (!enemy->IsHarmful() || std::fabs(enemy->GetY() - hero.GetY()) > kReach) continue;
    if (const auto* gunner = dynamic_cast<const GunnerEnemy*>(enemy);
        gunner != nullptr && gunner->GetItemInstance(GunnerEnemy::kGunItem) != nullptr) {
      Add(std::make_unique<GunnerTrack>(*gunner, *this));
      hasGunners_ = true;
    } else if (const auto* swaying = dynamic_cast<const SwayingEnemy*>(enemy)) {
      if (const auto* dropper = dynamic_cast<const DropperEnemy*>(enemy)) {
        Add(std::make_unique<DropperTrack>(*dropper));
      } else {
        Add(std::make_unique<SwingTrack>(*swaying));
      }
    } else if (dynamic_cast<const LaserShot*>(enemy) != nullptr) {
      Add(std::make_unique<ShotTrack>(Point{enemy->GetX(), enemy->GetY()}, enemy->GetHeading(), 0));
    } else if (dynamic_cast<const FallingEnemy*>(enemy) != nullptr) {
      Add(std::make_unique<FallTrack>(Point{enemy->GetX(), enemy->GetY()}, enemy->GetHeading(), enemy->GetSpeed()));
    } else {
      Add(std::make_unique<StillTrack>(BoxAt(enemy->GetX(), enemy->GetY(), enemy->GetCollisionBox())));
    }
  }
  tracks_.insert(tracks_.end(), std::make_move_iterator(born_.begin()), std::make_move_iterator(born_.end()));
  born_.clear();
}

EnemyForecast::~EnemyForecast() = default;

void EnemyForecast::Add(std::unique_ptr<Track> track) { born_.push_back(std::move(track)); }

void EnemyForecast::Foresee(int step) {
  while (static_cast<int>(steps_.size()) <= step) {
    std::vector<ActorBox> boxes;
    for (const auto& track : tracks_) {
      if (const std::optional<ActorBox> box = track->Advance(*this)) boxes.push_back(*box);
    }
    steps_.push_back(std::move(boxes));
    tracks_.insert(tracks_.end(), std::make_move_iterator(born_.begin()), std::make_move_iterator(born_.end()));
    born_.clear();
  }
}

bool EnemyForecast::Hits(int step, const ActorBox& hero) {
  Foresee(step);
  const ActorBox reach{hero.left - kMargin, hero.top - kMargin, hero.right + kMargin, hero.bottom + kMargin};
  return std::any_of(steps_[step].begin(), steps_[step].end(), [&](const ActorBox& box) { return BoxesMeet(box, reach); });
}
