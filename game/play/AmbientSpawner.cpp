/*
 * Once per step this picks one kind of decoration by the level's internal id and counts down to
 * its next appearance in milliseconds. The countdowns, the thunder time and the flash strength
 * live in Game, so they outlast each call and have to be restarted at a course start. When a
 * countdown drops below zero, the matching function draws a new random wait, builds the actor and
 * hands it to the ambient list. At effects level 0 nothing is spawned and the countdowns stand
 * still.
 */
#include "game/play/AmbientSpawner.h"

#include <algorithm>
#include <numbers>

#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/ArcFlyer.h"
#include "game/play/FadingFlash.h"
#include "game/play/GameRandom.h"
#include "game/play/Hero.h"
#include "game/play/RisingDrifter.h"
#include "game/play/Spark.h"
#include "game/play/Streaker.h"
#include "game/play/Twinkle.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenModes.h"

namespace {

// Compared with the level's internal id, while the new actors get Game.CourseIndex as their level.
enum LevelKind {
  kDrifterLevel = 27,
  kFlyerLevel = 31,
  kFountainLevel = 33,
  kStreakLevel = 34,
  kStormLevel = 35,
};

constexpr int kDrifterLayer = 5;
constexpr int kFlyerLayer = 4;
constexpr int kFountainLayer = 3;
constexpr int kBoltLayer = 10;
constexpr int kFountainHeights[] = {224, 1056, 1888};
// Bolts strike only below the storm layer's top rows.
constexpr int kBoltTop = 1440;
constexpr unsigned int kThunderGap = 750;
constexpr float kThunderHeroY = 4960.0f;
constexpr unsigned int kFirstThunderSound = 402;

// The rates shrink as the effects level rises.
int Slowness() { return 4 - Game.EffectsLevel; }

// Takes over the actor: without an ambient list it is deleted here, so a caller must finish with
// the actor before this call.
void Add(AmbientActor* actor) {
  if (Game.AmbientList != nullptr) {
    Game.AmbientList->Add(actor);
  } else {
    delete actor;
  }
}

// Lowers a countdown; true when it ran out.
bool CountDown(int* countdown, int ms) {
  *countdown -= ms;
  // A countdown of exactly 0 still waits one more step. The callers assign a fresh wait, so the
  // overshoot is dropped and a long step yields one actor at most.
  return *countdown < 0;
}

void SpawnDrifter(KGLevel* level, int ms) {
  int& countdown = Game.AmbientSpawner.drifterCountdown;
  if (!CountDown(&countdown, ms)) return;
  // Set before the layer is looked up, so a level without that layer tries again only after the
  // full wait of 4000 to 5999 ms.
  countdown = 4000 + GameRand() % 2000;
  KGLayer* layer = level->GetLayer(kDrifterLayer);
  if (layer == nullptr) return;
  const int direction = GameRand() % 2 == 0 ? 1 : -1;
  const int variant = GameRand() % 4;
  auto* drifter = new RisingDrifter(Game.CourseIndex, variant, direction);
  const int x = 256 + GameRand() % 128;
  // Starts 25 px below the lower edge of the view, out of sight.
  drifter->SetPosition(static_cast<float>(x), static_cast<float>(layer->GetPixelView().bottom + 25.0));
  Add(drifter);
}

// The margin is 64 px above the view and 128 px below it: for a view from 1000 to 1600, heights
// from 936 to 1728 count as near.
bool NearView(int height, const KRect& view) { return height + 64 >= view.top && height <= view.bottom + 128; }

void ThrowSpark(int height) {
  auto* spark = new Spark(1400 + GameRand() % 5, Game.CourseIndex, kFountainLayer);
  const int originY = height + 6 - GameRand() % 2;
  const int originX = 314 + GameRand() % 10;
  spark->SetOrigin(static_cast<float>(originX), static_cast<float>(originY));
  // Gives 255 to just under 258 degrees in steps of a thousandth; the heading is stored in
  // radians.
  const double degrees = (GameRand() % 3000) / 1000.0 + 255.0;
  spark->SetHeading(static_cast<float>(degrees * std::numbers::pi / 180.0));
  spark->SetSpeed(static_cast<float>((GameRand() % 480) / 10000.0 + 0.144));
  Add(spark);
}

void SpawnAtFountains(KGLevel* level, int ms) {
  AmbientSpawnerState& state = Game.AmbientSpawner;
  // Both countdowns run even when no fountain is near or the layer is absent, so no backlog of
  // sparks bursts out when a fountain comes into view.
  state.sparkCountdown -= ms;
  state.glintCountdown -= ms;
  KGLayer* layer = level->GetLayer(kFountainLayer);
  const KRect view = layer != nullptr ? layer->GetPixelView() : KRect();
  auto near = [&](int height) { return layer != nullptr && NearView(height, view); };
  // Unlike the other countdowns this one adds the interval and keeps the remainder, so the rate
  // does not depend on the step length. At effects level 3 the interval is 5 ms: a 20 ms step from
  // 0 makes four rounds, each with one spark per near fountain. The effects level must stay below
  // 4, or the interval would be 0 and the loop would not end.
  while (state.sparkCountdown < 0) {
    state.sparkCountdown += Slowness() * 5;
    for (int height : kFountainHeights) {
      if (near(height)) ThrowSpark(height);
    }
  }
  while (state.glintCountdown < 0) {
    state.glintCountdown += Slowness() * 50;
    for (int height : kFountainHeights) {
      if (near(height)) Add(new Twinkle(Game.CourseIndex, kFountainLayer, height));
    }
  }
}

void SpawnStreak(int ms) {
  int& countdown = Game.AmbientSpawner.streakCountdown;
  if (!CountDown(&countdown, ms)) return;
  // The wait is 100 to 249 ms at effects level 3 and 300 to 449 ms at level 1.
  countdown = GameRand() % 150 + Slowness() * 100;
  Add(new Streaker(Game.CourseIndex, GameRand() % 100 < 45 ? 7 : 12));
}

// Mixes short waits with long ones so that strikes come in irregular clusters. At effects level 3,
// 65 in 100 waits are 100 to 499 ms and the others 1000 to 3999 ms; at level 1 the ranges are 700
// to 1099 ms and 3000 to 5999 ms.
int NextLightningCountdown() {
  if (GameRand() % 100 < 65) return GameRand() % 400 - Game.EffectsLevel * 300 + 1000;
  return GameRand() % 3000 + Slowness() * 1000;
}

// A column of segments from the storm layer's top rows to its bottom. A
// segment without a height would never reach the bottom: the bolt ends there.
void StrikeBolt(KGLevel* level, int objectTemplateId, int x) {
  KGLayer* layer = level->GetLayer(kBoltLayer);
  if (layer == nullptr) return;
  const auto bottom = static_cast<int>(layer->GetPixelHeight());
  // The loop below places a segment before it tests the bottom, so a layer that ends above the
  // first row has to be turned away here.
  if (bottom <= kBoltTop) return;
  int y = kBoltTop;
  do {
    auto* segment = new FadingFlash(objectTemplateId, Game.CourseIndex, kBoltLayer);
    segment->SetPosition(static_cast<float>(x), static_cast<float>(y));
    // Read before Add, which may delete the segment. With a height of 256 and a layer 2000 px
    // high, segments go to 1440, 1696 and 1952, the last one reaching past the bottom.
    const int height = segment->GetHeight();
    if (height <= 0) {
      delete segment;
      return;
    }
    Add(segment);
    y += height;
  } while (y < bottom);
}

void Thunder() {
  AmbientSpawnerState& state = Game.AmbientSpawner;
  const std::uint32_t now = Game.Engine->GetTickCount();
  if (now - state.lastThunderTime <= kThunderGap) return;
  if (Game.CurrentHero == nullptr || Game.CurrentHero->GetY() < kThunderHeroY) return;
  // Recorded only when the hero is far enough down, so a strike above that line does not hold back
  // the next thunder. After the run is over the time is still recorded but no sound plays.
  state.lastThunderTime = now;
  if (!Game.RunOver) PlayGameSound(kFirstThunderSound + GameRand() % 3);
}

void RunStorm(KGLevel* level, int ms) {
  // Comes before the countdown's early return so that the flash fades on every step: a full flash
  // is gone after 150 ms, a 20 ms step taking off about 0.13.
  Game.LightningFlash = std::max(Game.LightningFlash - ms / 150.0f, 0.0f);
  int& countdown = Game.AmbientSpawner.lightningCountdown;
  if (!CountDown(&countdown, ms)) return;
  countdown = NextLightningCountdown();
  const int objectTemplateId = 1500 + GameRand() % 3;
  // Three in four bolts fall at x 0 to 447, the others at 448 to 607.
  const int x = GameRand() % 100 < 75 ? GameRand() % 448 : 448 + GameRand() % 160;
  // At effects level 1 the bolt strikes without lighting the flash.
  if (Game.EffectsLevel > 1) Game.LightningFlash = 1.0f;
  StrikeBolt(level, objectTemplateId, x);
  Thunder();
}

}  // namespace

