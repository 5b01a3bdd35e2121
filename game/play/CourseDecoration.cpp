/*
 * Chooses a course's starting decoration by the internal id of the tile set on layer 0, unlike the
 * spawner, which goes by the level's own id. Snow is a custom object of the engine kept in
 * Game.CourseSnowfall, while emitters and flyers join the ambient list. ClearCourseDecoration
 * undoes both, so it belongs between one course and the next.
 */
#include "game/play/CourseDecoration.h"

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/EffectInitData.h"
#include "game/effects/EffectTypes.h"
#include "game/play/AmbientActor.h"
#include "game/play/AmbientSpawner.h"
#include "game/play/BubbleEmitter.h"
#include "game/play/SceneryScatter.h"
#include "game/shell/GameState.h"

namespace {

enum DecoratedTileSet {
  kSnowTileSet = 25,
  kWaterTileSet = 28,
  kFlyerTileSet = 31,
};

constexpr int kSnowLayer = 4;
constexpr int kEmitterLayer = 2;
constexpr int kStepMilliseconds = 20;
constexpr int kSkyFillMilliseconds = 15000;

// Answers -1 when the layer or its tile set is absent, which matches no decorated tile set.
int TileSetOfLayerZero(KGLevel* level) {
  KGLayer* layer = level->GetLayer(0);
  return layer != nullptr && layer->GetTileSet() != nullptr ? layer->GetTileSet()->GetInternalID() : -1;
}

// A failed snowfall only leaves the course without snow.
void CreateSnowfall() {
  KSnowfallInitData init(0, static_cast<std::uint32_t>(Game.CourseIndex), kSnowLayer, 0x7FFFFFFF, true, true);
  init.initialTime = 10000.0;
  // The interval is 5 at effects level 3 and grows to 15 at level 1, so lower levels get fewer
  // flakes.
  init.flakeInterval = static_cast<float>(5 + 5 * (3 - Game.EffectsLevel));
  Game.Engine->CreateCustomObject(&Game.CourseSnowfall, KEffectSnowfall, &init);
}

// The arguments of one ScatterScenery call. The table below fills the fields by position, so their
// order must not change alone.
struct ScatterBand {
  int layer;
  bool alongX;
  int drift;
  int from;
  int to;
  bool secondSet;
};

constexpr ScatterBand kWaterBands[] = {
    {2, false, -1, 8, 88, false},  {2, false, -1, 560, 632, false}, {5, true, -1, 196, 231, true},
    {5, true, -1, 676, 711, true}, {6, false, -1, 134, 154, true},  {7, false, 1, 390, 408, true},
};

struct EmitterPlace {
  int x;
  int y;
};

constexpr EmitterPlace kEmitterPlaces[] = {{152, 521}, {488, 1417}};

void DecorateWater(KGLevel* level) {
  for (const ScatterBand& band : kWaterBands) {
    ScatterScenery(level->GetLayer(band.layer), band.alongX, band.drift, band.from, band.to, band.secondSet);
  }
  // Checked before any emitter is built, because without the list nothing would own it.
  if (level->GetLayer(kEmitterLayer) == nullptr || Game.AmbientList == nullptr) return;
  for (const EmitterPlace& place : kEmitterPlaces) {
    Game.AmbientList->Add(new BubbleEmitter(Game.CourseIndex, kEmitterLayer, place.x, place.y));
  }
}

// The flyers of the last 15 s, as though the course had been running.
void FillSkyWithFlyers() {
  // Lets the first flyer appear in the first simulated step instead of after a leftover wait.
  Game.AmbientSpawner.flyerCountdown = 0;
  // Runs 750 steps of 20 ms at once. Small steps matter because SpawnArcFlyers makes at most one
  // flyer per call: a single call with 15000 ms would add just one.
  for (int t = 0; t < kSkyFillMilliseconds; t += kStepMilliseconds) {
    SpawnArcFlyers(kStepMilliseconds);
    // Steps the whole ambient list, so other actors already in it would age by 15 s as well.
    UpdateAmbientActors(kStepMilliseconds);
  }
}

}  // namespace

void DecorateCourse() {
  if (Game.EffectsLevel == 0) return;
  KGLevel* level = Game.Engine->GetLevel(Game.CourseIndex);
  if (level == nullptr) return;
  switch (TileSetOfLayerZero(level)) {
    case kSnowTileSet:
      // Snow needs 3D acceleration; without it the course simply stays bare.
      if (Game.Acceleration3D) CreateSnowfall();
      break;
    case kWaterTileSet:
      DecorateWater(level);
      break;
    case kFlyerTileSet:
      FillSkyWithFlyers();
      break;
    default:
      break;
  }
}

void ClearCourseDecoration() {
  if (Game.AmbientList != nullptr) Game.AmbientList->Clear();
  if (Game.CourseSnowfall != nullptr && Game.Engine != nullptr) Game.Engine->DeleteCustomObject(&Game.CourseSnowfall);
  // Cleared even when the engine is already gone, so that a later call does not see a stale
  // pointer.
  Game.CourseSnowfall = nullptr;
}