// Depends only on the countdown and the effects level, not on the level's id, so it can also be
// run in a loop before play starts.
void SpawnArcFlyers(int ms) {
  int& countdown = Game.AmbientSpawner.flyerCountdown;
  if (!CountDown(&countdown, ms)) return;
  // At effects level 3 the next flyer follows after 250 to 499 ms, at level 1 after 750 to 999 ms.
  countdown = GameRand() % 250 + Slowness() * 250;
  auto* flyer = new ArcFlyer(1100 + GameRand() % 3, Game.CourseIndex, kFlyerLayer);
  // The shape lies between 0.97 and about 1.03, the speed below between 0.032 and 0.063 px/ms.
  const float shape = static_cast<float>(GameRand() % 600) / 10000.0f + 0.97f;
  const float speed = static_cast<float>(GameRand() % 32) / 1000.0f + 0.032f;
  flyer->Setup(speed, shape);
  Add(flyer);
}

void SpawnAmbientActors(int ms) {
  if (Game.EffectsLevel == 0) return;
  KGLevel* level = Game.Engine->GetLevel(Game.CourseIndex);
  if (level == nullptr) return;
  switch (level->GetInternalID()) {
    case kDrifterLevel:
      SpawnDrifter(level, ms);
      break;
    case kFlyerLevel:
      SpawnArcFlyers(ms);
      break;
    case kFountainLevel:
      SpawnAtFountains(level, ms);
      break;
    case kStreakLevel:
      SpawnStreak(ms);
      break;
    case kStormLevel:
      RunStorm(level, ms);
      break;
    default:
      break;
  }
}

void ResetAmbientSpawner() {
  AmbientSpawnerState& state = Game.AmbientSpawner;
  // The first drifter waits 1 to 3 s and the first bolt 2 to 4 s, while the countdowns set to 0
  // run out on the first step.
  state.drifterCountdown = 1000 + GameRand() % 2000;
  state.lightningCountdown = 2000 + GameRand() % 2000;
  state.flyerCountdown = 0;
  state.sparkCountdown = 0;
  state.glintCountdown = 0;
  state.streakCountdown = 0;
  Game.LightningFlash = 0.0f;
}
